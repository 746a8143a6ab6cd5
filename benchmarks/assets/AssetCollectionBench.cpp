// The asset collection on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - PowerLoadMe of one asset with 10 attached assets (every name looked up);
//   - SaveMe of 1,000 new records in one transaction (ids drawn, calendar
//     computed), rolled back after each pass so the register keeps its size.
#include "BenchRun.h"

#include "core/Globals.h"
#include "register/AssetCollection.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
const QString kMain = QStringLiteral("BENCHMAIN1");

// One main asset with ten attached assets, in the categories and codes of the
// register's first asset so that every name is found.
bool addMainWithParts(Connection& conn)
{
    const QString source = conn.scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock")).toString();
    for (int i = 0; i <= 10; ++i) {
        const QString id = i == 0 ? kMain : QStringLiteral("BENCHPART%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!conn.exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fKeeperId, fStoreSiteId, "
                                      "fDepartId, fPurchaseId, fManufId, fSupplierId, fModSpec, fMoney, fFixYears, "
                                      "fParentAssetID, fAssetType) SELECT ?, ?, fStyleId, fKeeperId, fStoreSiteId, "
                                      "fDepartId, fPurchaseId, fManufId, fSupplierId, fModSpec, fMoney, fFixYears, ?, ? "
                                      "FROM tAssetsStock WHERE fAssetId = ?"),
                       {id, QStringLiteral("BB") + id, i == 0 ? QString() : kMain,
                        i == 0 ? QStringLiteral("1") : QStringLiteral("2"), source}))
            return false;
    }
    return true;
}

ConnectionPtr prepare(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, kAssets, "a main asset with ten parts", addMainWithParts);
}

void powerLoad(benchmark::State& state, Engine engine)
{
    if (!prepare(state, engine))
        return;
    for (auto _ : state) {
        cls_Bus_AssetsStock assets;
        if (!assets.PowerLoadMe(kMain) || assets.Count() != 11) {
            state.SkipWithError("the asset did not load with its ten attached assets");
            return;
        }
        benchmark::DoNotOptimize(assets.Item(11)->dfKeeperName.size());
    }
}

void saveBatch(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    if (!conn)
        return;
    constexpr int kRecords = 1000;
    for (auto _ : state) {
        if (!conn->begin()) {
            Fail(state, *conn);
            return;
        }
        cls_Bus_AssetsStock assets;
        for (int i = 0; i < kRecords; ++i) {
            AssetRecordPtr r = NewAssetRecord();
            r->dfBarcode = QStringLiteral("NEW%1").arg(i);
            r->dfModSpec = QStringLiteral("显示器");
            r->dfMoney = Money::fromCents((1500 + i) * 100);
            r->dfFixYears = 5;
            r->dfAccountDate = QStringLiteral("2024-05-06");
            r->dfUseStatus = QStringLiteral("1");
            r->dfAssetType = QStringLiteral("1");
            QString error;
            if (!assets.SaveMe(r, &error)) {
                conn->rollback();
                Fail(state, error);
                return;
            }
        }
        conn->rollback();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    OnEachEngine("PowerLoadMe_1_plus_10_of_100k", powerLoad);
    OnEachEngine("SaveMe_1000_new_one_transaction", saveBatch).MinTime(2);
}
