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
// order, and DBNAME when database is not empty. A write that fails stops the
// save and puts both files back as they were: false with *error describing it in
// the run's language. A password the stored form cannot hold is refused before
// anything is written.
bool SaveSetvaneValues(const SetvaneValues& values, const QString& iniPath, const QString& wqPath,
                       QString* error, const QString& database = QString());

// The database name server mode creates: DBNAME of BarCode.INI, "KOVRAN" when empty.
inline const QString DefaultServerDatabase = QStringLiteral("KOVRAN");

// The PostgreSQL server the values point at (the same mapping the main program uses).
ConnectionSettings ServerSettingsOf(const SetvaneValues& values);

enum class CreateOutcome { Created, AlreadyExists, Failed };

// Server mode's creation: the database DBNAME names ("KOVRAN" when it is empty,
// or the name given) on the server of values, with the formal schema built into
// it. An existing database is left as it is (AlreadyExists). A failed build drops
// only the database this call created, so the press can be repeated. Nothing is
// written to the files. *message says, in the run's language, what came of it:
// which step failed and what the server said; the full words of a failure go to
// the log (lcSetvane). *database receives the name used.
CreateOutcome CreateServerDatabase(const SetvaneValues& values, const QString& iniPath, QString* message,
                                   const QString& name = QString(), QString* database = nullptr);

// --- one run, tried before it is written ----------------------------------------
// What OK (or the command line) does: the database is created first (server mode)
// or opened (testConnection), and only what worked is written; a run that fails
// at any step leaves the files byte for byte as they were.
struct SetvaneRun {
    SetvaneValues values;
    QString database;            // DBNAME to use and write; empty: the stored one
    bool create = false;         // server mode: create the database
    bool testConnection = false; // open the database before writing
};

enum class SetvaneStep { None, Password, Connect, Create, Write };

struct SetvaneResult {
    SetvaneStep failed = SetvaneStep::None;
    QString message;           // the failure, or what the creation came to
    CreateOutcome created = CreateOutcome::Failed; // when create was asked
    QString database;          // the database the settings now name
};

SetvaneResult RunSetvane(const SetvaneRun& run, const QString& iniPath, const QString& wqPath);

// The step's name in the run's language, for messages ("连接服务器", "connect").
QString StepName(SetvaneStep step);

} // namespace temvora::setvane
