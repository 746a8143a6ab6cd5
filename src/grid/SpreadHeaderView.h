// The column header of SpreadGrid: one or more column-header rows painted over the
// sections of one QHeaderView, with joined header cells (the row-header column and
// column 1 over both rows, column pairs in row 1) and the sort indicator. Section
// widths, clicks and resizing stay QHeaderView's own.
#pragma once

#include <QHeaderView>

namespace temvora {

class SpreadModel;
struct GridStyle;

class SpreadHeaderView : public QHeaderView {
    Q_OBJECT
public:
    SpreadHeaderView(SpreadModel* model, const GridStyle* style, QWidget* parent);

    QSize sizeHint() const override;
    // Height of one header row in pixels.
    int headerRowPixels(int headerRow) const;
    // Recomputes the height after a change of header rows or fonts.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpreadModel* sheet_;
    const GridStyle* style_;
};

} // namespace temvora
