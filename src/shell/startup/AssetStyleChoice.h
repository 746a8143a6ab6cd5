// Choosing the asset classification scheme of the formal account set on its
// first start: "STANDARD" loads the national-standard classes (the prepared
// database file TemvoraStandard.dat replaces the formal SQLite file; on a server
// the two load scripts run), "NORMAL" keeps the organisation's own classes. The
// choice is stored (BarCode.INI [DBSERVER] ASSETSTYLE for the file database, the
// first row of tStandardStyle on a server) so it is asked only once; a load that
// fails stores nothing, so the question comes again at the next start.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <functional>

class QWidget;

namespace temvora {

inline const QString AssetStyleStandardValue = QStringLiteral("STANDARD");
inline const QString AssetStyleNormalValue = QStringLiteral("NORMAL");

enum class SchemeLoad {
    Loaded,    // the national-standard classes are in the formal database
    Failed,    // refused or failed; the operator has seen why
    Declined,  // the operator chose not to touch a database that already holds data
};

// The files of the load.
QString StandardDatabasePath();   // database/TemvoraStandard.dat
QString FormalDatabasePath();     // database/Temvora.dat
QString StandardStyleScriptPath();   // sql/insert_TStyle_Standard.sql
QString StandardExtendScriptPath();  // sql/insert_TStyleExtendDscp_Standard.sql

// Rows of the asset register and of the class table in a database (0 when the
// table does not exist); -1 when the database cannot be read.
int RegisterAndClassRows(Connection& conn);

// File database: replaces the formal file by a copy of the standard file. A
// formal file that already holds assets or classes is replaced only after the
// operator agreed; the previous file is kept as database/Temvora.tmp and, when it
// held data, also as a time-stamped copy in the backup folder.
SchemeLoad LoadStandardFileDatabase(QWidget* parent);

// Server database: runs both scripts in one transaction on a temporary
// connection and stores "STANDARD" in the same transaction, so a failure leaves
// the classes as they were. progress receives the text of the step that runs.
SchemeLoad LoadStandardServerData(QWidget* parent, const std::function<void(const QString&)>& progress);

// Sets AssetStyleStandard to "STANDARD" (loaded) or "NORMAL" and stores it. False
// when it could not be stored (the operator has seen why); the value then holds
// for this run only.
bool StoreAssetStyle(bool loaded);

// The scheme into the first row of tStandardStyle (a row is added to an empty
// table) on conn.
bool SaveAssetStyleToTable(Connection& conn, const QString& style);

} // namespace temvora
