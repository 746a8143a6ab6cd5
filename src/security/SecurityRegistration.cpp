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

void MainWindowRightsTarget::setMenuEnabled(const QString& name, bool enabled)
{
    window_->setMenuItemEnabled(name, enabled);
}

void MainWindowRightsTarget::setToolbarButtonEnabled(int index, bool enabled)
{
    window_->setToolbarButtonEnabled(index, enabled);
}

int MainWindowRightsTarget::toolbarButtonCount() const
{
    return window_->toolbar() ? int(window_->toolbar()->actions().size()) : 0;
}

void MainWindowRightsTarget::setMenuCaption(const QString& name, const QString& caption)
{
    if (QAction* item = window_->menuItem(name))
        item->setText(caption);
}

QString MainWindowRightsTarget::tools1Caption() const
{
    return window_->tools1Caption();
}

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
    hooks.showSecurityForEmptyUsers = [](QWidget* mainWindow) {
        frmSecurity form(mainWindow);
        form.exec();
    };
    hooks.login = [](QWidget* mainWindow) { return RunLogin(mainWindow); };
    hooks.setEnabled = [](QWidget* mainWindow) { SetEnabledOnMainWindow(mainWindow); };
    hooks.buildWarrantyDaysSql = [] { return warrantySql(&BuildWarrantyDaysSql); };
    hooks.buildWarrantyMonthsSql = [] { return warrantySql(&BuildWarrantyMonthsSql); };
}

} // namespace temvora
