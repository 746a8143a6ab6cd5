// The page preview widget.
#include "grid/SpreadPreview.h"

#include "grid/SpreadGrid.h"

#include <QPaintEvent>
#include <QPainter>

namespace temvora {

// The area that paints the pages shown, side by side on a grey desk.
class SpreadPreview::Pages : public QWidget {
public:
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

    void relayout()
    {
        const QSize page = pagePixels();
        const int n = std::max(1, owner_->perScreen_);
        resize(Gap + n * (page.width() + Gap), page.height() + 2 * Gap);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!owner_->renderer_)
            return;
        const QSize page = pagePixels();
        const double dpi = logicalDpiX() * owner_->zoom_;
        for (int i = 0; i < owner_->perScreen_; ++i) {
            const int number = owner_->current_ + i;
            if (number > owner_->renderer_->pageCount())
                break;
            const QRect r(Gap + i * (page.width() + Gap), Gap, page.width(), page.height());
            p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            p.fillRect(r, Qt::white);
            p.save();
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
    renderer_.reset();
    if (sheet_)
        renderer_ = std::make_unique<SpreadPageRenderer>(
            *sheet_, paper_ ? *paper_ : SpreadPageRenderer::a4Page(sheet_->printSetup().orientation));
    const int old = current_;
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
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == current_)
        return;
    current_ = page;
    pages_->update();
    emit pageChange(current_);
}

void SpreadPreview::setPagesPerScreen(int pages)
{
    perScreen_ = std::max(1, pages);
    pages_->relayout();
}

void SpreadPreview::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.1, 4.0);
    pages_->relayout();
}

} // namespace temvora
