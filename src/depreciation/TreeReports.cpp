// The measures and cell rules of the four node reports.
#include "depreciation/TreeReports.h"

#include <array>

namespace temvora {

namespace {

// Three builders turn SQL sums into the text cells of a node tree. Each one empties the caller's
// table, has the engine list the nodes, reads one grouped measure per condition, and then lets
// fillReport walk the nodes, look up their figures and collect the totals row. A failing read
// returns false before a row is added, so a failed build leaves the table without rows. Date
// columns are compared with a first day and an exclusive next first day, posted months as
// "yyyy-mm" text.
const QString AssetsFrom = QStringLiteral("v_AssetsStock a");
// Both sources name the asset view a, so a condition on an asset's dates can be put on either of
// them. The inner join drops posted rows whose asset is not in the view.
const QString PostedFrom = QStringLiteral("tBalance b JOIN v_AssetsStock a ON a.fAssetId = b.fAssetId");

// The month "yyyy-mm" as its first day (invalid when it is no month).
QDate firstDayOfPeriod(const QString& period)
{
    // Only the first seven characters count: "2024-03" and "2024-03-15" both give 2024-03-01.
    return QDate::fromString(period.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

QString periodText(const QDate& d)
{
    // With four-digit years and two-digit months this text sorts in date order, which the range
    // comparison on b.fMonth in BuildAddDecReport relies on.
    return d.toString(QStringLiteral("yyyy-MM"));
}

// Empties the table and lists the nodes; false (with the error) when the tree
// cannot be read.
bool startReport(const NodeReportEngine& engine, const QString& idPath, bool withBelow, NodeReportTable* table,
                 std::vector<ReportNode>* nodes, QString* error)
{
    *table = NodeReportTable();
    // An empty path lists from node "A". The table was reset just before, so rows of an earlier
    // build never survive a failed one.
    return engine.listNodes(idPath.isEmpty() ? QStringLiteral("A") : idPath, withBelow, nodes, error);
}

// A row per node, its cells from cellsOf(node, cells, totals), which adds the
// figures of a node that counts to the totals; step after each row; then the
// totals row of N columns.
template <size_t N, typename CellsOf>
void fillReport(const std::vector<ReportNode>& nodes, NodeReportTable* table, const RowStep& step, CellsOf cellsOf)
{
    // N has to match the number of cells that cellsOf pushes for a node; the compiler does not
    // check it. All totals start at zero.
    std::array<Money, N> totals{};
    int done = 0;
    for (const ReportNode& node : nodes) {
        NodeReportTable::Row row{node, {}};
        cellsOf(node, row.cells, totals);
        table->rows.push_back(std::move(row));
        if (step)
            step(++done, int(nodes.size()));
    }
    // This runs without nodes too: the loop above is skipped and N zero totals are written.
    for (Money t : totals)
        table->totals.push_back(TotalCellText(t));
}

Money orZero(const std::optional<Money>& v)
{
    // For sums only. Callers that must show a missing figure differently from a zero pass the
    // optional itself to PlainNumberText.
    return v.value_or(Money());
}

} // namespace

// Reads four one-figure measures, two from posted rows and two from the assets' own monthly
// depreciation, and puts them side by side for each node.
bool BuildDepreciationTable(const NodeReportEngine& engine, const QString& period, const QString& idPath,
                            bool withBelow, NodeReportTable* table, QString* error, const RowStep& step)
{
    std::vector<ReportNode> nodes;
    if (!startReport(engine, idPath, withBelow, table, &nodes, error))
        return false;
    // An empty node list is a success without a totals row, so it returns before any measure is
    // read.
    table->hasTotals = !nodes.empty();
    if (nodes.empty())
        return true;
    const QDate first = firstDayOfPeriod(period);
    // For period "2024-01" prev runs from 2023-12-01 up to, but not including, 2024-01-01. Going
    // through addMonths carries the step over the year's end.
    const MonthBounds prev = BoundsOfMonth(first.addMonths(-1).year(), first.addMonths(-1).month());
    const Dialect& d = engine.connection().dialect();
    // The alias decides which column is summed: b takes what was posted for a month, a the monthly
    // amount kept with the asset.
    const QString sum = QStringLiteral("SUM(%1.fMonthDepreciation)");
    std::array<GroupedMeasure, 4> m;
    // The && chain stops at the first measure that fails, so error keeps the message of that one.
    const bool ok =
        engine.readMeasure(sum.arg(QStringLiteral("b")), 1, PostedFrom, BoundStatement(QStringLiteral("b.fMonth = ?"), {periodText(prev.first)}),
                           &m[0], error)
        && engine.readMeasure(sum.arg(QStringLiteral("a")), 1, AssetsFrom,
                              BoundStatement(QStringLiteral("a.fAccountDate >= ? AND a.fAccountDate < ?"),
                                             {d.dateParam(prev.first), d.dateParam(prev.next)}),
                              &m[1], error)
        && engine.readMeasure(sum.arg(QStringLiteral("a")), 1, AssetsFrom,
                              BoundStatement(QStringLiteral("a.fQuitDate >= ? AND a.fQuitDate < ?"),
                                             {d.dateParam(prev.first), d.dateParam(prev.next)}),
                              &m[2], error)
        && engine.readMeasure(sum.arg(QStringLiteral("b")), 1, PostedFrom, BoundStatement(QStringLiteral("b.fMonth = ?"), {periodText(first)}),
                              &m[3], error);
    if (!ok)
        return false;
    fillReport<4>(nodes, table, step, [&](const ReportNode& node, std::vector<QString>& cells, auto& totals) {
        for (size_t c = 0; c < m.size(); ++c) {
            const std::optional<Money> v = engine.figuresOf(m[c], node)[0];
            // The cell gets the optional and the total gets zero for a missing figure. Nodes that
            // do not count to the totals still show their own figures.
            cells.push_back(PlainNumberText(v));
            if (node.countsToTotals)
                totals[c] += orZero(v);
        }
    });
    return true;
}

// Four conditions over the same two sums give eight columns: a pair of quantity and value for each
// condition, in the order of the array.
bool BuildMovementReport(const NodeReportEngine& engine, const QDate& startMonth, const QDate& endMonth,
                         const QString& idPath, bool withBelow, NodeReportTable* table, QString* error,
                         const RowStep& step)
{
    std::vector<ReportNode> nodes;
    if (!startReport(engine, idPath, withBelow, table, &nodes, error))
        return false;
    const Dialect& d = engine.connection().dialect();
    const QDate s = BoundsOfMonth(startMonth.year(), startMonth.month()).first;
    // For an end month of March 2024 this is 2024-04-01, so a date with a time of day on March 31
    // still falls inside.
    const QDate afterE = BoundsOfMonth(endMonth.year(), endMonth.month()).next; // "<= E" as "< E + 1 day"
    const QVariant S = d.dateParam(s);
    const QVariant E1 = d.dateParam(afterE);
    const QString sums = QStringLiteral("SUM(a.fNumber), SUM(a.fMoney)");
    // In SQL a NULL type does not satisfy <> either, so such a row would be left out along with
    // type '3'.
    const QString kind = QStringLiteral("a.fAssetType <> '3' AND ");
    // The values in braces fill the question marks from left to right. For January to March 2024
    // an asset booked on 2023-11-10 and quit on 2024-02-15 is in the opening and disposal sums but
    // not in the closing one. One booked and quit within the range is in additions and disposals
    // only.
    const BoundStatement conditions[] = {
        {kind + QStringLiteral("a.fAccountDate < ? AND (a.fQuitDate IS NULL OR a.fQuitDate >= ?)"), {S, S}},
        {kind + QStringLiteral("a.fAccountDate >= ? AND a.fAccountDate < ?"), {S, E1}},
        {kind + QStringLiteral("a.fQuitDate >= ? AND a.fQuitDate < ?"), {S, E1}},
        {kind + QStringLiteral("a.fAccountDate < ? AND (a.fQuitDate IS NULL OR a.fQuitDate >= ?)"), {E1, E1}},
    };
    std::array<GroupedMeasure, 4> m;
    for (size_t i = 0; i < m.size(); ++i)
        if (!engine.readMeasure(sums, 2, AssetsFrom, conditions[i], &m[i], error))
            return false;
    fillReport<8>(nodes, table, step, [&](const ReportNode& node, std::vector<QString>& cells, auto& totals) {
        for (size_t i = 0; i < m.size(); ++i) {
            // Index 0 is the quantity and index 1 the value, as ordered in sums. The value of
            // disposals (i = 2, k = 1) therefore goes to totals[5], which is column 7.
            const auto f = engine.figuresOf(m[i], node);
            for (size_t k = 0; k < 2; ++k) {
                cells.push_back(PlainNumberText(f[k]));
                if (node.countsToTotals)
                    totals[2 * i + k] += orZero(f[k]);
            }
        }
    });
    return true;
}

// Reads original values and accumulated depreciation, then derives the closing depreciation and
// all net values by arithmetic instead of by further queries.
bool BuildAddDecReport(const NodeReportEngine& engine, const QDate& reportMonth, const QString& idPath,
                       bool withBelow, NodeReportTable* table, QString* error, const RowStep& step)
{
    std::vector<ReportNode> nodes;
    if (!startReport(engine, idPath, withBelow, table, &nodes, error))
        return false;
    const Dialect& d = engine.connection().dialect();
    // For a report month of May 2024 the range is 2024-01-01 up to, but not including, 2024-06-01,
    // and the posted months are "2024-01" to "2024-05".
    const QDate yearStart(reportMonth.year(), 1, 1);
    const MonthBounds month = BoundsOfMonth(reportMonth.year(), reportMonth.month());
    const QVariant Y = d.dateParam(yearStart);
    const QVariant E1 = d.dateParam(month.next);
    const QString firstMonth = periodText(yearStart);
    const QString lastMonth = periodText(month.first);
    const QString heldAtStart = QStringLiteral("a.fAccountDate < ? AND (a.fQuitDate IS NULL OR a.fQuitDate >= ?)");
    const QString money = QStringLiteral("SUM(a.fMoney)");
    // Whole cents summed, then read back as the amount they make (exact on the
    // server; on the file database within what its doubles keep).
    const QString accumulated =
        QStringLiteral("SUM(%1) / 100.0").arg(CentsExpression(QStringLiteral("a.fTotalDepreciation")));
    const QString booked = QStringLiteral("SUM(%1) / 100.0").arg(CentsExpression(QStringLiteral("b.fMonthDepreciation")));

    // Q1 with Q5, Q2, Q3 with Q8, Q4, Q6 (the assets of Q1 only), Q7; cents where rounded.
    GroupedMeasure q15, q2, q38, q4, q6, q7;
    // Values must follow the order of the question marks, so q6 takes the month before the two
    // dates of heldAtStart. Unlike q7, q6 has no last month: postings after the report month are
    // taken off the opening figure as well.
    const bool ok =
        engine.readMeasure(money + QStringLiteral(", ") + accumulated, 2, AssetsFrom, BoundStatement(heldAtStart, {Y, Y}),
                           &q15, error)
        && engine.readMeasure(money, 1, AssetsFrom,
                              BoundStatement(QStringLiteral("a.fAccountDate >= ? AND a.fAccountDate < ?"), {Y, E1}), &q2,
                              error)
        && engine.readMeasure(money + QStringLiteral(", ") + accumulated, 2, AssetsFrom,
                              BoundStatement(QStringLiteral("a.fQuitDate >= ? AND a.fQuitDate < ?"), {Y, E1}), &q38, error)
        && engine.readMeasure(money, 1, AssetsFrom,
                              BoundStatement(QStringLiteral("a.fAccountDate < ? AND (a.fQuitDate IS NULL OR a.fQuitDate >= ?)"),
                                             {E1, E1}),
                              &q4, error)
        && engine.readMeasure(booked, 1, PostedFrom,
                              BoundStatement(QStringLiteral("b.fMonth >= ? AND ") + heldAtStart, {firstMonth, Y, Y}), &q6,
                              error)
        && engine.readMeasure(booked, 1, PostedFrom,
                              BoundStatement(QStringLiteral("b.fMonth >= ? AND b.fMonth <= ?"), {firstMonth, lastMonth}),
                              &q7, error);
    if (!ok)
        return false;

    // Columns 2..14.
    fillReport<13>(nodes, table, step, [&](const ReportNode& node, std::vector<QString>& cells, auto& totals) {
        const auto f15 = engine.figuresOf(q15, node);
        const auto f38 = engine.figuresOf(q38, node);
        // Index c is column c + 2. Index 1 is never assigned, because column 3 carries no figure.
        std::array<Money, 13> v{};
        v[0] = orZero(f15[0]);
        v[2] = orZero(engine.figuresOf(q2, node)[0]);
        v[3] = orZero(f38[0]);
        v[4] = orZero(engine.figuresOf(q4, node)[0]);
        // The depreciation columns in whole cents, so every difference is exact.
        const Money opening = orZero(f15[1]) - orZero(engine.figuresOf(q6, node)[0]);
        const Money added = orZero(engine.figuresOf(q7, node)[0]);
        const Money removed = orZero(f38[1]);
        v[5] = opening;
        v[6] = added;
        v[7] = removed;
        // With an opening of 500.00, 60.00 added and 100.00 removed, the closing depreciation is
        // 460.00.
        v[8] = opening + added - removed;
        // The net values follow the same order as the original values: opening, added, removed,
        // closing. An opening value of 2000.00 with 500.00 depreciation gives 1500.00.
        v[9] = v[0] - v[5];
        v[10] = v[2] - v[6];
        v[11] = v[3] - v[7];
        v[12] = v[4] - v[8];
        for (size_t c = 0; c < v.size(); ++c) {
            // The empty text still has to be pushed, or every later figure would move one column
            // to the left.
            cells.push_back(c == 1 ? QString() : AmountCellText(v[c]));
            if (node.countsToTotals && c != 1)
                totals[c] += v[c];
        }
    });
    return true;
}

} // namespace temvora
