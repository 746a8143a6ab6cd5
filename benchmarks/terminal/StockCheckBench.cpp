// The stock check at scale:
//   - CompareStockCheck of n plan rows with n scans (n = 100,000 and 200,000): a
//     tenth of the rows missing, a tenth found at another site, a tenth of the
//     scans not in the check, so every path of the comparison is taken;
//   - WriteStockCheckAssets for a check of all 100,000 assets of the register
//     (read from v_HT470In, laid out in GBK, written through QSaveFile).
#include "BenchDb.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "terminal/StockCheckCompare.h"
#include "terminal/StockCheckFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace temvora;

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
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<StockCheckRow> rows = plan;
        state.ResumeTiming();
        const StockCheckComparison cmp = CompareStockCheck(rows, scans, sites);
        ProposeStockCheckDisposal(rows);
        benchmark::DoNotOptimize(cmp.unmatched.size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * 2);
}

void writeAssets(benchmark::State& state, Engine engine)
{
    constexpr int kAssets = 100000;
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return;
    MainConnection = conn;
    const QString check = QStringLiteral("BENCHCHECK");
    if (conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ?"), {check}).toInt() == 0
        && !conn->exec(QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, "
                                      "fStoreId_Actual) SELECT fAssetId, ?, fAssetId, fStoreSiteId, '' FROM tAssetsStock"),
                       {check})) {
        state.SkipWithError(conn->lastError().toStdString().c_str());
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        int lines = 0;
        QString error;
        if (!WriteStockCheckAssets(*conn, check, folder.path(), &lines, &error) || lines < kAssets) {
            state.SkipWithError(error.isEmpty() ? "too few lines" : error.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path());
    benchmark::RegisterBenchmark("CompareStockCheck_rows_and_scans", compare)
        ->Arg(100000)
        ->Arg(200000)
        ->Unit(benchmark::kMillisecond);
    for (const auto& [engine, name] : test::BenchmarkEngines())
        benchmark::RegisterBenchmark((std::string("WriteAssetsTxt_100k/") + name).c_str(), writeAssets, engine)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
