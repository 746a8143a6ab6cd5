// Program-wide state that the start-up sets once and every area reads: the
// database configuration and connections, the configuration-file paths and
// terminal settings, the classification scheme, the language and the signed-in
// user. Each value is set in one place (named beside it).
#pragma once

#include "core/Connection.h"

#include <QString>

namespace temvora {

// --- database (set by the start-up and the account-set chooser) -----------------
inline bool IsAccess = true;            // true: the SQLite file; false: PostgreSQL
inline ConnectionPtr MainConnection;    // shared for the whole run
inline ConnectionPtr TempConnection;    // held only while one job runs
inline QString DbFileName;              // "/database/Temvora.dat" or "/database/QorDemo.dat"
inline QString DbName;                  // PostgreSQL database of the account set
inline QString DbServerName;            // host, "host:port" or "host,port"
inline QString DbUserName;
inline QString DbUserPassword;
inline QString DbProtocol;              // "TCPIP" or "NamedPipe"; kept for the configuration tool
// The settings both connections open with; BuildConnectionSettings() fills it
// from the values above. Tests set it directly.
inline ConnectionSettings DatabaseSettings;

// --- configuration files and terminal (set by the start-up) ----------------------
inline QString IniFilePath;             // <program folder>/BarCode.INI
inline QString PrinterIniPath;          // <program folder>/PrinterSelect.ini
inline QString TerminalModel;           // "HT470" or "WinCE"
inline QString TerminalLink;            // "COM" or "USB"
inline int TerminalBaudRate = 0;
inline int TerminalPort = 0;

// --- scheme, language, user ----------------------------------------------------
inline QString AssetStyleStandard;      // "STANDARD", "NORMAL" or "" (demonstration set)
inline bool IsEnglish = false;
// The Chinese or the English text, by IsEnglish.
inline QString Tr2(const char* zh, const char* en) { return IsEnglish ? QString::fromUtf8(en) : QString::fromUtf8(zh); }
inline QString CurrentUserId;
inline QString CurrentUserName;

// Fills DatabaseSettings from IsAccess, the program folder, DbFileName, DbName,
// DbServerName, DbUserName and DbUserPassword.
void BuildConnectionSettings();

} // namespace temvora
