// Registration of the users-and-rights forms and start-up slots.
#include "security/SecurityRegistration.h"

#include "core/Messages.h"
#include "formkit/FormRegistry.h"
#include "security/WarrantySql.h"
#include "security/frmChgPwd.h"
#include "security/frmLogin.h"
#include "security/frmSecurity.h"
#include "security/frmSystemSet.h"
#include "shell/mainwindow/mFrmMain.h"
#include "shell/startup/StartupHooks.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace temvora {

namespace {

// The menu-rights target over the program's main window.
class MainWindowRightsTarget : public MenuRightsTarget {
public:
    explicit MainWindowRightsTarget(mFrmMain* window) : window_(window) {}
    void setMenuEnabled(const QString& name, bool on) override { window_->setMenuItemEnabled(name, on); }
    // Replaces the base class loop over setMenuEnabled, so the window gets the whole name-to-state
    // map in one call.
    void setMenusEnabled(const QMap<QString, bool>& states) override { window_->setMenuItemsEnabled(states); }
    void setToolbarButtonEnabled(int index, bool on) override { window_->setToolbarButtonEnabled(index, on); }
    int toolbarButtonCount() const override
    {
        // A window without a toolbar reports 0 buttons rather than dereferencing a null pointer.
        return window_->toolbar() ? int(window_->toolbar()->actions().size()) : 0;
    }
    void setMenuCaption(const QString& name, const QString& caption) override
    {
        // A name the window has no item for is skipped, so the caption change then has no effect.
        if (QAction* item = window_->menuItem(name))
            item->setText(caption);
    }
    QString tools1Caption() const override { return window_->tools1Caption(); }

private:
    // Not owned; the target lives only on the stack of SetEnabledOnMainWindow, for the length of
    // one SetEnabled call.
    mFrmMain* window_;
};

} // namespace

bool SetEnabledOnMainWindow(QWidget* window)
{
    if (auto* main = qobject_cast<mFrmMain*>(window)) {
        MainWindowRightsTarget target(main);
        return SetEnabled(target);
    }
    ObjectMenuRightsTarget target(window);
    return SetEnabled(target);
}

namespace {

// Runs a warranty query builder and shows its failure here, because the start-up slots return only
// the SQL text. An empty result without an error text is passed on silently.
QString warrantySql(QString (*build)(QString*))
{
    QString error;
    const QString sql = build(&error);
    if (sql.isEmpty() && !error.isEmpty())
        ShowError(error, QStringLiteral("WarrantyReminder"));
    return sql;
}

} // namespace

void RegisterSecurity()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frmLogin"), FormKind::Modal, [](QWidget* parent) { return new frmLogin(parent); });
    forms.add(QStringLiteral("frmChgPwd"), FormKind::Modal, [](QWidget* parent) { return new frmChgPwd(parent); });
    forms.add(QStringLiteral("frmSecurity"), FormKind::Modal, [](QWidget* parent) { return new frmSecurity(parent); });
    forms.add(QStringLiteral("frmSystemSet"), FormKind::Modal, [](QWidget* parent) { return new frmSystemSet(parent); });

    StartupHooks& hooks = Hooks();
    // The form lives on the stack and exec blocks, so the start-up goes on only after the form is
    // closed.
    hooks.showSecurityForEmptyUsers = [](QWidget* mainWindow) {
        frmSecurity form(mainWindow);
        form.exec();
    };
    hooks.login = [](QWidget* mainWindow) { return RunLogin(mainWindow); };
    // The result is dropped because SetEnabled has already shown any failure and left the governed
    // items disabled.
    hooks.setEnabled = [](QWidget* mainWindow) { SetEnabledOnMainWindow(mainWindow); };
    // The SQL is built when the slot is called, not at registration, so registering needs no
    // database access.
    hooks.buildWarrantyDaysSql = [] { return warrantySql(&BuildWarrantyDaysSql); };
    hooks.buildWarrantyMonthsSql = [] { return warrantySql(&BuildWarrantyMonthsSql); };
}

} // namespace temvora
