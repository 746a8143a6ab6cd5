// The asset detail report and the will-quit list on a register of 100,000 assets,
// on SQLite and (when TEMVORA_TEST_PGHOST names a server) on PostgreSQL: the
// detail report for the category root over every year, the list over the next
// twelve months of end-of-depreciation, each with its grid filled, against
// reading the same statement raw. Target: each within 2 times its raw query.
#include "BenchDb.h"

#include "core/Globals.h"
#include "depreciation/AssetDetailQueries.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;

BoundStatement detailStatement(Connection& conn)
{
    return AssetDetailStatement(BuildAssetDetailWhere(
        conn.dialect(), {ReportDimension::Category, QStringLiteral("A"), QDate(1900, 1, 1), QDate(2999, 1, 1), {}}));
}

BoundStatement listWhere()
{
    const QDate now = QDate::currentDate();
    return WillQuitPanelWhere(BoundStatement(
        QStringLiteral("fEndDepreciationTime >= ? and fEndDepreciationTime <= ? and fUseStatus <> '3'"),
        {now.toString(QStringLiteral("yyyy-MM")), now.addMonths(11).toString(QStringLiteral("yyyy-MM"))}));
}

void detailReport(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return;
    const BoundStatement s = detailStatement(*conn);
    SpreadGrid grid;
    int rows = 0;
    for (auto _ : state) {
        grid.setMaxRows(0);
        Recordset rs = conn->query(s.text, s.values);
        if (!rs.isOpen()) {
            state.SkipWithError(rs.error().toStdString().c_str());
            return;
        }
        grid.bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
        rows = grid.maxRows();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void willQuitList(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return;
    MainConnection = conn;
    const BoundStatement where = listWhere();
    SpreadGrid grid;
    ReportFillOptions o;
    o.totals = true;
    o.showErrors = false;
    int rows = 0;
    for (auto _ : state) {
        const ReportFillResult r = FillGridFromReportSet(grid, QStringLiteral("RS05000041"), where, o);
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        rows = grid.maxRows();
        benchmark::DoNotOptimize(rows);
    }
    MainConnection.reset();
    state.counters["rows"] = rows;
}

void raw(benchmark::State& state, Engine engine, bool list)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return;
    BoundStatement s = detailStatement(*conn);
    if (list) {
        // The statement the list's fill runs, taken from one fill.
        MainConnection = conn;
        SpreadGrid grid;
        ReportFillOptions o;
        o.showErrors = false;
        s = FillGridFromReportSet(grid, QStringLiteral("RS05000041"), listWhere(), o).bound();
        MainConnection.reset();
    }
    const int count = conn->query(s.text, s.values).recordCount();
    for (auto _ : state)
        if (!test::ReadRawQuery(state, *conn, s.text, s.values, count))
            return;
    state.counters["rows"] = count;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("_100k/") + name;
        const auto add = [](const std::string& title, auto fn) {
            benchmark::RegisterBenchmark(title.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
        };
        const Engine e = engine;
        add("AssetDetail" + suffix, [e](benchmark::State& s) { detailReport(s, e); });
        add("AssetDetailRaw" + suffix, [e](benchmark::State& s) { raw(s, e, false); });
        add("WillQuitList" + suffix, [e](benchmark::State& s) { willQuitList(s, e); });
        add("WillQuitListRaw" + suffix, [e](benchmark::State& s) { raw(s, e, true); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    test::ReleaseBenchmarkDatabases(); // while the application still runs
    return 0;
}
