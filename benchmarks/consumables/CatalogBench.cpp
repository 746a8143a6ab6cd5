// Consumables catalogue benchmarks, on SQLite and (when a server is configured)
// PostgreSQL, over 5,010 categories (10 x 10 x 49 under the root) and 100,000
// items in each stock model spread over the leaves.
//   BM_ReadItemListRaw      the statement the root listing runs, read raw (baseline)
//   BM_ListRootIntoGrid     the root listing into the item grid with the totals row
//                           (target: at most 2x the raw read)
//   BM_ReadStyleTreeRaw     the category rows and the batch items' rows, read raw (baseline)
//   BM_LoadStyleTreeWithItems  the tree loader with the batch-model item nodes
//                           (target: at most 2x the raw read)
//   BM_BuildStyleTreeOnly   the placing and the view alone, from rows read once
#include "BenchRun.h"
#include "basedata/CodeTreeView.h"
#include "consumables/ConsumableCatalog.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int ItemCount = 100000;

bool prepareCatalogue(Connection& conn)
{
    Transaction tx(conn);
    if (!conn.exec("DELETE FROM tExpendableStyle") || !conn.exec("DELETE FROM tExpendable")
        || !conn.exec("DELETE FROM tExpendableOrder"))
        return false;
    std::vector<QVariantList> styles;
    QStringList leaves;
    int next = 0;
    const auto id = [&] { return QStringLiteral("%1").arg(++next, 10, 10, QLatin1Char('0')); };
    const int fanout[] = {10, 10, 49};
    std::function<void(int, const QString&, const QString&, const QString&)> add =
        [&](int level, const QString& parent, const QString& path, const QString& no) {
            for (int i = 0; i < fanout[level]; ++i) {
                const QString k = id();
                const QString own = path + u'.' + k;
                const QString ownNo = no + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
                styles.push_back({k, ownNo, QStringLiteral("分类%1").arg(next), parent, own});
                if (level + 1 < 3)
                    add(level + 1, k, own, ownNo);
                else
                    leaves << k;
            }
        };
    add(0, "A", "A", QString());
    if (!InsertRows(conn, "tExpendableStyle", {"fEStyleID", "fEStyleNo", "fEStyleName", "fParentID", "fParentIDPath"},
                    int(styles.size()), [&](int i) { return styles[size_t(i)]; }))
        return false;
    std::vector<QVariantList> general, batch;
    for (int i = 0; i < ItemCount; ++i) {
        const QString k = QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0'));
        const QString leaf = leaves[i % leaves.size()];
        const QString no = QStringLiteral("%1").arg(i + 1, 12, 10, QLatin1Char('0'));
        general.push_back({k, no, QStringLiteral("物品%1").arg(i), leaf, QStringLiteral("规格"), QStringLiteral("个"),
                           QString::number(i % 7), QString::number((i % 13) * 0.25)});
        batch.push_back({k, no, QStringLiteral("物品%1").arg(i), leaf, QStringLiteral("规格"), QStringLiteral("个")});
    }
    return InsertRows(conn, "tExpendable", {"fEID", "fENo", "fEName", "fEStyleID", "fESpecMod", "fEUnit", "fEQty", "fEPrice"},
                      ItemCount, [&](int i) { return general[size_t(i)]; })
           && InsertRows(conn, "tExpendableOrder", {"fEID", "fENo", "fEName", "fEStyleID", "fESpecMod", "fEUnit"},
                         ItemCount, [&](int i) { return batch[size_t(i)]; })
           && tx.commit();
}

ConnectionPtr catalogueDatabase(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, 10, "the catalogue", prepareCatalogue);
}

ReportFillResult listRoot(SpreadGrid& grid, const ConnectionPtr& conn)
{
    ReportFillOptions options;
    options.totals = true;
    options.connection = conn;
    return FillGridFromReportSet(grid, ItemModelOf(StockModel::General).reportKey, ItemListCondition(QString()),
                                 options);
}

void BM_ReadItemListRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = catalogueDatabase(state, engine);
    if (!conn)
        return;
    SpreadGrid grid;
    const ReportFillResult ran = listRoot(grid, conn);
    if (!ran.ok) {
        Fail(state, QStringLiteral("listing failed: ") + ran.error);
        return;
    }
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, ran.statement, ran.values, ItemCount))
            return;
    state.counters["rows"] = ItemCount;
}

void BM_ListRootIntoGrid(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = catalogueDatabase(state, engine);
    if (!conn)
        return;
    SpreadGrid grid;
    for (auto _ : state) {
        if (!listRoot(grid, conn).ok) {
            state.SkipWithError("listing failed");
            return;
        }
    }
    state.counters["rows"] = grid.maxRows();
}

void BM_ReadStyleTreeRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = catalogueDatabase(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        if (!ReadRawQuery(state, *conn,
                                "SELECT fEStyleID, fEStyleNo, fEStyleName, fParentID, fParentIDPath FROM tExpendableStyle",
                                5010)
            || !ReadRawQuery(state, *conn, "SELECT fEID, fEName, fEStyleID FROM tExpendableOrder", ItemCount))
            return;
    }
}

void BM_LoadStyleTreeWithItems(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = catalogueDatabase(state, engine);
    if (!conn)
        return;
    int nodes = 0;
    for (auto _ : state) {
        // Each window that shows the item nodes loads them once, into its new view.
        auto* tree = new CodeTreeView;
        QString error;
        if (!LoadExpendableStyleTree(tree, *conn, StyleOrder::ById, false, true, &error)) {
            Fail(state, QStringLiteral("loading failed: ") + error);
            delete tree;
            return;
        }
        // The window's teardown is not part of opening it.
        state.PauseTiming();
        nodes = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++nodes;
        delete tree;
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
}

// The placing and the view alone, from rows read once (where the load's time goes).
void BM_BuildStyleTreeOnly(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = catalogueDatabase(state, engine);
    if (!conn)
        return;
    std::vector<CodeTreeRow> rows;
    QString error;
    ReadCodeTreeRows(*conn, ConsumableTreeShape(), &rows, &error);
    std::vector<CodeTreeView::Leaf> leaves;
    for (int i = 0; i < ItemCount; ++i)
        leaves.push_back({i % int(rows.size()), QStringLiteral("item:%1").arg(i), QStringLiteral("物品%1").arg(i)});
    CodeTreeView tree;
    for (auto _ : state)
        tree.load(rows, LayOutCodeTree(rows, SiblingOrder::ById), QStringLiteral("所有分类"), true, leaves);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases listRaw = OnEachEngine("BM_ReadItemListRaw", BM_ReadItemListRaw);
    OnEachEngine("BM_ListRootIntoGrid", BM_ListRootIntoGrid).Within(listRaw, 2);
    const Cases treeRaw = OnEachEngine("BM_ReadStyleTreeRaw", BM_ReadStyleTreeRaw);
    OnEachEngine("BM_LoadStyleTreeWithItems", BM_LoadStyleTreeWithItems).Within(treeRaw, 2);
    Case("BM_BuildStyleTreeOnly", [](benchmark::State& s) { BM_BuildStyleTreeOnly(s, Engine::Sqlite); });
}
