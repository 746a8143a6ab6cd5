// The three configuration files beside the program: their names, every section
// and key they hold, their paths in the program folder, and the stored form of the
// database server password in BarCode.wq.
//
// BarCode.INI   database names, terminal settings, remembered choices, about box
// BarCode.wq    database login and engine type (values Base64-coded, the password
//               encrypted); kept readable by its owner only
// PrinterSelect.ini  has to exist; [PORTS] maps the label printers' ports
//               (labels/PrinterPort.h)
#pragma once

#include <QLatin1String>
#include <QString>

namespace temvora {

inline constexpr QLatin1String BarCodeIniName("BarCode.INI");
inline constexpr QLatin1String BarCodeWqName("BarCode.wq");
inline constexpr QLatin1String PrinterSelectIniName("PrinterSelect.ini");

// --- BarCode.INI ----------------------------------------------------------------
namespace IniDbServer {
inline constexpr QLatin1String Section("DBSERVER");
inline constexpr QLatin1String DbName("DBNAME");          // catalog of the formal account set
inline constexpr QLatin1String ServerName("SERVERNAME");  // database server
inline constexpr QLatin1String AssetStyle("ASSETSTYLE");  // "NORMAL" / "STANDARD" (file database)
} // namespace IniDbServer

namespace IniTerminal {
inline constexpr QLatin1String Section("TERMINAL");
inline constexpr QLatin1String Terminal("Terminal");      // "HT470" or "WinCE"
} // namespace IniTerminal

namespace IniHt470 {
inline constexpr QLatin1String Section("HT470");
inline constexpr QLatin1String BaudRate("BaudRate");      // decimal
inline constexpr QLatin1String Port("Port");              // decimal, 1..14
inline constexpr QLatin1String ComOrUsb("COMorUSB");      // "COM" or "USB"
} // namespace IniHt470

namespace IniLogin {
inline constexpr QLatin1String Section("LOGIN");
inline constexpr QLatin1String UserId("UserId");          // last successful login
} // namespace IniLogin

namespace IniImportSet {
inline constexpr QLatin1String Section("IMPORTSET");
inline constexpr QLatin1String Split("Split");            // "True" / "False"
inline constexpr QLatin1String Index("Index");            // "1", "2" or "3"
} // namespace IniImportSet

namespace IniAboutInfo {
inline constexpr QLatin1String Section("ABOUTINFO");
inline constexpr QLatin1String Title("Title");
inline constexpr QLatin1String Description("Description");
inline constexpr QLatin1String Tel("Tel");
inline constexpr QLatin1String Web("Web");
} // namespace IniAboutInfo

// The outside programs of the main window's menus (shell/mainwindow/ExternalTools.h).
namespace IniTools {
inline constexpr QLatin1String Section("TOOLS");
inline constexpr QLatin1String Calculator("Calculator");
inline constexpr QLatin1String HelpFile("HelpFile");      // relative to the program folder
inline constexpr QLatin1String HelpViewer("HelpViewer");
inline constexpr QLatin1String VoucherTool("VoucherTool");
} // namespace IniTools

namespace IniExpendable {
inline constexpr QLatin1String Section("EXPENDABLE");
inline constexpr QLatin1String IsOrder("IsOrder");        // "True": first in, first out
} // namespace IniExpendable

// --- BarCode.wq -----------------------------------------------------------------
namespace WqServer {
inline constexpr QLatin1String Section("SERVER");
inline constexpr QLatin1String UsrName("USRNAME");        // Base64
inline constexpr QLatin1String UsrPwd("USRPWD");          // ProtectPassword form
inline constexpr QLatin1String DbType("DBTYPE");          // Base64 of "ACCESS" or "SQLServer"
inline constexpr QLatin1String TypeConfig("TYPECONFIG");  // Base64, reserved
inline constexpr QLatin1String Protocol("PROTOCOL");      // plain: "TCPIP" or "NamedPipe"
} // namespace WqServer

// Values the readers and writers of these keys share.
inline constexpr QLatin1String TerminalModelHt470("HT470");
inline constexpr QLatin1String TerminalModelWinCe("WinCE");
inline constexpr QLatin1String TerminalLinkCom("COM");
inline constexpr QLatin1String TerminalLinkUsb("USB");
inline constexpr QLatin1String DbTypeAccess("ACCESS");
inline constexpr QLatin1String DbTypeSqlServer("SQLServer");
inline constexpr QLatin1String ProtocolTcpIp("TCPIP");
inline constexpr QLatin1String ProtocolNamedPipe("NamedPipe");

// Paths of the files in the program folder (core/AppPaths.h).
QString BarCodeIniPath();
QString BarCodeWqPath();
QString PrinterSelectIniPath();
// Sets the globals IniFilePath and PrinterIniPath from the program folder.
void SetConfigPaths();

// True when the decoded DBTYPE names the file database: "ACCESS" in any letter case.
bool ReadDbTypeIsAccess(const QString& decodedDbType);

// Writes a value of BarCode.wq (or another file holding secrets) and leaves the
// file readable and writable by its owner only. Returns false when it failed.
bool WriteWqString(const QString& section, const QString& key, const QString& path,
                   const QString& value);

// --- the stored server password -------------------------------------------------
// The machine-local key that protects stored passwords: the file named by
// TEMVORA_KEYFILE, else $XDG_CONFIG_HOME/temvora/machine.key, else
// ~/.config/temvora/machine.key. Outside the program folder, so a copy of the
// program folder never carries the key with the settings.
QString PasswordKeyFilePath();

// The stored form of a password: Base64 of a marker, a random nonce and the
// password (UTF-8) encrypted and authenticated under the machine key, which is
// created (32 random bytes, mode 0600) when it does not exist yet. An empty
// password is stored as empty text. Returns empty text with *ok false when the key
// cannot be made or read, or the stored form would not fit a value of the file
// (passwords up to 145 UTF-8 bytes fit); the password must then not be stored.
QString ProtectPassword(const QString& plain, bool* ok = nullptr);

// Whether ProtectPassword can store the password (its sealed form must fit one
// value of the file).
bool PasswordFitsStoredForm(const QString& plain);

// The password that a stored value holds. The protected form is opened with the
// machine key; any other value is an older file's plain Base64 coding and is
// decoded (*legacy set). A protected value that the key does not open (the file
// came from another machine, or the key was replaced) reads as empty text, with
// *unreadable set.
QString UnprotectPassword(const QString& stored, bool* legacy = nullptr, bool* unreadable = nullptr);

// USRPWD of section SERVER of the file at wqPath, unprotected. A password still
// stored in the old plain coding is read as it is and the file left alone: the
// sealed form opens only with this machine's key, so sealing it on a read would
// leave every other workstation of a shared program folder with an empty
// password. It is sealed when the operator saves the settings (WriteServerPassword).
// *unreadable: a sealed password this user's key does not open.
QString ReadServerPassword(const QString& wqPath, bool* unreadable = nullptr);
// Stores password protected under USRPWD of the file at wqPath (owner-only file).
bool WriteServerPassword(const QString& wqPath, const QString& password);

} // namespace temvora
