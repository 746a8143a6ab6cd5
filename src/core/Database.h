// The data routines the forms call instead of talking to the driver for the most
// common jobs: the main and temporary connections, opening a result set, running a
// statement or a script, looking a value up, filling a list with distinct values,
// testing existence, the database's clock and pictures in BLOB columns.
//
// Table and column names passed here are identifiers written in the calling code;
// every value goes to the database as a bound parameter.
#pragma once

#include "core/Connection.h"
#include "core/Recordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QComboBox;
class QListWidget;

namespace temvora {

// --- connections -------------------------------------------------------------
// Opens a fresh MainConnection; false (and no message) when it cannot be opened,
// with what the opening said and the server's code of it.
bool OpenMainConnection(QString* error = nullptr, QString* errorCode = nullptr);
void CloseMainConnection();
// Opens a fresh TempConnection. On failure the operator sees
// "数据库连接超时！请检查网络配置。" and the job fails (the program goes on, so
// unsaved work in other windows is not lost).
bool OpenTempConnection();
void ReleaseTempConnection();
// The program's end: the main and temporary connections are let go and every
// other connection still open (workers', caches') is closed. Call it while the
// application object still exists.
void ReleaseConnections();

// --- queries and statements ----------------------------------------------------
// A result set on MainConnection. On failure the error description is shown
// (title "Ardentis") and the result is not open.
Recordset OpenRecordset(const QString& sql, const QVariantList& params = {});
// Runs one statement on a temporary connection; false without a message on failure.
bool ExecuteSql(const QString& sql, const QVariantList& params = {});
// Runs a script file (GBK text, batches split at lines holding only "GO") on a
// temporary connection. A failing file or batch is reported and gives false; the
// batches before it stay done.
bool RunSqlScript(const QString& path);

// --- lookups ---------------------------------------------------------------------
// The distinct non-empty values of a column, trimmed, in the order the database
// returns them; the list ends with no entry selected. Errors offer Retry and Cancel.
struct ListTarget {
    std::function<void()> clear;
    std::function<void(const QString&)> addItem;
    std::function<int()> count;
    std::function<void(int)> setCurrentIndex;
};
ListTarget ListTargetOf(QComboBox* box);
ListTarget ListTargetOf(QListWidget* list);
void FillListDistinct(const ListTarget& list, const QString& table, const QString& column);

// The result column of the first row whose key column equals keyValue (text
// parameter), trimmed; "" for no row, Null, or an empty key (then no query runs).
// Uses the given connection, else a temporary one. Errors show "警告".
QString LookupField(const QString& table, const QString& keyColumn, const QString& resultColumn,
                    const QString& keyValue, const ConnectionPtr& connection = nullptr);
// Like LookupField on the given connection, without trimming; numeric binds the key
// as a number. Every error gives "".
QString GetFieldValue(const QString& keyValue, const QString& keyColumn, const QString& resultColumn,
                      const QString& table, const ConnectionPtr& connection, bool numeric);
// Whether a row of table has column = value, on MainConnection. nullopt on a
// database failure, which the caller reports.
std::optional<bool> RecordExists(const QString& table, const QString& column, const QVariant& value);

// The database's date and time to the second: the server's clock with PostgreSQL,
// the workstation's with the SQLite file. nullopt when it cannot be read (callers
// must not go on with a made-up date).
std::optional<QDateTime> GetServerNow();
// The same for a given connection.
std::optional<QDateTime> GetServerNow(Connection& conn);

// --- pictures --------------------------------------------------------------------
// Reads a file into a BLOB value. "" on success; for an empty or missing file the
// path followed by "无内容或不存在！" (shown when showMessage); on a read error
// "读图像文件出错: " and the description (or shown). The field is left as it was
// unless the whole file was read.
QString LoadFileIntoField(QByteArray& field, const QString& path, bool showMessage);
// Writes a BLOB value to a file, replacing it. A value under 8 bytes counts as no
// picture: false, nothing written. A write error is shown ("读图像数据出错!").
bool SaveFieldToFile(const QByteArray& field, const QString& path);

} // namespace temvora
