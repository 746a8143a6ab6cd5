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
#include "BenchRun.h"

#include "core/Database.h"

#include <QElapsedTimer>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

const QString kSelect = QStringLiteral(
    "SELECT fAssetId, fBarCode, fModSpec, fSpecMod, fMoney, fOrderDate, fAccountDate, fStyleName, fDepartName, "
    "fStoreSiteName, fKeeperName, fUseStatus, fStatusFlag, fFixYears, fMonthDepreciation, fTotalDepreciation, "
    "fAssetType_cn, fDepartIdPath, fWarrantyDate, fSupplierName FROM v_AssetsStock");

void readIntoRecordset(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return;
    for (auto _ : state) {
        const Recordset rs = conn->query(kSelect);
        if (rs.recordCount() != kAssets) {
            Fail(state, rs.error());
            return;
        }
        benchmark::DoNotOptimize(rs.recordCount());
        state.counters["store_MB"] = double(rs.storeBytes()) / 1e6;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

// The jobs of the fresh process.
bool freshJob(const QString& job, const ConnectionPtr& conn, FreshRun* result)
{
    if (job == QLatin1String("raw"))
        return FreshRawQuery(*conn, kSelect, result);
    if (job != QLatin1String("recordset"))
        return false;
    QElapsedTimer timer;
    timer.start();
    const Recordset rs = conn->query(kSelect);
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    result->peakBytes = PeakMemoryGrowth();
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
    RunFreshIterations(state, QString::fromLatin1(job), Database(state, engine, kAssets));
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void iterateRawQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return;
    for (auto _ : state) {
        if (!ReadRawQuery(state, *conn, kSelect, kAssets))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void lookupFields(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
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

void temvora::bench::RegisterBenchmarks()
{
    SetFreshJob(freshJob);
    const Cases raw = OnEachEngine("RawQuery_v_AssetsStock_100k_x20", iterateRawQuery).MinTime(3);
    OnEachEngine("Recordset_v_AssetsStock_100k_x20", readIntoRecordset).MinTime(3).Within(raw, 1.3);
    const Cases rawFresh = OnEachEngine("RawQuery_v_AssetsStock_100k_x20_Fresh",
                                        [](benchmark::State& s, Engine e) { freshProcess(s, e, "raw"); })
                               .UseManualTime()
                               .Iterations(5);
    OnEachEngine("Recordset_v_AssetsStock_100k_x20_Fresh", [](benchmark::State& s, Engine e) { freshProcess(s, e, "recordset"); })
        .UseManualTime()
        .Iterations(5)
        .Within(rawFresh, 1.3)
        .CounterWithin("peak_MB", "text_MB", 2);
    OnEachEngine("LookupField_x10000", lookupFields).MinTime(3);
}
