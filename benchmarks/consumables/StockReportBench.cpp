// Stock report benchmarks, on SQLite and (when a server is configured)
// PostgreSQL, over 50 categories, 5,000 items of each model, 100,000 posted
// general-model bill lines (25,000 of each kind over a year) and 100,000 batches.
//   BM_AggregateRaw     one SELECT fENo, ... GROUP BY fENo over the four line tables (baseline)
//   BM_DetailRoot       the movement of every item (target: at most 2x the baseline)
//   BM_SummaryRoot      the movement of every category (target: at most 2x the baseline)
//   BM_DetailWindowRoot the detail window's root shown in its grid with the total
//                       row (target: at most 2x the baseline)
//   BM_BatchListRaw     the batch stock list's statement read raw (baseline)
//   BM_BatchListRoot    the batch stock list of every category (target: at most 2x)
//   BM_BatchQueryWindowRoot  the batch stock query window's root listed into its
//                       grid with the total row (target: at most 2x the raw read)
#include "BenchRun.h"
#include "consumables/reports/stock/StockMovement.h"
#include "basedata/CodeTreeView.h"
#include "consumables/reports/stock/StockQuery.h"
#include "consumables/reports/stock/StockQueryWindow.h"
#include "consumables/reports/stock/StockReportWindow.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"

#include <QDateEdit>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int ItemCount = 5000;
constexpr int LinesPerKind = 25000;
constexpr int BatchCount = 100000;

QString benchDay(int i) { return QDate(2026, 1, 1).addDays(i % 360).toString(QStringLiteral("yyyy-MM-dd")); }

bool fillStock(Connection& conn)
{
    Transaction tx(conn);
    // The register the fixture starts from carries a small catalogue of its own;
    // the stock measured is this one alone, so the rows listed are known.
    for (const char* table : {"tExpendableStyle", "tExpendable", "tExpendableOrder", "tExpendableRuku", "tExpendableRukuDet",
                              "tExpendableChuku", "tExpendableChukuDet", "tExpendableBaofei", "tExpendableBaofeiDet",
                              "tExpendablePandian", "tExpendablePandianDet", "tExpendableStockOrder"})
        if (!conn.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))))
            return false;
    const auto styles = [](int i) {
        return QVariantList{QStringLiteral("C%1").arg(i), QStringLiteral("%1").arg(i, 3, 10, QChar('0')),
                            QStringLiteral("分类%1").arg(i), QStringLiteral("A"), QStringLiteral("A.C%1").arg(i)};
    };
    if (!InsertRows(conn, "tExpendableStyle", {"fEStyleID", "fEStyleNo", "fEStyleName", "fParentID", "fParentIDPath"}, 50, styles))
        return false;
    const auto item = [](int i) {
        return QVariantList{QStringLiteral("I%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("物品%1").arg(i),
                            QStringLiteral("C%1").arg(i % 50), QStringLiteral("个")};
    };
    const QStringList itemCols{"fEID", "fENo", "fEName", "fEStyleID", "fEUnit"};
    if (!InsertRows(conn, "tExpendable", itemCols, ItemCount, item)
        || !InsertRows(conn, "tExpendableOrder", itemCols, ItemCount, item)
        || !conn.exec("UPDATE tExpendable SET fEQty = 1000, fEPrice = 2.35"))
        return false;
    const char* kinds[] = {"Ruku", "Chuku", "Baofei", "Pandian"};
    for (const char* k : kinds) {
        const QString kind = QString::fromLatin1(k);
        const bool count = kind == QLatin1String("Pandian");
        if (!InsertRows(conn, "tExpendable" + kind, {"fE" + kind + "ID", "fE" + kind + "Date", "fState"}, LinesPerKind / 100,
                        [&](int i) { return QVariantList{kind + QString::number(i), benchDay(i * 7), i % 20 ? "1" : "0"}; })
            || !InsertRows(conn, "tExpendable" + kind + "Det",
                           {"fE" + kind + "DetID", "fE" + kind + "ID", "fENo", "fEPrice", count ? "fEDifQty" : "fEQty"},
                           LinesPerKind, [&](int i) {
                               return QVariantList{kind + "D" + QString::number(i), kind + QString::number(i / 100),
                                                   QStringLiteral("N%1").arg(i % ItemCount), "1.25",
                                                   count ? (i % 2 ? "1.5" : "-2") : "3"};
                           }))
            return false;
    }
    if (!InsertRows(conn, "tExpendableStockOrder", {"fESID", "fENo", "fEPrice", "fEQty", "fEDate"}, BatchCount, [](int i) {
            return QVariantList{QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i % ItemCount), "1.10",
                                QString::number(1 + i % 7), benchDay(i)};
        }))
        return false;
    return tx.commit();
}

