// Filling the asset list from the definition "RS05000010" on a register of 100,000
// assets, on SQLite and (when TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - the whole fill: loading the definition, building the statement, running it,
//     loading the rows into the grid and laying the columns out (with and without
//     the totals row);
//   - the raw query of the same statement, every value of every row read from a
//     forward-only QSqlQuery;
// each warm (in a loop) and as the first of a fresh process ("_Fresh": this
// program run again for one fill; counters peak_MB, text_MB, peak_per_text).
// Target: the fill with the totals row within 1.5 times the raw query on the same
// engine, warm and fresh.
#include "BenchDb.h"

#include "grid/SpreadGrid.h"
#include "reportdef/ReportSql.h"
#include "reportdef/RptSetGrid.h"

#include <QApplication>
#include <QElapsedTimer>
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

bool freshJob(const QString& job, const ConnectionPtr& conn, test::FreshRun* result)
{
    if (job == QLatin1String("raw")) {
        RptSetPtr definition = LoadReportSet(kKey, nullptr, conn);
        if (!definition)
            return false;
        return test::FreshRawQuery(*conn, ReportSqlBuilder::BuildStatement(*definition, QString(), {}, conn->dialect()),
                                   result);
    }
    if (job != QLatin1String("fill_totals"))
        return false;
    ReportFillOptions options;
    options.connection = conn;
    options.showErrors = false;
    options.totals = true;
    SpreadGrid grid;
    QElapsedTimer timer;
    timer.start();
    const ReportFillResult r = FillGridFromReportSet(grid, kKey, QString(), options);
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    result->peakBytes = test::PeakMemoryGrowth();
    if (!r.ok || grid.maxRows() < kAssets) {
        result->error = r.error;
        return false;
    }
    for (int row = 1; row <= grid.maxRows(); ++row)
        for (int c = 1; c <= grid.maxCols(); ++c)
            result->textBytes += double(grid.getText(c, row).toUtf8().size());
    return true;
}

void freshProcess(benchmark::State& state, Engine engine, const char* job)
{
    test::RunFreshIterations(state, QString::fromLatin1(job), connectionFor(state, engine));
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int exitCode = 0;
    if (test::RunFreshProcessJob(argc, argv, freshJob, &exitCode))
        return exitCode;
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
        benchmark::RegisterBenchmark(("FillGrid_RS05000010_100k_Totals_Fresh" + suffix).c_str(), freshProcess, engine,
                                     "fill_totals")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("RawQuery_RS05000010_100k_Fresh" + suffix).c_str(), freshProcess, engine, "raw")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    test::ReleaseBenchmarkDatabases(); // while the application still runs
    return 0;
}
