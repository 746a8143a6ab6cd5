// Figures of the stock-check reports.
#include "terminal/StockCheckReport.h"

#include "core/Gbk.h"
#include "core/Recordset.h"

#include <QSqlQuery>

#include <algorithm>

namespace temvora {

namespace {

const QString Root = QStringLiteral("A");

// The condition of each figure on fStatus: book is everything but surplus (a
// missing or empty status included), then counted, surplus, deficit.
const char* const kFigureTests[StockFigureCount] = {
    "COALESCE(fStatus, '') <> '2'",
    "fStatus = '0'",
    "fStatus = '2'",
    "fStatus = '1'",
};

} // namespace

bool ListSummaryNodes(Connection& conn, TreeKind kind, const QString& path, bool withBelow,
                      std::vector<SummaryNode>* nodes, QString* error)
{
    const CodeTreeShape& shape = TreeShapeOf(kind);
    std::vector<CodeTreeRow> rows;
    if (!ReadCodeTreeRows(conn, shape, &rows, error))
        return false;
    // The same test as the subtree fragment, on the rows' own full paths.
    const QString below = path + u'.';
    nodes->clear();
    for (const CodeTreeRow& row : rows) {
        const QString full = SubtreeKey(shape, row.id, row.path);
        bool listed = false;
        if (withBelow)
            listed = full == path || full.startsWith(below);
        else if (path == Root)
            listed = row.parentId == Root;
        else
            listed = full == path;
        if (listed)
            nodes->push_back({row.id, row.name, row.parentId, full});
    }
    // Paths are ids and dots: the same order on both engines by their characters;
    // names by their GBK bytes as the trees order them.
    std::vector<QByteArray> names;
    names.reserve(nodes->size());
    std::vector<size_t> order(nodes->size());
    for (size_t i = 0; i < nodes->size(); ++i) {
        order[i] = i;
        names.push_back(GbkEncode((*nodes)[i].name));
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = QString::compare((*nodes)[a].path, (*nodes)[b].path);
        if (c != 0)
            return c < 0;
        return names[a] < names[b];
    });
    std::vector<SummaryNode> sorted;
    sorted.reserve(nodes->size());
    for (const size_t i : order)
        sorted.push_back(std::move((*nodes)[i]));
    *nodes = std::move(sorted);
    return true;
}

BoundStatement SummaryFiguresStatement(const QString& pathColumn, const QString& checkId, const QString& rowPath)
{
    QStringList sums;
    for (const char* test : kFigureTests) {
        sums << QStringLiteral("SUM(CASE WHEN %1 THEN fNumber END)").arg(QLatin1String(test))
             << QStringLiteral("SUM(CASE WHEN %1 THEN fMoney END)").arg(QLatin1String(test));
    }
    BoundStatement statement(QStringLiteral("SELECT %1 FROM v_Grid_StockCheckDet WHERE fCheckId = ? AND ")
                                 .arg(sums.join(QStringLiteral(", "))),
                             {checkId});
    return statement.append(CodeTreeFilter::SubtreeFragment(pathColumn, rowPath));
}

bool ReadSummaryFigures(Connection& conn, const QString& pathColumn, const QString& checkId, const QString& rowPath,
                        StockCheckFigures* figures, QString* error)
{
    const BoundStatement statement = SummaryFiguresStatement(pathColumn, checkId, rowPath);
    const bool ok = conn.select(statement.text, statement.values, [&](QSqlQuery& q) {
        // The server's sums as their exact text where a double would round them.
        const Recordset::ExactNumerics exact(q);
        if (!q.next())
            return false;
        for (int f = 0; f < StockFigureCount; ++f) {
            figures->quantity[size_t(f)] = q.isNull(2 * f) ? QVariant() : exact.value(2 * f);
            figures->amount[size_t(f)] = q.isNull(2 * f + 1) ? QVariant() : exact.value(2 * f + 1);
        }
        return true;
    });
    if (!ok && error)
        *error = conn.lastError();
    return ok;
}

bool ComputeSummary(Connection& conn, const CodeTreeDimension& dimension, const QString& checkId,
                    const QString& path, bool withBelow, const std::function<void(const SummaryRow&)>& onRow,
                    SummaryTotals* totals, QString* error)
{
    totals->values.fill(Money());
    std::vector<SummaryNode> nodes;
    if (!ListSummaryNodes(conn, dimension.kind, path, withBelow, &nodes, error))
        return false;
    for (SummaryNode& node : nodes) {
        SummaryRow row;
        if (!ReadSummaryFigures(conn, dimension.pathColumn, checkId, node.path, &row.figures, error))
            return false;
        // Each node's sums hold everything below it: only the clicked node (or the
        // nodes right below the root) count, so nothing is counted twice.
        row.countsToTotals = node.path == path || node.parentId == Root;
        row.node = std::move(node);
        if (row.countsToTotals) {
            for (int f = 0; f < StockFigureCount; ++f) {
                totals->values[size_t(2 * f)] += Money::fromValue(row.figures.quantity[size_t(f)]);
                totals->values[size_t(2 * f + 1)] += Money::fromValue(row.figures.amount[size_t(f)]);
            }
        }
        if (onRow)
            onRow(row);
    }
    return true;
}

BoundStatement DetailStatement(const QString& pathColumn, const QString& checkId, const QString& fullPath,
                               const QString& status)
{
    BoundStatement statement(QStringLiteral("SELECT fBarcode, fModSpec, fStyleName, fDepartName, "
                                            "fStoreSiteName_Theory, fStoreSiteName_Actual, fMoney, fNumber "
                                            "FROM v_Grid_StockCheckDet WHERE fCheckId = ? AND fStatus = ? AND "),
                             {checkId, status});
    return statement.append(CodeTreeFilter::SubtreeFragment(pathColumn, fullPath));
}

} // namespace temvora