// A working database has its planner statistics; a freshly filled one gets them here.
bool fillAndAnalyse(Connection& conn)
{
    return fillStock(conn) && conn.execRaw(QStringLiteral("ANALYZE"));
}

ConnectionPtr benchReportDatabase(benchmark::State& state, Engine engine)
{
    return Database(state, engine, 12, "the stock", fillAndAnalyse);
}

const StockMovementQuery benchQuery{StockModel::General, QString(), QDate(2026, 4, 1), QDate(2026, 6, 30)};

void BM_AggregateRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchReportDatabase(state, engine);
    if (!conn)
        return;
    QStringList parts;
    for (const char* k : {"Ruku", "Chuku", "Baofei", "Pandian"}) {
        const QString kind = QString::fromLatin1(k);
        const QString qty = kind == QLatin1String("Pandian") ? QStringLiteral("a.fEDifQty") : QStringLiteral("a.fEQty");
        parts << QStringLiteral("SELECT a.fENo, %1 AS q, ROUND(a.fEPrice * %1, 2) AS m FROM tExpendable%2Det a "
                                "INNER JOIN tExpendable%2 b ON b.fE%2ID = a.fE%2ID WHERE b.fState = '1'")
                     .arg(qty, kind);
    }
    const QString sql = QStringLiteral("SELECT fENo, SUM(q), SUM(m) FROM (%1) t GROUP BY fENo").arg(parts.join(" UNION ALL "));
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, sql, ItemCount))
            return;
}

void BM_DetailRoot(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchReportDatabase(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const StockMovementResult r = ComputeExpendableStockDetail(*conn, benchQuery);
        if (!r.ok || r.rows.size() != size_t(ItemCount)) {
            Fail(state, r.ok ? QStringLiteral("the detail listed %1 rows").arg(r.rows.size()) : r.error);
            return;
        }
    }
}

void BM_SummaryRoot(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchReportDatabase(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const StockMovementResult r = ComputeExpendableStockSummary(*conn, benchQuery);
        if (!r.ok || r.rows.size() != 50u) {
            Fail(state, r.ok ? QStringLiteral("the summary listed %1 rows").arg(r.rows.size()) : r.error);
            return;
        }
    }
}

void BM_DetailWindowRoot(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, 12, "the stock", fillAndAnalyse);
    if (!conn)
        return;
    StockReportWindow window(StockReportLayout::Detail, StockModel::General);
    window.DTPStartDate->setDate(benchQuery.start);
    window.DTPEndDate->setDate(benchQuery.end);
    for (auto _ : state)
        window.NodeClick(window.TreeView1->rootNode());
    if (window.fpSpread1->maxRows() != ItemCount + 1)
        Fail(state, QStringLiteral("the window listed %1 rows").arg(window.fpSpread1->maxRows()));
    state.counters["rows"] = window.fpSpread1->maxRows();
}

void BM_BatchListRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchReportDatabase(state, engine);
    if (!conn)
        return;
    QVariantList params;
    const QString sql = StockQuerySql({StockModel::Batch, QString(), QString()}, &params);
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, sql, params, BatchCount))
            return;
}

void BM_BatchListRoot(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchReportDatabase(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const StockQueryResult r = ReadStockQuery(*conn, {StockModel::Batch, QString(), QString()});
        if (!r.ok || r.lines.size() != size_t(BatchCount)) {
            Fail(state, r.error);
            return;
        }
    }
}

void BM_BatchQueryWindowRoot(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, 12, "the stock", fillAndAnalyse);
    if (!conn)
        return;
    StockQueryWindow window(StockModel::Batch);
    for (auto _ : state)
        window.NodeClick(window.TreeView1->rootNode());
    if (window.fpSpread1->maxRows() != BatchCount + 1)
        Fail(state, QStringLiteral("the window listed %1 rows").arg(window.fpSpread1->maxRows()));
    state.counters["rows"] = window.fpSpread1->maxRows();
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases aggregate = OnEachEngine("BM_AggregateRaw", BM_AggregateRaw);
    OnEachEngine("BM_DetailRoot", BM_DetailRoot).Within(aggregate, 2);
    OnEachEngine("BM_SummaryRoot", BM_SummaryRoot).Within(aggregate, 2);
    OnEachEngine("BM_DetailWindowRoot", BM_DetailWindowRoot).Within(aggregate, 2);
    const Cases batchRaw = OnEachEngine("BM_BatchListRaw", BM_BatchListRaw);
    OnEachEngine("BM_BatchListRoot", BM_BatchListRoot).Within(batchRaw, 2);
    OnEachEngine("BM_BatchQueryWindowRoot", BM_BatchQueryWindowRoot).Within(batchRaw, 2);
}
