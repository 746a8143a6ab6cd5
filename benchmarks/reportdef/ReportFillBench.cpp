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
#include "BenchRun.h"

#include "grid/SpreadGrid.h"
#include "reportdef/ReportSql.h"
#include "reportdef/RptSetGrid.h"

#include <QElapsedTimer>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
const QString kKey = QStringLiteral("RS05000010");

void fillFromDefinition(benchmark::State& state, Engine engine, bool totals)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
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
            Fail(state, QStringLiteral("the fill failed: ") + r.error);
            return;
        }
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void rawQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return;
    RptSetPtr definition = LoadReportSet(kKey, nullptr, conn);
    if (!definition) {
        state.SkipWithError("the definition does not load");
        return;
    }
    const QString sql = ReportSqlBuilder::BuildStatement(*definition, QString(), {}, conn->dialect());
    for (auto _ : state) {
        if (!ReadRawQuery(state, *conn, sql, kAssets))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

bool freshJob(const QString& job, const ConnectionPtr& conn, FreshRun* result)
{
    if (job == QLatin1String("raw")) {
        RptSetPtr definition = LoadReportSet(kKey, nullptr, conn);
        if (!definition)
            return false;
        return FreshRawQuery(*conn, ReportSqlBuilder::BuildStatement(*definition, QString(), {}, conn->dialect()),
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
    result->peakBytes = PeakMemoryGrowth();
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
    RunFreshIterations(state, QString::fromLatin1(job), Database(state, engine, kAssets));
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    SetFreshJob(freshJob);
    const Cases raw = OnEachEngine("RawQuery_RS05000010_100k", rawQuery).MinTime(3);
    OnEachEngine("FillGrid_RS05000010_100k", [](benchmark::State& s, Engine e) { fillFromDefinition(s, e, false); })
        .MinTime(3);
    OnEachEngine("FillGrid_RS05000010_100k_Totals", [](benchmark::State& s, Engine e) { fillFromDefinition(s, e, true); })
        .MinTime(3)
        .Within(raw, 1.5);
    const Cases rawFresh =
        OnEachEngine("RawQuery_RS05000010_100k_Fresh", [](benchmark::State& s, Engine e) { freshProcess(s, e, "raw"); })
            .UseManualTime()
            .Iterations(5);
    OnEachEngine("FillGrid_RS05000010_100k_Totals_Fresh",
                 [](benchmark::State& s, Engine e) { freshProcess(s, e, "fill_totals"); })
        .UseManualTime()
        .Iterations(5)
        .Within(rawFresh, 1.5);
}
