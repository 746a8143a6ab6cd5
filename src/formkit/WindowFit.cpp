// Opening sizes of windows that hold grids (WindowFit.h).
#include "formkit/WindowFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace temvora {

namespace {

// The width a grid needs to show every column without scrolling sideways.
int neededWidth(const QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    int columns = 0;
    int last = -1;
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s))
            continue;
        columns += header->sectionSize(s);
        last = s;
    }
    // A stretched last column fills whatever room there is: it needs only its
    // ordinary width.
    if (last >= 0 && header->stretchLastSection())
        columns += std::min(header->sectionSize(last), header->defaultSectionSize()) - header->sectionSize(last);
    int width = columns + 2 * grid->frameWidth();
    if (grid->verticalHeader()->isVisibleTo(grid))
        width += grid->verticalHeader()->width();
    if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    return width;
}

class FitOnShow : public QObject {
public:
    FitOnShow(QWidget* window, const QRect& room) : QObject(window), window_(window), room_(room)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            QRect room = room_;
            if (room.isEmpty() && window_->parentWidget())
                room = window_->parentWidget()->window()->geometry();
            if (room.isEmpty() && window_->screen())
                room = window_->screen()->availableGeometry();
            FitWindowToGrids(window_, room);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QRect room_;
};

} // namespace

int GridWidthLack(const QWidget* window)
{
    int lack = 0;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || grid->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        lack = std::max(lack, neededWidth(grid) - grid->width());
    }
    return lack;
}

void FitWindowToGrids(QWidget* window, const QRect& room)
{
    if (!window || room.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const bool topLevel = window->isWindow();
    const int frame = topLevel ? window->frameGeometry().width() - window->width() : 0;
    const int widest = std::max(window->minimumWidth(), room.width() - frame);
    // Layouts may share the added width among several widgets: a few rounds give
    // the grids what they lack.
    const int before = window->width();
    for (int round = 0; round < 4; ++round) {
        const int lack = GridWidthLack(window);
        if (lack <= 0 || window->width() >= widest)
            break;
        window->resize(std::min(widest, window->width() + lack), window->height());
    }
    // A window not yet placed is centred by the window system at its new size.
    if (topLevel && !window->testAttribute(Qt::WA_Moved))
        return;
    const QRect placed = topLevel ? window->frameGeometry() : window->geometry();
    QPoint at = placed.topLeft();
    // A placed window keeps its centre (a dialog opens centred over its owner).
    if (topLevel)
        at.rx() -= (window->width() - before) / 2;
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - placed.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - placed.height())));
    if (at != placed.topLeft())
        window->move(at);
}

void FitWindowToGridsWhenShown(QWidget* window, const QRect& room)
{
    if (window)
        new FitOnShow(window, room);
}

} // namespace temvora
