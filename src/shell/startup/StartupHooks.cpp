// The hooks slot and the object-name access to a main window.
#include "shell/startup/StartupHooks.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace temvora {

namespace {

// Gives the start-up one way to talk to a main window, and keeps the single set of hooks.
// MainWindowAccessOf picks the route: a window that implements the interface gets its calls
// forwarded, while other windows are searched by object name. On the second route the menu
// operations go through findAction, and a name that is not found makes the call do nothing or
// answer false.
QAction* findAction(QWidget* window, const QString& name)
{
    if (!window)
        return nullptr;
    if (QAction* a = window->findChild<QAction*>(name))
        return a;
    // A submenu is a QMenu, and its menuAction is what shows, hides or disables its entry in the
    // parent menu. A QAction of the same name wins, because it is looked up first.
    if (QMenu* m = window->findChild<QMenu*>(name))
        return m->menuAction();
    return nullptr;
}

} // namespace

StartupHooks& Hooks()
{
    // Built on the first call, so a slot can be filled early in the run whatever the order of
    // static initialisation.
    static StartupHooks hooks;
    return hooks;
}

void ObjectNameMainWindow::setOperatorText(const QString& text)
{
    if (!window_)
        return;
    if (auto* panel = window_->findChild<QLabel*>(QStringLiteral("Operator"))) {
        panel->setText(text);
        return;
    }
    // Without the label, a QMainWindow shows the text as a status message. It has no timeout, so
    // it stays until another message replaces or clears it.
    if (auto* main = qobject_cast<QMainWindow*>(window_))
        main->statusBar()->showMessage(text);
}

void ObjectNameMainWindow::setBackupItemsVisible(bool visible)
{
    // Each name is looked up on its own, so a missing item does not keep the others from changing.
    for (const QString& name : {QStringLiteral("r"), QStringLiteral("menuBackup"), QStringLiteral("menuRecover")})
        if (QAction* a = findAction(window_, name))
            a->setVisible(visible);
}

bool ObjectNameMainWindow::isMenuItemEnabled(const QString& objectName) const
{
    const QAction* a = findAction(window_, objectName);
    return a && a->isEnabled();
}

void ObjectNameMainWindow::mnuAssetsBrowse_Click()
{
    if (QAction* a = findAction(window_, QStringLiteral("mnuAssetsBrowse")))
        a->trigger();
}

void ObjectNameMainWindow::mnuWarrantyReminder_Click()
{
    if (QAction* a = findAction(window_, QStringLiteral("mnuWarrantyReminder")))
        a->trigger();
}

std::unique_ptr<StartupMainWindow> MainWindowAccessOf(QWidget* window)
{
    // A window that implements the interface is used through a thin forwarder, so
    // the caller owns only the forwarder, never the window.
    struct Forward : StartupMainWindow {
        StartupMainWindow* w;
        explicit Forward(StartupMainWindow* target) : w(target) {}
        void setOperatorText(const QString& t) override { w->setOperatorText(t); }
        void setBackupItemsVisible(bool v) override { w->setBackupItemsVisible(v); }
        bool isMenuItemEnabled(const QString& n) const override { return w->isMenuItemEnabled(n); }
        void mnuAssetsBrowse_Click() override { w->mnuAssetsBrowse_Click(); }
        void mnuWarrantyReminder_Click() override { w->mnuWarrantyReminder_Click(); }
    };
    // The cast goes sideways from QWidget to an unrelated interface, so it must be dynamic. A null
    // window fails it and ends in ObjectNameMainWindow, whose methods accept null. Both results
    // hold a plain pointer, so the window must outlive them.
    if (auto* own = dynamic_cast<StartupMainWindow*>(window))
        return std::make_unique<Forward>(own);
    return std::make_unique<ObjectNameMainWindow>(window);
}

} // namespace temvora
