// The start-up of the program (Main): from the configuration files beside the
// program to the signed-in user in front of the main window. The steps, in order:
//  1-3  the paths of BarCode.INI, PrinterSelect.ini and BarCode.wq; the program
//       ends with "缺少打印配置文件！" or "缺少系统配置文件！" when one is missing
//       (PrinterSelect.ini is tested first);
//  4-7  the database names, the terminal settings (an empty terminal model or link
//       is written back as "HT470" / "COM"), the login, the engine;
//  9    the classification scheme (BarCode.INI, or tStandardStyle on a server);
//  10   the account-set choice (frmstart);
//  11   the language flag IsEnglish;
//  12   the splash, which opens the main connection ("数据库连接错误！" ends the
//       program), shown for at least the splash time;
//  13   LoadSystemSettings;
//  14   the main window;
//  15   the rights form when the user table is empty;
//  16   the login (giving up ends the program);
//  17-19 the user in the status bar, the backup items (file database only), the
//       menu rights;
//  20-22 the asset browse when configured, the warranty reminder query and
//       question.
// The parts built elsewhere are reached through Hooks() (StartupHooks.h).
#pragma once

#include <QString>

class QWidget;

namespace temvora {

struct StartupOptions {
    // How long the splash stays at least (the connection may take longer).
    int splashMilliseconds = 2000;
};

struct StartupResult {
    // True when the program goes on in the event loop of the main window; false
    // when it ends (a missing file, a failed connection, a cancelled choice or
    // login, or an error before the main window was shown).
    bool running = false;
    // The main window once it was shown (the caller owns it), also when the
    // program ends after it was shown.
    QWidget* mainWindow = nullptr;
    // The status the program ends with when it does not go on: 0 when the
    // operator chose to leave (a cancelled choice or login), 1 when the start
    // failed (a missing file, a connection that could not be made, an error).
    int exitStatus = 0;
};

StartupResult Main(const StartupOptions& options = StartupOptions());

// Numbers are formatted by the program itself (never through the workstation's
// regional settings), so there is no regional setting to correct: this changes
// nothing and never fails.
void EnsureLeadingZeroLocale();

// The Base64 decoding of a value of BarCode.wq.
QString DecodeConfigValue(const QString& value);

// A whole number of BarCode.INI as the start-up reads it: trimmed decimal digits
// (a fraction rounds half to even) within the 32-bit range. False with the error
// number (13 type mismatch, 6 overflow) otherwise.
bool ReadConfigNumber(const QString& text, int* value, int* errorNumber);

} // namespace temvora
