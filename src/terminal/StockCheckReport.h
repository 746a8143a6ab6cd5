// The figures of the stock-check reports, without a window: which tree nodes the
// summary lists for a clicked node, the four figures of one node (book, counted,
// surplus, deficit; each a quantity and an amount) computed by the database in one
// aggregate query over v_Grid_StockCheckDet, the totals rule, and the statement of
// each tab of the detail report. The check id and the paths are bound values.
#pragma once

#include "basedata/CodeTreeFilter.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "core/Fixed.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace temvora {

// The four figures in report order; the status codes of tStockCheckDet.fStatus.
enum StockFigure { FigureBook = 0, FigureCounted = 1, FigureSurplus = 2, FigureDeficit = 3 };
constexpr int StockFigureCount = 4;

// Sums of one node: Null where no row qualifies.
struct StockCheckFigures {
    std::array<QVariant, StockFigureCount> quantity;
    std::array<QVariant, StockFigureCount> amount;
};

// A node the summary lists: its row of the tree's table with its full path.
struct SummaryNode {
    QString id;
    QString name;
    QString parentId;
    QString path;
};

// The nodes of the dimension's tree that the summary lists for path ("A" for the
// root), ordered by full path and then by name:
//   withBelow           the nodes whose full path is path or lies below it;
//   not, path is "A"    the nodes directly below the root (fParentID "A");
//   not, otherwise      the node whose full path is path.
// One read of the tree's table. False with *error on a failed read.
bool ListSummaryNodes(Connection& conn, TreeKind kind, const QString& path, bool withBelow,
                      std::vector<SummaryNode>* nodes, QString* error);

// The aggregate statement of one node: the eight sums over the rows of the check
// whose path column holds rowPath or a path below it.
BoundStatement SummaryFiguresStatement(const QString& pathColumn, const QString& checkId, const QString& rowPath);
bool ReadSummaryFigures(Connection& conn, const QString& pathColumn, const QString& checkId, const QString& rowPath,
                        StockCheckFigures* figures, QString* error);

// One listed row of the summary.
struct SummaryRow {
    SummaryNode node;
    StockCheckFigures figures;
    bool countsToTotals = false;  // its path is the clicked path or it sits right below the root
};

// The summary of a clicked node: each listed row goes to onRow as soon as its
// figures are read; the eight totals (quantity, amount of each figure in column
// order) add the rows that count toward them. False on the first failure, with
// *error: the rows handed over so far stand, the totals are incomplete.
struct SummaryTotals {
    std::array<Money, 2 * StockFigureCount> values{};
};
bool ComputeSummary(Connection& conn, const CodeTreeDimension& dimension, const QString& checkId,
                    const QString& path, bool withBelow, const std::function<void(const SummaryRow&)>& onRow,
                    SummaryTotals* totals, QString* error);

// The detail statement of one tab: the rows of the check in the subtree of
// fullPath (the category root's "" selects every row with a category path) with
// that status, in the database's order. Columns: fBarcode, fModSpec, fStyleName,
// fDepartName, fStoreSiteName_Theory, fStoreSiteName_Actual, fMoney, fNumber.
BoundStatement DetailStatement(const QString& pathColumn, const QString& checkId, const QString& fullPath,
                               const QString& status);

} // namespace temvora
