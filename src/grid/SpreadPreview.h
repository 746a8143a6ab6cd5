// SpreadPreview: the page preview of a grid's printed sheet, the companion that the
// print windows place beside their (never shown) page grid. It shows the pages the
// printer would print: every page, pagesPerScreen() side by side in rows one below
// the other, so a window without page buttons still shows all that prints; or, for
// a window that pages with buttons, only the pagesPerScreen() pages starting at
// pageCurrent(). It tells the form when the current page changes.
#pragma once

#include "grid/SpreadPageRenderer.h"

#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <optional>

namespace temvora {

class SpreadGrid;
class SpreadModel;

class SpreadPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit SpreadPreview(QWidget* parent = nullptr);
    ~SpreadPreview() override;

    // --- binding --------------------------------------------------------------------
    // Shows the printed pages of a grid (nullptr: nothing). Bind again after the grid
    // was refilled or its print settings changed.
    void setGrid(const SpreadGrid* grid);
    void setSheet(const SpreadModel* sheet);
    void refresh();
    // The paper the pages are laid out on: an A4 sheet of the grid's orientation
    // unless the form names the paper of its printer.
    void setPaper(std::optional<SpreadPageRenderer::PageGeometry> paper);

    // --- paging ------------------------------------------------------------------------
    int pageCount() const;
    int pageCurrent() const { return current_; }
    // Clamped to 1..pageCount(); pageChange is emitted when the page changes.
    void setPageCurrent(int page);
    int pagesPerScreen() const { return perScreen_; }
    void setPagesPerScreen(int pages);
    // Off (the default): every page is shown and the current page is scrolled to.
    // On: only the screenful of pages from the current one.
    bool pagedByScreen() const { return byScreen_; }
    void setPagedByScreen(bool on);
    // Where a page is drawn on the scrolled desk (empty when it is not shown).
    QRect pageRect(int page) const;

    // --- presentation ---------------------------------------------------------------------
    double zoom() const { return zoom_; }
    void setZoom(double zoom);   // 1.0: the paper at the screen's resolution

signals:
    void pageChange(int page);

private:
    class Pages;
    void rebuild();

    QPointer<const SpreadGrid> grid_;
    const SpreadModel* sheet_ = nullptr;
    std::unique_ptr<SpreadPageRenderer> renderer_;
    std::optional<SpreadPageRenderer::PageGeometry> paper_;
    Pages* pages_;
    int current_ = 1;
    int perScreen_ = 1;
    bool byScreen_ = false;
    double zoom_ = 0.75;
};

} // namespace temvora
