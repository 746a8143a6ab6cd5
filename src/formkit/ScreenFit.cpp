// Windows that fit the screen they open on (ScreenFit.h).
#include "formkit/ScreenFit.h"

#include "formkit/FormResize.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace temvora {

namespace {

QMargins marginsOf(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    return handle && w->isVisible() ? handle->frameMargins() : QMargins();
}

QSize framed(const QSize& size, const QMargins& m)
{
    return QSize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
}

QSize unframed(const QSize& size, const QMargins& m)
{
    return QSize(size.width() - m.left() - m.right(), size.height() - m.top() - m.bottom());
}

// The form's own least size: what its layout or its scaling lets it shrink to.
QSize formNeed(const QWidget* form)
{
    if (const QLayout* layout = form->layout())
        return layout->totalMinimumSize().expandedTo(QSize(0, 0));
    // Controls placed by hand: what their resizer lets them shrink to (the
    // scaling one decides where both serve), else their design places.
    if (const auto* scaling = form->findChild<ProportionalResizer*>(QString(), Qt::FindDirectChildrenOnly))
        return scaling->leastSize();
    if (const auto* anchors = form->findChild<AnchorResizer*>(QString(), Qt::FindDirectChildrenOnly))
        return anchors->leastSize();
    return form->minimumSize();
}

// Lowers form's minimum size to at most most, never below what its controls need.
void lowerMinimum(QWidget* form, const QSize& most)
{
    const QSize own = form->minimumSize();
    if (own.width() <= most.width() && own.height() <= most.height())
        return;
    form->setMinimumSize(own.boundedTo(most).expandedTo(formNeed(form)));
}

// The position that puts placed (a window's outer rectangle) inside room, moved
// as little as it must; its top left corner stays in room when it is larger.
QPoint inside(const QRect& placed, const QRect& room)
{
    return QPoint(std::max(room.left(), std::min(placed.x(), room.right() + 1 - placed.width())),
                  std::max(room.top(), std::min(placed.y(), room.bottom() + 1 - placed.height())));
}

// Fits every top-level window to its screen as it is shown.
class ScreenFitWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type kind = event->type();
        if ((kind != QEvent::Show && kind != QEvent::Move && kind != QEvent::Resize) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog))
            return false;
        if (kind != QEvent::Show) {
            frameKnown(w);
            return false;
        }
        const QRect room = ScreenWorkArea(w);
        const QSize before = w->size();
        const bool placedByOpener = w->testAttribute(Qt::WA_Moved);
        FitWindowToRoom(w, room);
        // A dialog that Qt centred over its owner at its former size is centred
        // again at the size it now has; one whose owner is not on the screen, on
        // the screen.
        if (!qobject_cast<QDialog*>(w) || placedByOpener)
            return false;
        const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        const bool ownerShown = owner && owner->isVisible() && !owner->isMinimized()
                             && room.contains(owner->frameGeometry().center());
        if (!ownerShown)
            CentreWindowInRoom(w, room);
        else if (w->size() != before)
            CentreWindowInRoom(w, owner->frameGeometry().intersected(room));
        // The move above is the window's placement, not the operator's.
        w->setAttribute(Qt::WA_Moved, false);
        return false;
    }

private:
    // The window system frames a window only once it is shown, and the frame
    // estimated before (another window's: a maximised one has none at its bottom)
    // may be smaller: the first move or resize that brings the real frame fits
    // the window again, where it now reaches past its room.
    void frameKnown(QWidget* w)
    {
        if (!w->isVisible() || w->property(FrameChecked).toBool() || !w->windowHandle()
            || w->windowHandle()->frameMargins().isNull())
            return;
        w->setProperty(FrameChecked, true);
        const QRect room = ScreenWorkArea(w);
        if (!room.contains(w->frameGeometry()))
            FitWindowToRoom(w, room);
    }

    static constexpr const char* FrameChecked = "screenFitFrameChecked";
};

} // namespace

QRect ScreenWorkArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins WindowFrameMargins(const QWidget* window)
{
    if (!window || !window->isWindow())
        return QMargins();
    QMargins m = marginsOf(window);
    if (!m.isNull())
        return m;
    // A window not yet mapped has no frame yet: it will get the one the others
    // have; a maximised window's frame may lack its borders, and counts only
    // where no other has one.
    QMargins maximised;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog))
            continue;
        m = marginsOf(other);
        if (m.isNull())
            continue;
        if (!(other->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return m;
        maximised = m;
    }
    return maximised;
}

QSize NeededSize(const QWidget* window)
{
    if (const auto* child = qobject_cast<const QMdiSubWindow*>(window)) {
        const QWidget* form = child->widget();
        if (!form)
            return child->minimumSizeHint();
        const QSize decoration = child->size() - form->size();
        return formNeed(form) + decoration.expandedTo(QSize(0, 0));
    }
    return formNeed(window);
}

bool FitWindowToRoom(QWidget* window, const QRect& room)
{
    if (!window || room.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return true;
    const bool topLevel = window->isWindow();
    const QMargins frame = WindowFrameMargins(window);
    // The size the window's own rectangle may take: the room less the frame.
    const QSize most = unframed(room.size(), frame);
    bool fits = true;
    if (auto* child = qobject_cast<QMdiSubWindow*>(window); child && child->widget()) {
        const QSize decoration = child->size() - child->widget()->size();
        lowerMinimum(child->widget(), most - decoration);
        fits = NeededSize(child).width() <= most.width() && NeededSize(child).height() <= most.height();
    } else {
        lowerMinimum(window, most);
        const QSize need = NeededSize(window);
        fits = need.width() <= most.width() && need.height() <= most.height();
    }
    const QSize size = window->size().boundedTo(most).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QRect placed =
        topLevel ? QRect(window->pos(), framed(window->size(), frame)) : window->geometry();
    const QPoint at = inside(placed, room);
    if (at != placed.topLeft())
        window->move(at);
    return fits;
}

void CentreWindowInRoom(QWidget* window, const QRect& room)
{
    if (!window || room.isEmpty())
        return;
    const QSize outer = window->isWindow() ? framed(window->size(), WindowFrameMargins(window)) : window->size();
    const QRect placed(QPoint(room.center().x() + 1 - outer.width() / 2, room.center().y() + 1 - outer.height() / 2),
                       outer);
    window->move(inside(placed, room));
}

void ShowChildWindowNormal(QMdiSubWindow* child)
{
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    if (!area) {
        if (child)
            child->show();
        return;
    }
    const bool before = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    child->showNormal();
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, before);
}

void InstallScreenFit()
{
    static ScreenFitWatch* watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new ScreenFitWatch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace temvora
