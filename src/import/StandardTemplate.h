// The national-standard asset template without a window: its 21 headers, the
// check pass (presence, values, former numbers against the sheet and the
// register) and the import that writes every checked line in one transaction.
// Under the "STANDARD" scheme a line's category must be a last-level class of
// the national-standard classification; under any other scheme it is found or
// made by name.
//
//   StandardCheck check = CheckStandardSheet(conn, sheet, split, listener);
//   if (check.passed) ImportStandardRows(ctx, sheet, split, listener);
#pragma once

#include "import/AssetTemplate.h"

#include <QVector>

namespace temvora {

class SheetData;

// The 21 header texts ("年 限" with one U+0020); the last, "保修天数", is optional.
const QStringList& StandardHeaderTexts();

// The category of a line under "STANDARD": the class of that name (exact) when it
// is of the last level; otherwise *refusal is the line's message and the result
// "". nullopt with *error on a database failure.
std::optional<QString> FindStandardStyle(Connection& conn, const QString& name, QString* refusal, QString* error);

struct StandardCheck {
    bool passed = false;
    bool stopped = false;
    bool noData = false;
    int failedRows = 0;
    QString formatError;
    // The sheet rows read (those with a 资产类别编号), and each one's 资产原编码.
    QVector<int> lines;
    QStringList keys;
};
// Notes carry dataRow = sheet row - 1, so the frame shows the sheet row.
StandardCheck CheckStandardSheet(Connection& conn, const SheetData& sheet, bool split, const PassListener& listener);

// ImportOutcome::skippedRows counts the refused lines and the rows without a
// 资产类别编号 (emptyCodeRows).
struct StandardOutcome : ImportOutcome {
    int emptyCodeRows = 0;
};
StandardOutcome ImportStandardRows(ImportContext& ctx, const SheetData& sheet, bool split, const PassListener& listener);

} // namespace temvora
