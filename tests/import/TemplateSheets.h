// Template sheets for the import tests, built in memory or written as workbooks:
// a header row of the version's texts and rows given by header text.
#pragma once

#include "core/Connection.h"
#include "platform/Workbook.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::test {

using TemplateRow = QMap<QString, QString>;

// The header texts a version's template carries (1.2 with the computer columns
// and the photo when asked).
QStringList TemplateHeaders(const QString& version, bool computer = false, bool photo = false);
// A filled row: every column the import requires, values that pass the check.
TemplateRow GoodRow(int n);
SheetData MakeSheet(const QStringList& headers, const std::vector<TemplateRow>& rows);
// The same written as an .xls workbook (sheet "Sheet1").
bool WriteTemplateXls(const QString& path, const QStringList& headers, const std::vector<TemplateRow>& rows);

// The server's own analysis kept off a table, so its figures change only as the
// program brings them up to date (nothing on SQLite); false when refused.
bool KeepServerAnalysisOff(Connection& conn, const QString& table);
// The rows the server's figures count for a table, as another connection sees them.
double CountedRows(Connection& conn, const QString& table);

} // namespace temvora::test
