// The stock check at scale:
//   - CompareStockCheck of n plan rows with n scans (n = 100,000 and 1,000,000): a
//     tenth of the rows missing, a tenth found at another site, a tenth of the
//     scans not in the check, so every path of the comparison is taken;
//   - WriteStockCheckAssets for a check of all 100,000 assets of the register
//     (read from v_HT470In, laid out in GBK, written through QSaveFile).
#include "BenchRun.h"

#include "core/Globals.h"
#include "terminal/StockCheckCompare.h"
#include "terminal/StockCheckFiles.h"

#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

void compare(benchmark::State& state)
{
    const int n = int(state.range(0));
    StockSiteIndex sites;
    for (int s = 0; s < 100; ++s) {
        const QString no = QStringLiteral("N%1").arg(s);
        sites.insert(no, {QStringLiteral("S%1").arg(s), no, QStringLiteral("库房%1").arg(s)});
    }
    std::vector<StockCheckRow> plan(static_cast<size_t>(n));
    std::vector<StockScan> scans;
    scans.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        StockCheckRow& r = plan[size_t(i)];
        r.subCheckId = QString::number(i);
        r.barcode = QStringLiteral("BC%1").arg(i, 9, 10, QLatin1Char('0'));
        r.storeIdTheory = QStringLiteral("S%1").arg(i % 100);
        r.storeSiteNoTheory = QStringLiteral("N%1").arg(i % 100);
        if (i % 10 == 0)
            continue; // missing
        const QString site = i % 10 == 1 ? QStringLiteral("N%1").arg((i + 1) % 100) : r.storeSiteNoTheory;
        scans.push_back({i + 1, r.barcode, site, QString()});
    }
    for (int i = int(scans.size()); i < n; ++i)
        scans.push_back({i + 1, QStringLiteral("XX%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("N1"), QString()});
    std::vector<StockCheckRow> rows;
    for (auto _ : state) {
        state.PauseTiming(); // the fresh copy of the plan (and freeing the last one) is not the comparison
        rows = plan;
        state.ResumeTiming();
        const StockCheckComparison cmp = CompareStockCheck(rows, scans, sites);
        ProposeStockCheckDisposal(rows);
        benchmark::DoNotOptimize(cmp.unmatched.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * 2);
}

constexpr int kAssets = 100000;
const QString kCheck = QStringLiteral("BENCHCHECK");

// A check of every asset of the register.
bool checkEveryAsset(Connection& conn)
{
    return conn.exec(QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, "
                                    "fStoreId_Actual) SELECT fAssetId, ?, fAssetId, fStoreSiteId, '' FROM tAssetsStock"),
                     {kCheck});
}

void writeAssets(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets, "a check of every asset", checkEveryAsset);
    if (!conn)
        return;
    const QString check = kCheck;
    QTemporaryDir folder;
    for (auto _ : state) {
        int lines = 0;
        QString error;
        if (!WriteStockCheckAssets(*conn, check, folder.path(), &lines, &error) || lines < kAssets) {
            Fail(state, error.isEmpty() ? QStringLiteral("too few lines") : error);
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

// Targets: 100,000 plan rows against 100,000 scans within a second, and ten times the
// input at most eleven times the time. The step is tenfold because a doubling from
// 100,000 rows mostly measures the rows leaving the processor's caches, not the
// comparison.
void temvora::bench::RegisterBenchmarks()
{
    Case("CompareStockCheck_rows_and_scans", compare).Arg(100000).Arg(1000000).Under(1, 100000).Growing(100000, 1000000, 11);
    OnEachEngine("WriteAssetsTxt_100k", writeAssets);
}
