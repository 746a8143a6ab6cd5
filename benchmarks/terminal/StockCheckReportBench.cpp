// The stock-check summary of a check over the 100,000 assets of the large register,
// clicked at the root with "统计子科目" ticked (every category, department or site
// node listed), on SQLite and (when TEMVORA_TEST_PGHOST names a server) on
// PostgreSQL:
//   - the summary: listing the nodes from the tree's table and reading each node's
//     eight sums in one aggregate query, with the totals;
//   - the raw aggregate queries: the same statements, one per node, run on a bare
//     QSqlQuery with every value read.
// Target: the summary within 2 times the raw queries on the same engine.
#include "BenchRun.h"

#include "terminal/StockCheckReport.h"

#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
const QString kCheck = QStringLiteral("BENCHCHECK");

// One check over every asset of the register: a tenth missing, a tenth surplus, a
// tenth not counted, the rest counted, each at its current site.
bool writeCheck(Connection& conn)
{
    Transaction tx(conn);
    const bool ok =
        conn.exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName) VALUES (?, ?, ?)"),
                  {kCheck, QStringLiteral("基准"), QStringLiteral("全部资产")})
        && conn.exec(QStringLiteral(
               "INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, fStoreId_Actual, fStatus) "
               "SELECT 'B' || fAssetId, ?, fAssetId, fStoreSiteId, fStoreSiteId, "
               "CASE substr(fAssetId, length(fAssetId), 1) WHEN '1' THEN '1' WHEN '2' THEN '2' WHEN '3' THEN NULL "
               "ELSE '0' END FROM tAssetsStock"),
                     {kCheck})
        && tx.commit();
    if (ok)
        conn.execRaw(conn.isSqlite() ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE tStockCheckDet"));
    return ok;
}

ConnectionPtr checkDatabase(benchmark::State& state, Engine engine)
{
    return Database(state, engine, kAssets, "the check", writeCheck);
}

const CodeTreeDimension& dimensionOf(int n)
{
    static const std::vector<CodeTreeDimension> dims = CodeTreeFilter::StockCheckDimensions();
    return dims[size_t(n - 1)];
}

void summary(benchmark::State& state, Engine engine, int dimension)
{
    ConnectionPtr conn = checkDatabase(state, engine);
    if (!conn)
        return;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        SummaryTotals totals;
        QString error;
        if (!ComputeSummary(*conn, dimensionOf(dimension), kCheck, QStringLiteral("A"), true,
                            [&rows](const SummaryRow&) { ++rows; }, &totals, &error)) {
            Fail(state, QStringLiteral("the summary failed: ") + error);
            return;
        }
        benchmark::DoNotOptimize(totals.values[0]);
    }
    state.counters["nodes"] = rows;
}

void rawAggregates(benchmark::State& state, Engine engine, int dimension)
{
    ConnectionPtr conn = checkDatabase(state, engine);
    if (!conn)
        return;
    std::vector<SummaryNode> nodes;
    QString error;
    if (!ListSummaryNodes(*conn, dimensionOf(dimension).kind, QStringLiteral("A"), true, &nodes, &error)) {
        Fail(state, error);
        return;
    }
    std::vector<BoundStatement> statements;
    for (const SummaryNode& node : nodes)
        statements.push_back(SummaryFiguresStatement(dimensionOf(dimension).pathColumn, kCheck, node.path));
    for (auto _ : state) {
        double sum = 0;
        for (const BoundStatement& st : statements) {
            QSqlQuery q(conn->database());
            q.setForwardOnly(true);
            if (!q.prepare(st.text)) {
                state.SkipWithError("prepare failed");
                return;
            }
            for (const QVariant& v : st.values)
                q.addBindValue(v);
            if (!q.exec() || !q.next()) {
                state.SkipWithError("exec failed");
                return;
            }
            for (int c = 0; c < 8; ++c)
                sum += q.value(c).toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nodes"] = double(nodes.size());
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const std::pair<int, const char*> dims[] = {{1, "Category"}, {2, "Department"}, {3, "Site"}};
    for (const auto& [n, dim] : dims) {
        const int d = n;
        const Cases raw = OnEachEngine(std::string("StockCheckRawAggregates_Root/") + dim,
                                       [d](benchmark::State& s, Engine e) { rawAggregates(s, e, d); });
        OnEachEngine(std::string("StockCheckSummary_Root/") + dim, [d](benchmark::State& s, Engine e) { summary(s, e, d); })
            .Within(raw, 2);
    }
}
