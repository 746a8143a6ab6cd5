// The asset documents at scale, on SQLite and (when a server is named)
// PostgreSQL, over the 100,000-asset benchmark register: the appropriation sheet
// of 1,000 assets laid out and paginated against reading its rows raw, and the
// device card built for each of 1,000 records against the raw reads of its three
// lookups.
#include "BenchRun.h"

#include "bills/AssetDocSheets.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

// Number of assets asked of MainRegister by each of the four cases here, so both sides of a
// comparison work over the same register.
constexpr int kAssets = 100000;
// Serves both as the row limit in the SQL and as the count that the checks compare against, so the
// two cannot drift apart. The case names spell out 1000 as text and would have to be changed by
// hand.
constexpr int kRecords = 1000;

// Builds the statement that the sheet, the raw read and both device card cases share. Ordering by
// fAssetId makes the limit pick the same thousand assets on each run, and the dialect supplies the
// limit clause as text to append, so it has to stay last.
QString thousandAssetsSql(Connection& conn)
{
    return QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fAssetId") + conn.dialect().limit(kRecords);
}

void appropriationBuild(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    int pages = 0;
    for (auto _ : state) {
        // A fresh sheet per pass, so each one pays for the query, the layout and the page count
        // together.
        SpreadModel sheet;
        const PrintBuild b = BuildAppropriationSheet(sheet, *conn, thousandAssetsSql(*conn), {}, QStringLiteral("单位"));
        // The page orientation is read from the sheet's print setup, so the renderer has to be
        // made after the sheet is built.
        SpreadPageRenderer renderer(sheet, SpreadPageRenderer::a4Page(sheet.printSetup().orientation));
        pages = renderer.pageCount();
        // 1,000 assets must give 1,003 rows: the records plus three more. Without this check a
        // sheet that came out short would be timed as a fast one.
        if (!b.error.isEmpty() || sheet.maxRows() != kRecords + 3) {
            state.SkipWithError("the sheet did not lay out whole");
            return;
        }
    }
    state.counters["pages"] = pages;
}

void appropriationRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, thousandAssetsSql(*conn), kRecords))
            return;
}

void deviceCardPaged(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    // Read once ahead of the loop, which leaves the reading of the thousand records out of the
    // timing.
    Recordset records = conn->query(thousandAssetsSql(*conn));
    SpreadModel sheet;
    for (auto _ : state) {
        // One pass covers all the records, so a reported time is for 1,000 cards and not for one.
        // The rewind is needed because the previous pass left the set at its end.
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            const PrintBuild b = BuildDeviceCard(sheet, *conn, records);
            if (!b.error.isEmpty()) {
                Fail(state, b.error);
                return;
            }
        }
    }
    state.counters["records"] = records.recordCount();
}

// The card's three lookups per record, read raw from forward-only queries.
void deviceCardLookupsRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    Recordset records = conn->query(thousandAssetsSql(*conn));
    const QString parts =
        QStringLiteral("SELECT fModSpec, fSpecMod, foldAssetId FROM tAssetsStock WHERE fAssetType <> '1' AND fParentAssetID = ?");
    const QString maker = QStringLiteral("SELECT fManufName, fAddress, fManufPhone, fManufLinkMan FROM tManufacturer WHERE fManufId = ?");
    const QString agent = QStringLiteral("SELECT fManufName, fAddress, fManufLinkMan FROM tManufacturer WHERE fManufId = ?");
    // Handing each value to DoNotOptimize keeps the compiler from dropping reads whose results
    // nobody uses.
    auto readAll = [](QSqlQuery& q) {
        while (q.next())
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(q.value(i));
        return true;
    };
    for (auto _ : state) {
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            // The parts are looked up by the asset's own id, then maker and agent both in
            // tManufacturer, by fManufId and fSupplierId. A failed lookup skips the ones after it
            // and ends the case.
            if (!conn->select(parts, {records.text(QStringLiteral("fAssetId"))}, readAll)
                || !conn->select(maker, {records.text(QStringLiteral("fManufId"))}, readAll)
                || !conn->select(agent, {records.text(QStringLiteral("fSupplierId"))}, readAll)) {
                Fail(state, *conn);
                return;
            }
        }
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // Registered ahead of the build because the returned cases are the yardstick passed to Within:
    // if the raw read takes 10 ms, the sheet may take 20.
    const Cases rawRows = OnEachEngine("AppropriationSheet_1000_raw_rows", appropriationRaw);
    OnEachEngine("AppropriationSheet_1000_build_paginate", appropriationBuild).Within(rawRows, 2);
    const Cases rawLookups = OnEachEngine("DeviceCard_1000_records_raw_lookups", deviceCardLookupsRaw);
    OnEachEngine("DeviceCard_1000_records_build", deviceCardPaged).Within(rawLookups, 3);
}
