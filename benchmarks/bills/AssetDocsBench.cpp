// The asset documents at scale, on SQLite and (when a server is named)
// PostgreSQL, over the 100,000-asset benchmark register: the appropriation sheet
// of 1,000 assets laid out and paginated against reading its rows raw, and the
// device card built for each of 1,000 records against the raw reads of its three
// lookups.
#include "BenchDb.h"

#include "bills/AssetDocSheets.h"
#include "core/AppPaths.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;
constexpr int kRecords = 1000;

QString thousandAssetsSql(Connection& conn)
{
    return QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fAssetId") + conn.dialect().limit(kRecords);
}

ConnectionPtr docRegister(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (conn)
        MainConnection = conn;
    return conn;
}

void appropriationBuild(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = docRegister(state, engine);
    if (!conn)
        return;
    int pages = 0;
    for (auto _ : state) {
        SpreadModel sheet;
        const PrintBuild b = BuildAppropriationSheet(sheet, *conn, thousandAssetsSql(*conn), {}, QStringLiteral("单位"));
        SpreadPageRenderer renderer(sheet, SpreadPageRenderer::a4Page(sheet.printSetup().orientation));
        pages = renderer.pageCount();
        if (!b.error.isEmpty() || sheet.maxRows() != kRecords + 3) {
            state.SkipWithError("the sheet did not lay out whole");
            return;
        }
    }
    state.counters["pages"] = pages;
}

void appropriationRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = docRegister(state, engine);
    if (!conn)
        return;
    for (auto _ : state)
        if (!test::ReadRawQuery(state, *conn, thousandAssetsSql(*conn), kRecords))
            return;
}

void deviceCardPaged(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = docRegister(state, engine);
    if (!conn)
        return;
    Recordset records = conn->query(thousandAssetsSql(*conn));
    SpreadModel sheet;
    for (auto _ : state) {
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            const PrintBuild b = BuildDeviceCard(sheet, *conn, records);
            if (!b.error.isEmpty()) {
                state.SkipWithError(b.error.toStdString().c_str());
                return;
            }
        }
    }
    state.counters["records"] = records.recordCount();
}

// The card's three lookups per record, read raw from forward-only queries.
void deviceCardLookupsRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = docRegister(state, engine);
    if (!conn)
        return;
    Recordset records = conn->query(thousandAssetsSql(*conn));
    const QString parts =
        QStringLiteral("SELECT fModSpec, fSpecMod, foldAssetId FROM tAssetsStock WHERE fAssetType <> '1' AND fParentAssetID = ?");
    const QString maker = QStringLiteral("SELECT fManufName, fAddress, fManufPhone, fManufLinkMan FROM tManufacturer WHERE fManufId = ?");
    const QString agent = QStringLiteral("SELECT fManufName, fAddress, fManufLinkMan FROM tManufacturer WHERE fManufId = ?");
    auto readAll = [](QSqlQuery& q) {
        while (q.next())
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(q.value(i));
        return true;
    };
    for (auto _ : state) {
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            if (!conn->select(parts, {records.text(QStringLiteral("fAssetId"))}, readAll)
                || !conn->select(maker, {records.text(QStringLiteral("fManufId"))}, readAll)
                || !conn->select(agent, {records.text(QStringLiteral("fSupplierId"))}, readAll)) {
                state.SkipWithError(conn->lastError().toStdString().c_str());
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path());
    SetMessageHandler([](const MessageRequest&) { return MsgResult::Ok; });
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("AppropriationSheet_1000_build_paginate" + suffix).c_str(), appropriationBuild, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AppropriationSheet_1000_raw_rows" + suffix).c_str(), appropriationRaw, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DeviceCard_1000_records_build" + suffix).c_str(), deviceCardPaged, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DeviceCard_1000_records_raw_lookups" + suffix).c_str(), deviceCardLookupsRaw, engine)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
