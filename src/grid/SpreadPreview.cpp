// The page preview widget.
#include "grid/SpreadPreview.h"

#include "grid/SpreadGrid.h"

#include <QPaintEvent>
#include <QPainter>

namespace temvora {

// The area that paints the pages shown on a grey desk: in rows of pagesPerScreen,
// every page or only the current screenful.
class SpreadPreview::Pages : public QWidget {
public:
    // Runs while the owner is still being built, before current_, perScreen_ and zoom_ have their
    // values, so it only keeps the pointer.
    explicit Pages(SpreadPreview* owner) : QWidget(owner), owner_(owner) {}

    static constexpr int Gap = 16;

    QSize pagePixels() const
    {
        if (!owner_->renderer_)
            return {};
        const auto g = owner_->renderer_->page();
        const double dpi = logicalDpiX() * owner_->zoom_;
        return {int(g.width.pixels(dpi)), int(g.height.pixels(dpi))};
    }

    // The pages on the desk, first and last.
    std::pair<int, int> shown() const
    {
        const int count = owner_->pageCount();
        // First past last marks an empty desk: the paint loop does not run and pageRect rejects
        // every page.
        if (count == 0)
            return {1, 0};
        if (owner_->byScreen_)
            return {owner_->current_, std::min(count, owner_->current_ + owner_->perScreen_ - 1)};
        return {1, count};
    }

    QRect pageRect(int page) const
    {
        const auto [first, last] = shown();
        if (page < first || page > last)
            return {};
        const QSize size = pagePixels();
        const int n = std::max(1, owner_->perScreen_);
        // Places count from the first page shown, not from page 1. With pages 1 to 5 shown two to
        // a row, page 4 has place 3: second column, second row.
        const int at = page - first;
        return {Gap + (at % n) * (size.width() + Gap), Gap + (at / n) * (size.height() + Gap), size.width(),
                size.height()};
    }

    void relayout()
    {
        const QSize page = pagePixels();
        const int n = std::max(1, owner_->perScreen_);
        const auto [first, last] = shown();
        // Rounds up so that a part-filled row gets its height: 5 pages at 2 to a row give (5 - 1 +
        // 2) / 2 = 3. An empty desk gives 0, raised to 1.
        const int rows = std::max(1, (last - first + n) / n);
        resize(Gap + n * (page.width() + Gap), Gap + rows * (page.height() + Gap));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!owner_->renderer_)
            return;
        const double dpi = logicalDpiX() * owner_->zoom_;
        const auto [first, last] = shown();
        for (int number = first; number <= last; ++number) {
            const QRect r = pageRect(number);
            if (!r.adjusted(0, 0, 3, 3).intersects(event->rect()))
                continue;
            p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            p.fillRect(r, Qt::white);
            p.save();
            // The move is in pixels, so it comes before the scale that lets paintPage draw in
            // twips. The dpi is the one pagePixels uses, so the paper fills r.
            p.translate(r.topLeft());
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(dpi / Twips::PerInch, dpi / Twips::PerInch);
            owner_->renderer_->paintPage(p, number);
            p.restore();
        }
    }

private:
    SpreadPreview* owner_;
};

SpreadPreview::SpreadPreview(QWidget* parent)
    : QScrollArea(parent)
    , pages_(new Pages(this))
{
    setWidget(pages_);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

SpreadPreview::~SpreadPreview() = default;

void SpreadPreview::setGrid(const SpreadGrid* grid)
{
    // Without this, the end of a grid shown earlier would blank the preview of the new one.
    if (grid_)
        disconnect(grid_, nullptr, this, nullptr);
    grid_ = grid;
    if (grid)
        // The pages refer to the grid's cells: a grid that goes away takes them along.
        connect(grid, &QObject::destroyed, this, [this] {
            sheet_ = nullptr;
            rebuild();
        });
    setSheet(grid ? &grid->sheet() : nullptr);
}

void SpreadPreview::setSheet(const SpreadModel* sheet)
{
    sheet_ = sheet;
    rebuild();
}

void SpreadPreview::refresh()
{
    rebuild();
}

void SpreadPreview::rebuild()
{
    // The renderer keeps a reference to its sheet, so it goes even when no sheet follows.
    renderer_.reset();
    if (sheet_)
        renderer_ = std::make_unique<SpreadPageRenderer>(
            *sheet_, paper_ ? *paper_ : SpreadPageRenderer::a4Page(sheet_->printSetup().orientation));
    const int old = current_;
    // Fewer pages pull the current page back: 7 becomes 3 when 3 are left, and 1 when there are
    // none.
    current_ = std::clamp(current_, 1, std::max(1, pageCount()));
    pages_->relayout();
    if (old != current_)
        emit pageChange(current_);
}

void SpreadPreview::setPaper(std::optional<SpreadPageRenderer::PageGeometry> paper)
{
    paper_ = paper;
    rebuild();
}

int SpreadPreview::pageCount() const
{
    return renderer_ ? renderer_->pageCount() : 0;
}

void SpreadPreview::setPageCurrent(int page)
{
    // Clamped before the comparison, so a step past the last page while on it emits nothing.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == current_)
        return;
    current_ = page;
    // Paged by screen, a new current page changes which pages are on the desk; otherwise they are
    // all there and only the scroll position moves.
    if (byScreen_) {
        pages_->relayout();
    } else {
        const QRect r = pages_->pageRect(current_);
        ensureVisible(r.center().x(), r.top(), r.width() / 2, Pages::Gap);
    }
    emit pageChange(current_);
}

void SpreadPreview::setPagesPerScreen(int pages)
{
    perScreen_ = std::max(1, pages);
    pages_->relayout();
}

void SpreadPreview::setPagedByScreen(bool on)
{
    byScreen_ = on;
    pages_->relayout();
}

QRect SpreadPreview::pageRect(int page) const
{
    return pages_->pageRect(page);
}

void SpreadPreview::setZoom(double zoom)
{
    // Zoom changes only the pixel size of the pages, which are laid out in twips, so the renderer
    // is kept.
    zoom_ = std::clamp(zoom, 0.1, 4.0);
    pages_->relayout();
}

} // namespace temvora
