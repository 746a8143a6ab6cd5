// The consumables in-out reports without a window: what was received and issued
// on posted bills within a date range, summed per category, supplier, department
// or bill, or listed line by line. One shape per window (four kinds, two stock
// models); the statements bind every value, the dates as "yyyy-MM-dd" text, both
// bounds inclusive. Quantities are summed exactly and shown with the decimals they
// carry; a line's money is rounded to the cent by the database before summing.
#pragma once

#include "consumables/stock/StockModel.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

enum class InOutKind { GoodsInSummary, GoodsInDetail, IssueSummary, IssueDetail };
// Category; supplier (goods-in) or receiving department (issue); bill.
enum class InOutGrouping { Category, Party, Bill };

struct InOutReportShape {
    QString formName;     // "frm_Exp_RukuSummaryReport", ...
    InOutKind kind;
    StockModel model;
    QString title;        // "入库汇总统计表", ...
    bool goodsIn = true;
    bool detail = false;
    QString billTable;    // tExpendableRuku / tExpendableRukuOrder / ...
    QString lineTable;    // tExpendableRukuDet / ...
    QString itemView;     // v_Expendable / v_ExpendableOrder
    QString idColumn;     // fERukuID / fEChukuID
    QString dateColumn;   // fERukuDate / fEChukuDate
    QString lineIdColumn; // fERukuDetID / fEChukuDetID
    int priceDecimals = 2;
};

// The eight windows, general model first.
const std::vector<InOutReportShape>& InOutReportShapes();
// nullptr for an unknown form name.
const InOutReportShape* InOutReportShapeByForm(const QString& formName);

// "分类", "供应商" / "部门", "入库单" / "出库单" (Chinese in both languages).
QString InOutGroupingName(const InOutReportShape& shape, InOutGrouping grouping);
// The option caption: "物品分类", "供应商" / "领用部门", "入库单" / "出库单".
QString InOutGroupingCaption(const InOutReportShape& shape, InOutGrouping grouping);

struct InOutColumn {
    QString header;
    double width = 10;
    int decimals = -1;        // a number column with that many decimals; -1 text
    bool staticText = false;
    bool rightAligned = false; // quantities: their own decimals, numbers in an export
};
std::vector<InOutColumn> InOutReportColumns(const InOutReportShape& shape, InOutGrouping grouping, bool english);

// The node a report runs over: the root (everything of the grouping) or one row,
// by its key: a category's stored path, a department's subtree key (path + id), a
// supplier id or a bill id.
struct InOutNode {
    bool root = true;
    QString key;
};

// Looks up the tree node with id under the grouping. *found false when the row is
// gone. False on a database error.
bool LookUpInOutNode(Connection& conn, const InOutReportShape& shape, InOutGrouping grouping, const QString& id,
                     InOutNode* node, bool* found, QString* error);

// The statements (exposed for the benchmarks and the tests of their text).
// Summary: the rows to list; the sums grouped by the row id (gid, q, m).
BoundStatement InOutListStatement(const InOutReportShape& shape, InOutGrouping grouping, const InOutNode& node,
                                  const QDate& start, const QDate& end);
BoundStatement InOutSumStatement(const InOutReportShape& shape, InOutGrouping grouping, const InOutNode& node,
                                 const QDate& start, const QDate& end);
// Detail: one row per line.
BoundStatement InOutDetailStatement(const InOutReportShape& shape, InOutGrouping grouping, const InOutNode& node,
                                    const QDate& start, const QDate& end);

// The grid texts of one run, the total row "总计" last.
struct InOutReportResult {
    std::vector<QStringList> rows;
    QString error; // set when the run failed (rows then empty)
};
bool RunInOutReport(Connection& conn, const InOutReportShape& shape, InOutGrouping grouping, const InOutNode& node,
                    const QDate& start, const QDate& end, InOutReportResult* result);
// The same, handing each row's texts (count cells in column order) to row as the
// row is read, with none of them kept in between; the total row comes last. False
// with *error when the run failed (rows handed on by then are not taken back).
using InOutRowSink = std::function<void(const QString* cells, int count)>;
bool RunInOutReport(Connection& conn, const InOutReportShape& shape, InOutGrouping grouping, const InOutNode& node,
                    const QDate& start, const QDate& end, const InOutRowSink& row, QString* error);

// The printed header: "<grouping>：<node>" in 78 GBK bytes, then the date range,
// all in 128 GBK bytes.
QString InOutPrintHeader(const QString& groupingName, const QString& nodeText, const QDate& start, const QDate& end,
                         bool english);

// A picked date later than today goes back to today (no time of day).
QDate InOutGuardDate(const QDate& picked, const QDate& today);

} // namespace temvora
