// The work of the configuration tool Setvane without its window: which mode the
// command line asks for, the connection settings it shows and writes (BarCode.INI
// and BarCode.wq, read and written with the main program's own routines), and the
// creation of the server database in server mode.
#pragma once

#include "core/Connection.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace temvora::setvane {

// The log of the tool: the full words of a failure the operator is told of in
// short (a script's statement, the server's codes).
Q_DECLARE_LOGGING_CATEGORY(lcSetvane)

// Server mode: the arguments, joined by blanks and trimmed, are exactly "/s".
bool IsServerModeCommandLine(const QStringList& arguments);

// Indexes of the protocol list: "命名管道" and "TCP/IP".
inline constexpr int ProtocolNamedPipeIndex = 0;
inline constexpr int ProtocolTcpIpIndex = 1;

// What the window shows and OK writes.
struct SetvaneValues {
    QString serverName;
    QString userName;
    QString password;
    int protocolIndex = -1;   // -1: no entry selected
};

// The stored settings of the files at iniPath and wqPath; missing files, sections
// or keys give empty values. In server mode the server is the local one whatever
// is stored: "(local)", or the stored local name when it names a port
// ("(local):5433"). Reading writes nothing.
SetvaneValues LoadSetvaneValues(const QString& iniPath, const QString& wqPath, bool serverMode);

// The value OK writes as PROTOCOL for a list index: "TCPIP" for index 1,
// "NamedPipe" otherwise (nothing selected included).
QString ProtocolKeyForIndex(int index);

// Writes SERVERNAME, USRNAME, USRPWD, DBTYPE ("SQLServer") and PROTOCOL in that
// order. The first write that fails stops the save: false with *error describing
// it in the run's language. A password the stored form cannot hold is refused
// before anything is written.
bool SaveSetvaneValues(const SetvaneValues& values, const QString& iniPath, const QString& wqPath,
                       QString* error);

// The database name server mode creates: DBNAME of BarCode.INI, "KOVRAN" when empty.
inline const QString DefaultServerDatabase = QStringLiteral("KOVRAN");

// The PostgreSQL server the values point at (the same mapping the main program uses).
ConnectionSettings ServerSettingsOf(const SetvaneValues& values);

enum class CreateOutcome { Created, AlreadyExists, Failed };

// Server mode after the save: creates the database DBNAME names on the local
// server and builds the formal schema into it. An existing database is left as it
// is (AlreadyExists). A failed build drops only the database this call created,
// so the press can be repeated. DBNAME is written when it was empty. *message
// says, in the run's language, what came of it: which step failed and what the
// server said; the full words of a failure go to the log (lcSetvane).
CreateOutcome CreateServerDatabase(const SetvaneValues& values, const QString& iniPath, QString* message);

} // namespace temvora::setvane
