// Plugs the users-and-rights area into the program: its forms in the form
// registry ("frmLogin", "frmChgPwd", "frmSecurity", "frmSystemSet") and its slots
// of the start-up (the rights form for an empty user table, the login, the menu
// rights and the warranty reminder query). Called once before the start-up runs.
#pragma once

#include "security/Rights.h"

namespace temvora {

void RegisterSecurity();

// SetEnabled for the signed-in user over a main window (the program's mFrmMain,
// whose items and toolbar buttons go through the window's own setters so an item
// whose form is not installed stays disabled whatever the rights say, or any
// window laid out by object names); a failure is shown.
bool SetEnabledOnMainWindow(QWidget* window);

} // namespace temvora
