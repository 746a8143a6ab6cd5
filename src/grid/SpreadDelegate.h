// Painting and editing of SpreadGrid's cells: text in its font, alignment and wrap,
// numbers formatted, centred check boxes that toggle on a click, pictures stretched
// over the cell, drop-down lists as combo boxes, and the row-header column drawn in
// the header's colours.
#pragma once

#include <QStyledItemDelegate>

namespace temvora {

class SpreadGrid;

class SpreadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SpreadDelegate(SpreadGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    SpreadGrid* grid_;
};

} // namespace temvora
