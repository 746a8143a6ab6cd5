// A way for the program's own end-to-end test to run the real executable without
// a person: when TEMVORA_TEST_DRIVE is set (only the test sets it), the account-set
// choice, the login and every message box are answered, and the main window is
// closed with the quit question answered Yes, so the test sees the whole run from
// start-up to the process's exit status.
//
// The driven run also says what it took, for the start-up benchmark: once the
// signed-in main window is up it prints
//   test drive: signed in: peak_kB P resident_kB R anon_kB A login_ms L
// (the process's peak and current resident memory, the part of it that no file
// or shared memory backs, the time the login button took: the password check),
// and after the asset summary's query, when asked for, with the peak mark started
// again at the signed-in window,
//   test drive: summary: rows N text_bytes T opened_kB F peak_kB P resident_kB R anon_kB A anon_peak_kB Q seconds S
// (the grid's rows and the UTF-8 size of its texts, the peak once the form was
// open and after its query, what is resident then and the part no file backs,
// that part's peak sampled while the form opened and queried, the time from the
// menu item to the filled grid).
#pragma once

class QWidget;

namespace temvora {

struct StartupOptions;

// Installs the answers before the start-up runs; false (nothing installed) when
// the variable is not set. Its value: "<demo|general>,<user>,<password>[,summary]"
// (summary: once signed in, open 资产汇总 and press 查询 before closing). A driven
// run has nobody to show the splash to: its hold is left out of options.
bool StartTestDrive(StartupOptions* options);
// Once the start-up has left the main window running: reports the signed-in
// window, runs the asked steps, then closes it as the operator would, answering
// the quit question Yes.
void FinishTestDrive(QWidget* mainWindow);

} // namespace temvora
