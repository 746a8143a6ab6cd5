// The asset browse on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - the summary's search with every kind and status, under a department
//     restriction, through the form (conditions, scope, fill with the totals
//     row), against the raw query of the same statement: target at most 2x;
//   - the tree browse switching between two nodes of a 5,000-node category tree
//     (each lists about 1,000 assets), and loading that tree.
#include "BenchRun.h"

#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "basedata/CodeTreeFilter.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "search/TAVIXuclAssetSearch.h"
#include "security/Rights.h"

#include <QComboBox>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

ConnectionPtr prepare(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return nullptr;
    CurrentUserId = QStringLiteral("admin");

    // The department with the most assets is hidden, as a group restriction says.
    const QString hidden = conn->scalar(QStringLiteral("SELECT fDepartId FROM tAssetsStock GROUP BY fDepartId "
                                                       "ORDER BY COUNT(*) DESC, fDepartId"))
                               .toString();
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'%1' ").arg(hidden);
    return conn;
}

void summarySearch(benchmark::State& state, Engine engine)
{
    if (!prepare(state, engine))
        return;
    frm_Bus_AssetsView form;
    form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
    form.TAVIXuclAssetSearch1->cmbfUseStatus->setCurrentIndex(0);
    int rows = 0;
    for (auto _ : state) {
        form.imgSearch_Click();
        rows = form.fpSpread1->maxRows();
        if (form.GridSql.isEmpty() || rows < kAssets / 2) {
            state.SkipWithError("the search failed");
            return;
        }
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}

// The grid fill alone with the statement the search builds, to tell the form's
// own share from the fill's.
void summaryFillOnly(benchmark::State& state, Engine engine)
{
    if (!prepare(state, engine))
        return;
    SpreadGrid grid;
    const BoundStatement tail = SimpleSearchTail(BoundStatement(), false).full();
    ReportFillOptions options;
    options.totals = true;
    options.showErrors = false;
    for (auto _ : state) {
        const ReportFillResult r = FillGridFromReportSet(grid, QStringLiteral("RS05000010"), tail, options);
        if (!r.ok) {
            Fail(state, r.error);
            return;
        }
    }
}

void summaryRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    if (!conn)
        return;
    frm_Bus_AssetsView form;
    form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
    form.TAVIXuclAssetSearch1->cmbfUseStatus->setCurrentIndex(0);
    form.imgSearch_Click();
    const BoundStatement sql = form.GridSql;
    const int rows = form.fpSpread1->maxRows() - 1; // without the totals row
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, sql.text, sql.values, rows))
            return;
    state.SetItemsProcessed(state.iterations() * rows);
}

// 100 top categories BT00..BT99 (the assets by the last two digits of their id)
// with 49 children each: 5,000 nodes.
bool makeCategoryTree(benchmark::State& state, Connection& conn)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tStyle WHERE fStyleID LIKE 'BT%'")).toInt() == 5000)
        return true;
    Transaction tx(conn);
    for (int top = 0; top < 100; ++top) {
        const QString id = QStringLiteral("BT%1").arg(top, 2, 10, QLatin1Char('0'));
        if (!conn.exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fParentID, fParentIDPath) VALUES "
                                      "(?, ?, 'A', ?)"),
                       {id, QStringLiteral("分类") + id, QStringLiteral("A.") + id}))
            break;
        for (int child = 1; child < 50; ++child) {
            const QString sub = id + QStringLiteral("-%1").arg(child, 2, 10, QLatin1Char('0'));
            conn.exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fParentID, fParentIDPath) VALUES "
                                     "(?, ?, ?, ?)"),
                      {sub, QStringLiteral("分类") + sub, id, QStringLiteral("A.") + id + QLatin1Char('.') + sub});
        }
    }
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStyleId = 'BT' || substr(fAssetId, length(fAssetId) - 1, 2)"))
        || !tx.commit()) {
        Fail(state, conn);
        return false;
    }
    // A register that has changed this much has been analysed since.
    conn.execRaw(QStringLiteral("ANALYZE"));
    return true;
}

void treeSwitch(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    if (!conn || !makeCategoryTree(state, *conn))
        return;
    frm_Bus_AssetsBrowse form;
    form.cmbfAssetType->setCurrentIndex(0);
    form.cmbfUseStatus->setCurrentIndex(0);
    form.treeFilter->choose(3);
    int flip = 0;
    int rows = 0;
    for (auto _ : state) {
        const QString key = flip++ % 2 ? QStringLiteral("BT01") : QStringLiteral("BT02");
        form.QueryNodeAssets(key, form.treeFilter->fullPathOf(key));
        rows = form.fpSpread1->maxRows();
        if (rows < 100) {
            state.SkipWithError("the node listed too few assets");
            return;
        }
    }
    state.counters["rows"] = rows;
}

void treeLoad(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    if (!conn || !makeCategoryTree(state, *conn))
        return;
    CodeTreeFilter filter(CodeTreeFilter::AssetBrowseDimensions());
    for (auto _ : state)
        if (!filter.choose(3)) {
            state.SkipWithError("the tree did not load");
            return;
        }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("Summary_Restricted_100k_RawQuery", summaryRaw).MinTime(2);
    OnEachEngine("Summary_Restricted_100k", summarySearch).MinTime(2).Within(raw, 2);
    OnEachEngine("Summary_Restricted_100k_FillOnly", summaryFillOnly).MinTime(2).Beside(raw);
    OnEachEngine("TreeBrowse_SwitchNode_5000Categories", treeSwitch).MinTime(1);
    OnEachEngine("TreeBrowse_LoadTree_5000Categories", treeLoad).MinTime(1);
}
