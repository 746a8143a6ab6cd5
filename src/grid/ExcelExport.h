// The spreadsheet export of lists: a list's SELECT and report code in, a workbook
// out, with a bold "黑体" header row of readable captions, the rows (numbers as
// numbers, dates as dates), column widths fitted to the data, and the page header
// and footer texts in "楷体_GB2312" 10 pt. The export's texts are Chinese in both
// languages.
//
// The caller's SELECT is never changed and runs as it stands: the captions come
// from the report code's rewrite list applied to the result's column names after
// the query (so aliases that PostgreSQL folds to lower case map as well), and the
// rewrite list's removals drop those result columns.
#pragma once

#include "core/BoundStatement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

class Connection;

// The result columns the workbook gets, in select order, with their captions.
struct ExportColumn {
    int field = 0;        // index into the result's fields
    QString caption;
};

// The caption plan for a result with these column names under a report code.
// A column the rewrite list leaves with its raw name (a column the list grid
// hides), and every column of a code without a rewrite list, takes its caption
// from definitionCaptions (lower-case column id -> caption) when it has one there.
std::vector<ExportColumn> MapExportColumns(const QStringList& fieldNames, const QString& reportCode,
                                           const QHash<QString, QString>& definitionCaptions = {});

// The captions of a report definition's columns in the run's language, keyed by
// the lower-case column id ("dfmonthdepreciation"); empty when the code has no
// definition or it cannot be read.
QHash<QString, QString> DefinitionCaptions(Connection& db, const QString& reportCode);

// The rewrite list of a report code applied to a SELECT text (each fragment
// replaced exactly, in order). Codes without a list return the text unchanged.
// The export itself does not run this text; it maps the result's captions.
QString MapExportCaptions(const QString& sql, const QString& reportCode);

enum class ExportOutcome { Written, NoRows, Failed };

// Runs sql on db and writes the workbook; no dialogs, no messages.
ExportOutcome WriteExportWorkbook(Connection& db, const QString& sql, const QString& reportCode,
                                  const QString& path, QString* error);
// The same for a statement whose placeholders take its values.
ExportOutcome WriteExportWorkbook(Connection& db, const BoundStatement& statement, const QString& reportCode,
                                  const QString& path, QString* error);

// Told true once the file is chosen and the workbook is about to be written,
// false when it is done and before the result box: the host's waiting panel
// shows exactly while the work runs.
using ExportProgress = std::function<void(bool writing)>;

// The export as the list forms call it: the save dialog (cancel ends it silently),
// the query on MainConnection, "没有记录!" when there are no rows (no file is
// written), "数据已成功导出！" after success, the error's description otherwise.
void ExportToExcel(const QString& sql, const QString& reportCode, const ExportProgress& progress = {});
// The same for a statement with its bound values (the last load of a list).
void ExportToExcel(const BoundStatement& statement, const QString& reportCode, const ExportProgress& progress = {});

} // namespace temvora
