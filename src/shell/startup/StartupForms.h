// Registers the forms of the start-up area that the main window opens by name:
// frmAbout, frmDBaseBackUp, frmDBaseRecover (modal dialogs).
#pragma once

namespace temvora {

void RegisterStartupForms();

} // namespace temvora
