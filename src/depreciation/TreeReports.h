// The figures of the four node reports, without a window: the depreciation table
// of a month, the change report of a range of months (the yearly report is the
// range of one calendar year) and the increase and decrease report of original
// value, accumulated depreciation and net value. Each reads its measures once
// through the node-report engine and hands back the cell texts of every listed
// row and of the totals row ("合计" in both languages is the form's).
#pragma once

#include "depreciation/NodeReport.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace temvora {

// Rows of a report: column 1 is the label, cells[i] the text of column i + 2.
struct NodeReportTable {
    struct Row {
        ReportNode node;
        std::vector<QString> cells;
    };
    std::vector<Row> rows;
    std::vector<QString> totals;
    // False when no node was listed and the report adds no totals row.
    bool hasTotals = true;
};

// Called after each row, for a progress bar.
using RowStep = std::function<void(int done, int count)>;

// The depreciation table of period ("yyyy-mm"): columns 2 to 5 the depreciation
// posted for the month before, the monthly depreciation of the assets booked and
// of those scrapped in the month before, and the depreciation posted for the
// period. A month without posted rows or without such assets leaves its cell
// empty. No node listed: no rows and no totals row.
bool BuildDepreciationTable(const NodeReportEngine& engine, const QString& period, const QString& idPath,
                            bool withBelow, NodeReportTable* table, QString* error, const RowStep& step = {});

// The change report from the first day of startMonth to the last day of endMonth
// (only their year and month count): quantity and value of the opening balance,
// additions, disposals and closing balance (columns 2 to 9); components never
// count. Always ends with a totals row.
bool BuildMovementReport(const NodeReportEngine& engine, const QDate& startMonth, const QDate& endMonth,
                         const QString& idPath, bool withBelow, NodeReportTable* table, QString* error,
                         const RowStep& step = {});

// The increase and decrease report for the year of reportMonth up to its last day:
// columns 2 to 14 as the report lays them out (column 3 always empty). The opening
// accumulated depreciation is that of the assets held at the year start less what
// was booked for those same assets since January. Always ends with a totals row.
bool BuildAddDecReport(const NodeReportEngine& engine, const QDate& reportMonth, const QString& idPath,
                       bool withBelow, NodeReportTable* table, QString* error, const RowStep& step = {});

} // namespace temvora
