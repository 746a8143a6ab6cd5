// A way for the program's own end-to-end test to run the real executable without
// a person: when TEMVORA_TEST_DRIVE is set (only the test sets it), the account-set
// choice, the login and every message box are answered, and the main window is
// closed with the quit question answered Yes, so the test sees the whole run from
// start-up to the process's exit status.
#pragma once

class QWidget;

namespace temvora {

// Installs the answers before the start-up runs; false (nothing installed) when
// the variable is not set. Its value: "<demo|general>,<user>,<password>".
bool StartTestDrive();
// Once the start-up has left the main window running: closes it as the operator
// would, answering the quit question Yes.
void FinishTestDrive(QWidget* mainWindow);

} // namespace temvora
