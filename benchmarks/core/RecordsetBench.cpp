// The data layer on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - reading 100,000 rows x 20 columns of v_AssetsStock into a Recordset, against
//     iterating the same forward-only QSqlQuery with value(i) for every column,
//     warm (in a loop) and as the first read of a fresh process ("_Fresh": this
//     program run again for one read). Targets: the Recordset within 1.3 times the
//     raw query both ways; in the fresh process its peak memory at most twice the
//     text size of the data (counters peak_MB, text_MB, peak_per_text);
//   - 10,000 LookupField calls on a warm connection.
// The large database is built once per process and engine.
#include "BenchDb.h"

#include "core/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;

const QString kSelect = QStringLiteral(
    "SELECT fAssetId, fBarCode, fModSpec, fSpecMod, fMoney, fOrderDate, fAccountDate, fStyleName, fDepartName, "
    "fStoreSiteName, fKeeperName, fUseStatus, fStatusFlag, fFixYears, fMonthDepreciation, fTotalDepreciation, "
    "fAssetType_cn, fDepartIdPath, fWarrantyDate, fSupplierName FROM v_AssetsStock");

ConnectionPtr connectionFor(benchmark::State& state, Engine engine)
{
    return test::BenchmarkDatabase(state, engine, kAssets);
}

void readIntoRecordset(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const Recordset rs = conn->query(kSelect);
        if (rs.recordCount() != kAssets) {
            state.SkipWithError(rs.error().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(rs.recordCount());
        state.counters["store_MB"] = double(rs.storeBytes()) / 1e6;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

// The jobs of the fresh process.
bool freshJob(const QString& job, const ConnectionPtr& conn, test::FreshRun* result)
{
    if (job == QLatin1String("raw"))
        return test::FreshRawQuery(*conn, kSelect, result);
    if (job != QLatin1String("recordset"))
        return false;
    QElapsedTimer timer;
    timer.start();
    const Recordset rs = conn->query(kSelect);
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    result->peakBytes = test::PeakMemoryGrowth();
    if (rs.recordCount() != kAssets) {
        result->error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int c = 0; c < rs.fieldCount(); ++c)
            result->textBytes += double(rs.textAt(r, c).toUtf8().size());
    return true;
}

void freshProcess(benchmark::State& state, Engine engine, const char* job)
{
    test::RunFreshIterations(state, QString::fromLatin1(job), connectionFor(state, engine));
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void iterateRawQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        if (!test::ReadRawQuery(state, *conn, kSelect, kAssets))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void lookupFields(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    const Recordset keepers = conn->query(QStringLiteral("SELECT fKeepID FROM tKeeper ORDER BY fKeepID"));
    QStringList ids;
    for (int r = 0; r < keepers.recordCount(); ++r)
        ids << keepers.textAt(r, 0);
    if (ids.isEmpty()) {
        state.SkipWithError("no keepers");
        return;
    }
    constexpr int kLookups = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            const QString name = LookupField(QStringLiteral("tKeeper"), QStringLiteral("fKeepID"),
                                             QStringLiteral("fKeeperName"), ids[i % ids.size()], conn);
            benchmark::DoNotOptimize(name.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    if (test::RunFreshProcessJob(argc, argv, freshJob, &exitCode))
        return exitCode;
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("Recordset_v_AssetsStock_100k_x20" + suffix).c_str(), readIntoRecordset, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("RawQuery_v_AssetsStock_100k_x20" + suffix).c_str(), iterateRawQuery, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("Recordset_v_AssetsStock_100k_x20_Fresh" + suffix).c_str(), freshProcess, engine,
                                     "recordset")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("RawQuery_v_AssetsStock_100k_x20_Fresh" + suffix).c_str(), freshProcess, engine,
                                     "raw")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("LookupField_x10000" + suffix).c_str(), lookupFields, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    test::ReleaseBenchmarkDatabases(); // while the application still runs
    return 0;
}
