// The asset detail report and the will-quit list on a register of 100,000 assets,
// on SQLite and (when TEMVORA_TEST_PGHOST names a server) on PostgreSQL: the
// detail report for the category root over every year, the list over the next
// twelve months of end-of-depreciation, each with its grid filled, against
// reading the same statement raw. Target: each within 2 times its raw query.
#include "BenchRun.h"

#include "core/Globals.h"
#include "depreciation/AssetDetailQueries.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

BoundStatement detailStatement(Connection& conn)
{
    return AssetDetailStatement(BuildAssetDetailWhere(
        conn.dialect(), {ReportDimension::Category, QStringLiteral("A"), QDate(1900, 1, 1), QDate(2999, 1, 1), {}}));
}

BoundStatement listWhere()
{
    const QDate now = QDate::currentDate();
    return WillQuitPanelWhere(BoundStatement(
        QStringLiteral("fEndDepreciationTime >= ? and fEndDepreciationTime <= ? and fUseStatus <> '3'"),
        {now.toString(QStringLiteral("yyyy-MM")), now.addMonths(11).toString(QStringLiteral("yyyy-MM"))}));
}

void detailReport(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return;
    const BoundStatement s = detailStatement(*conn);
    SpreadGrid grid;
    int rows = 0;
    for (auto _ : state) {
        grid.setMaxRows(0);
        Recordset rs = conn->query(s.text, s.values);
        if (!rs.isOpen()) {
            Fail(state, rs.error());
            return;
        }
        grid.bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
        rows = grid.maxRows();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void willQuitList(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const BoundStatement where = listWhere();
    SpreadGrid grid;
    ReportFillOptions o;
    o.totals = true;
    o.showErrors = false;
    int rows = 0;
    for (auto _ : state) {
        const ReportFillResult r = FillGridFromReportSet(grid, QStringLiteral("RS05000041"), where, o);
        if (!r.ok) {
            Fail(state, r.error);
            return;
        }
        rows = grid.maxRows();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void raw(benchmark::State& state, Engine engine, bool list)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    BoundStatement s = detailStatement(*conn);
    if (list) {
        // The statement the list's fill runs, taken from one fill.
        SpreadGrid grid;
        ReportFillOptions o;
        o.showErrors = false;
        s = FillGridFromReportSet(grid, QStringLiteral("RS05000041"), listWhere(), o).bound();
    }
    const int count = RowCount(*conn, s);
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, s, count))
            return;
    state.counters["rows"] = count;
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases detailRaw = OnEachEngine("AssetDetailRaw_100k", [](benchmark::State& s, Engine e) { raw(s, e, false); })
                                .UseRealTime()
                                .MinTime(1);
    OnEachEngine("AssetDetail_100k", detailReport).UseRealTime().MinTime(1).Within(detailRaw, 2);
    const Cases listRaw = OnEachEngine("WillQuitListRaw_100k", [](benchmark::State& s, Engine e) { raw(s, e, true); })
                              .UseRealTime()
                              .MinTime(1);
    OnEachEngine("WillQuitList_100k", willQuitList).UseRealTime().MinTime(1).Within(listRaw, 2);
}
