// Filling the asset list from the definition "RS05000010" on a register of 100,000
// assets, on SQLite and (when TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - the whole fill: loading the definition, building the statement, running it,
//     loading the rows into the grid and laying the columns out (with and without
//     the totals row);
//   - the raw query of the same statement, every value of every row read from a
//     forward-only QSqlQuery.
// Target: the fill within 2 times the raw query on the same engine.
#include "BenchDb.h"

#include "grid/SpreadGrid.h"
#include "reportdef/ReportSql.h"
#include "reportdef/RptSetGrid.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;
const QString kKey = QStringLiteral("RS05000010");

ConnectionPtr connectionFor(benchmark::State& state, Engine engine)
{
    return test::BenchmarkDatabase(state, engine, kAssets);
}

void fillFromDefinition(benchmark::State& state, Engine engine, bool totals)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    ReportFillOptions options;
    options.connection = conn;
    options.showErrors = false;
    options.totals = totals;
    SpreadGrid grid;
    for (auto _ : state) {
        const ReportFillResult r = FillGridFromReportSet(grid, kKey, QString(), options);
        if (!r.ok || grid.maxRows() < kAssets) {
            state.SkipWithError(("the fill failed: " + r.error.toStdString()).c_str());
            return;
        }
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void rawQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    RptSetPtr definition = LoadReportSet(kKey, nullptr, conn);
    if (!definition) {
        state.SkipWithError("the definition does not load");
        return;
    }
    const QString sql = ReportSqlBuilder::BuildStatement(*definition, QString(), {}, conn->dialect());
    for (auto _ : state) {
        if (!test::ReadRawQuery(state, *conn, sql, kAssets))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("FillGrid_RS05000010_100k" + suffix).c_str(), fillFromDefinition, engine, false)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("FillGrid_RS05000010_100k_Totals" + suffix).c_str(), fillFromDefinition, engine,
                                     true)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("RawQuery_RS05000010_100k" + suffix).c_str(), rawQuery, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    test::ReleaseBenchmarkDatabases(); // while the application still runs
    return 0;
}
