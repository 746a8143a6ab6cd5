// The printed transfer bill at scale, on SQLite and (when a server is named)
// PostgreSQL, over the 100,000-asset benchmark register: a bill of 1,000 lines
// laid out and paginated as the preview does, against reading the same rows raw;
// and the bill printed to a PDF file.
#include "BenchDb.h"

#include "bills/BillSheets.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;
constexpr int kLines = 1000;
const QString kBill = QStringLiteral("PRINTBENCH");
QTemporaryDir* benchHome = nullptr;

// The register with the 1,000-line transfer bill; nullptr (skipped) on failure.
ConnectionPtr billRegister(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return nullptr;
    MainConnection = conn;
    if (conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fFID = ?"), {kBill}).toInt() == kLines)
        return conn;
    QString depart = conn->scalar(QStringLiteral("SELECT MIN(fDepartID) FROM tDepartment")).toString();
    bool ok = conn->begin();
    if (ok && depart.isEmpty()) {
        depart = QStringLiteral("BENCHD");
        ok = conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                        {depart, QStringLiteral("基准部门")});
    }
    ok = ok && conn->exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate) VALUES (?, ?, ?)"),
                          {kBill, depart, QStringLiteral("2026-12-17")});
    const Recordset ids = conn->query(QStringLiteral("SELECT fAssetId, fDepartId, fStoreSiteId FROM tAssetsStock "
                                                     "ORDER BY fAssetId")
                                      + conn->dialect().limit(kLines));
    for (int r = 0; ok && r < ids.recordCount(); ++r)
        ok = conn->exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                       "fOldSiteId, fMoveDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {kBill, ids.valueAt(r, 0), depart, ids.valueAt(r, 1), ids.valueAt(r, 2), ids.valueAt(r, 2),
                         QStringLiteral("2026-12-17")});
    if (!ok || ids.recordCount() != kLines || !conn->commit()) {
        state.SkipWithError(("cannot write the bill: " + conn->lastError()).toStdString().c_str());
        conn->rollback();
        return nullptr;
    }
    return conn;
}

void buildAndPaginate(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    int pages = 0;
    for (auto _ : state) {
        SpreadModel sheet;
        const BillLayout layout = BuildMoveBillSheet(sheet, *conn, kBill, QStringLiteral("资产转移单"), QStringLiteral("单位"));
        SpreadPageRenderer renderer(sheet, SpreadPageRenderer::a4Page(sheet.printSetup().orientation));
        pages = renderer.pageCount();
        if (layout.records != kLines || !layout.error.isEmpty()) {
            state.SkipWithError("the bill did not lay out whole");
            return;
        }
    }
    state.counters["pages"] = pages;
}

void rawRows(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    for (auto _ : state)
        if (!test::ReadRawQuery(state, *conn, MoveBillRowsSql(), {kBill}, kLines))
            return;
}

void printPdf(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    SpreadModel sheet;
    BuildMoveBillSheet(sheet, *conn, kBill, QStringLiteral("资产转移单"), QStringLiteral("单位"));
    const QString path = benchHome->path() + QStringLiteral("/bill.pdf");
    for (auto _ : state) {
        QString error;
        if (!SpreadPageRenderer::printToPdf(sheet, path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    benchHome = &home;
    SetProgramFolder(home.path());
    SetMessageHandler([](const MessageRequest&) { return MsgResult::Ok; });
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("TransferBill_1000_build_paginate" + suffix).c_str(), buildAndPaginate, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TransferBill_1000_raw_rows" + suffix).c_str(), rawRows, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TransferBill_1000_print_pdf" + suffix).c_str(), printPdf, engine)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
