// Plugs the users-and-rights area into the program: its forms in the form
// registry ("frmLogin", "frmChgPwd", "frmSecurity", "frmSystemSet") and its slots
// of the start-up (the rights form for an empty user table, the login, the menu
// rights and the warranty reminder query). Called once before the start-up runs.
#pragma once

#include "security/Rights.h"

namespace temvora {

class mFrmMain;

void RegisterSecurity();

// The menu-rights target over the program's main window: its items and toolbar
// buttons through the window's own setters, so an item whose form is not
// installed stays disabled whatever the rights say.
class MainWindowRightsTarget : public MenuRightsTarget {
public:
    explicit MainWindowRightsTarget(mFrmMain* window) : window_(window) {}
    void setMenuEnabled(const QString& name, bool enabled) override;
    void setToolbarButtonEnabled(int index, bool enabled) override;
    int toolbarButtonCount() const override;
    void setMenuCaption(const QString& name, const QString& caption) override;
    QString tools1Caption() const override;

private:
    mFrmMain* window_;
};

// SetEnabled for the signed-in user over a main window (the program's mFrmMain
// or any window laid out by object names); a failure is shown.
bool SetEnabledOnMainWindow(QWidget* window);

} // namespace temvora
