// Where the start-up meets the parts of the program that are built elsewhere: the
// main window, the rights form for an empty user table, the login, the menu
// rights and the warranty reminder query. Each area sets its slot when the
// program starts (before the start-up runs); a slot that is left empty is skipped
// (or replaced by the form registered under the name given beside it), so the
// program always comes up to the main window.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace temvora {

// What the start-up needs of the main window (mFrmMain). A main window class may
// implement this interface; otherwise the start-up reaches the window by object
// names (ObjectNameMainWindow below).
class StartupMainWindow {
public:
    virtual ~StartupMainWindow() = default;
    // Panel 1 ("Operator") of the status bar stbMain.
    virtual void setOperatorText(const QString& text) = 0;
    // The separator r and the items menuBackup and menuRecover of the system menu.
    virtual void setBackupItemsVisible(bool visible) = 0;
    // Whether the menu item (or submenu) of that object name is enabled for the
    // signed-in user; false when there is no such item.
    virtual bool isMenuItemEnabled(const QString& objectName) const = 0;
    // The public operations the start-up calls after the login.
    virtual void mnuAssetsBrowse_Click() = 0;
    virtual void mnuWarrantyReminder_Click() = 0;
};

// The StartupMainWindow of any window by object names: the QAction (or QMenu) named
// r, menuBackup, menuRecover, mnuAssetsBrowse, mnuWarranty and mnuWarrantyReminder
// (the clicks trigger the actions), and the status bar label named "Operator" (or,
// without one, a message in the window's status bar).
class ObjectNameMainWindow : public StartupMainWindow {
public:
    explicit ObjectNameMainWindow(QWidget* window) : window_(window) {}
    void setOperatorText(const QString& text) override;
    void setBackupItemsVisible(bool visible) override;
    bool isMenuItemEnabled(const QString& objectName) const override;
    void mnuAssetsBrowse_Click() override;
    void mnuWarrantyReminder_Click() override;

private:
    QWidget* window_;
};

// The StartupMainWindow of a window: the window itself when it implements the
// interface, else an ObjectNameMainWindow over it.
std::unique_ptr<StartupMainWindow> MainWindowAccessOf(QWidget* window);

struct StartupHooks {
    // Creates the main window mFrmMain (not yet shown). Empty: the form registered
    // as "mFrmMain", or else a bare window titled "Ardentis".
    std::function<QWidget*()> createMainWindow;
    // Shows the rights form modally so that a first group and user can be made
    // (the user table is empty). Empty: the form registered as "frmSecurity" is
    // shown modally when there is one.
    std::function<void(QWidget* mainWindow)> showSecurityForEmptyUsers;
    // The login: true with CurrentUserId and CurrentUserName set, false when the
    // operator gave up (the program then ends). Empty: the dialog registered as
    // "frmLogin" (accepted = signed in) when there is one, else no login.
    std::function<bool(QWidget* mainWindow)> login;
    // Applies the signed-in group's menu rights and data restrictions.
    std::function<void(QWidget* mainWindow)> setEnabled;
    // The warranty reminder query in days or in months; empty slots leave
    // WarrantyReminderSql empty and the reminder is skipped.
    std::function<QString()> buildWarrantyDaysSql;
    std::function<QString()> buildWarrantyMonthsSql;
};

// The program's hooks, set by the areas at start.
StartupHooks& Hooks();

} // namespace temvora
