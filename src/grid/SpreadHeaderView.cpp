// Painting of the multi-row column header.
#include "grid/SpreadHeaderView.h"

#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace temvora {

SpreadHeaderView::SpreadHeaderView(SpreadModel* model, const GridStyle* style, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , sheet_(model)
    , style_(style)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setMinimumSectionSize(1);
}

int SpreadHeaderView::headerRowPixels(int headerRow) const
{
    const double pt = sheet_->rowHeight(SpreadHeader + headerRow);
    return std::max(1, int(pt * logicalDpiY() / 72.0 + 0.5));
}

QSize SpreadHeaderView::sizeHint() const
{
    // The height is the header rows'; the grid lays the header across its viewport,
    // so the width is the one it has. Neither measures the sections' texts: the base
    // class measures every column again after each change of the columns or reset of
    // the rows, and a fill makes several in steps, each followed by a relayout.
    int h = 0;
    for (int k = 0; k < sheet_->colHeaderRows(); ++k)
        h += headerRowPixels(k);
    return {width(), h};
}

void SpreadHeaderView::relayout()
{
    setFixedHeight(sizeHint().height());
    viewport()->update();
}

void SpreadHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), style_->grayArea);
    QFont font = style_->headerFont.family().isEmpty() ? sheet_->defaultFont() : style_->headerFont;
    p.setFont(font);
    const int rows = sheet_->colHeaderRows();
    std::vector<int> top(size_t(rows + 1), 0);
    for (int k = 0; k < rows; ++k)
        top[size_t(k + 1)] = top[size_t(k)] + headerRowPixels(k);

    auto sectionsWidth = [&](int first, int count) {
        int w = 0;
        for (int c = first; c < first + count && c <= sheet_->maxCols(); ++c)
            if (!isSectionHidden(c))
                w += sectionSize(c);
        return w;
    };

    for (int k = 0; k < rows; ++k) {
        const int address = SpreadHeader + k;
        for (int c = 0; c <= sheet_->maxCols(); ++c) {
            const auto span = sheet_->spanAt(c, address);
            if (span && (span->col != c || span->row != address))
                continue;
            const int cols = span ? span->cols : 1;
            const int spanRows = span ? span->rows : 1;
            const int w = sectionsWidth(c, cols);
            if (w <= 0)
                continue;
            const int x = sectionViewportPosition(c);
            const QRect r(x, top[size_t(k)], w, top[size_t(std::min(rows, k + spanRows))] - top[size_t(k)]);
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r, style_->headerBack);
            p.setPen(style_->gridLine);
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.setPen(style_->headerFore);
            QString text = sheet_->text(c, address);
            const QRect textRect = r.adjusted(3, 1, -3, -1);
            p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
            // The indicator sits in the lowest header cell of the column.
            if (k + spanRows == rows && cols == 1 && c > 0) {
                const SortIndicator ind = sheet_->sortIndicator(c);
                if (ind != SortIndicator::None) {
                    const double cx = r.right() - 7;
                    const double cy = r.center().y();
                    QPolygonF tri;
                    if (ind == SortIndicator::Ascending)
                        tri << QPointF(cx - 4, cy + 2) << QPointF(cx + 4, cy + 2) << QPointF(cx, cy - 3);
                    else
                        tri << QPointF(cx - 4, cy - 2) << QPointF(cx + 4, cy - 2) << QPointF(cx, cy + 3);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setBrush(style_->headerFore);
                    p.setPen(Qt::NoPen);
                    p.drawPolygon(tri);
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.setBrush(Qt::NoBrush);
                }
            }
        }
    }
}

} // namespace temvora
