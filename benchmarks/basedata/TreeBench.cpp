// Code-tree benchmarks, on SQLite and (when a server is configured) PostgreSQL.
//   BM_ReadCategoryRows   read the 5,110 rows of a four-level category tree (the baseline)
//   BM_LoadCategoryTree   the same, then place the rows and build the tree view
//                         (target: at most 3x the read)
//   BM_BuildCategoryTreeOnly  the placing and the view alone, from rows read once
//   BM_MoveSubtree        move a department with 999 descendants to another parent
//                         and back (two moves per iteration)
#include "BenchRun.h"
#include "basedata/CodeTree.h"
#include "basedata/CodeTreeView.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

// Fills tStyle with 10 x 10 x 10 x 4 categories and tDepartment with two top
// departments, one of which holds 9 x 10 x 10 descendants.
bool prepareTrees(Connection& conn)
{
    if (!conn.exec("DELETE FROM tStyle") || !conn.exec("DELETE FROM tDepartment"))
        return false;
    Transaction tx(conn);
    int next = 0;
    const auto id = [&] { return QStringLiteral("S%1").arg(++next, 9, 10, QLatin1Char('0')); };
    const QString addStyle = "INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) "
                             "VALUES (?, ?, ?, ?, ?)";
    const int fanout[] = {10, 10, 10, 4};
    std::function<bool(int, const QString&, const QString&)> styles = [&](int level, const QString& parent,
                                                                         const QString& path) {
        if (level == 4)
            return true;
        for (int i = 0; i < fanout[level]; ++i) {
            const QString k = id();
            const QString own = (parent == "A" ? QStringLiteral("A") : path) + "." + k;
            if (!conn.exec(addStyle, {k, k, QStringLiteral("类别%1").arg(next), parent, own}) ||
                !styles(level + 1, k, own))
                return false;
        }
        return true;
    };
    if (!styles(0, "A", QString()))
        return false;

    const QString addDept = "INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) "
                            "VALUES (?, ?, ?, ?, ?)";
    if (!conn.exec(addDept, {"DX", "1", "研发中心", "A", "A."}) || !conn.exec(addDept, {"DT", "2", "销售中心", "A", "A."}))
        return false;
    const int deptFanout[] = {9, 10, 10};
    std::function<bool(int, const QString&, const QString&)> depts = [&](int level, const QString& parent,
                                                                        const QString& path) {
        if (level == 3)
            return true;
        for (int i = 0; i < deptFanout[level]; ++i) {
            const QString k = id();
            if (!conn.exec(addDept, {k, k, QStringLiteral("部门%1").arg(next), parent, path}) ||
                !depts(level + 1, k, path + k + "."))
                return false;
        }
        return true;
    };
    return depts(0, "DX", "A.DX.") && tx.commit();
}

ConnectionPtr treeDatabase(benchmark::State& state, Engine engine)
{
    return Database(state, engine, 10, "the trees", prepareTrees);
}

// The category tree's rows as the window reads them; false (and the case
// skipped) when the read fails.
bool readCategoryRows(benchmark::State& state, Connection& conn, std::vector<CodeTreeRow>& rows)
{
    QString error;
    if (ReadCodeTreeRows(conn, TreeShapeOf(TreeKind::Category), &rows, &error))
        return true;
    state.SkipWithError("read failed");
    return false;
}

void BM_ReadCategoryRows(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = treeDatabase(state, engine);
    if (!conn)
        return;
    std::vector<CodeTreeRow> rows;
    for (auto _ : state) {
        if (!readCategoryRows(state, *conn, rows))
            return;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["nodes"] = double(rows.size());
}

void BM_LoadCategoryTree(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = treeDatabase(state, engine);
    if (!conn)
        return;
    CodeTreeView tree;
    std::vector<CodeTreeRow> rows;
    for (auto _ : state) {
        if (!readCategoryRows(state, *conn, rows))
            return;
        tree.load(rows, LayOutCodeTree(rows, SiblingOrder::ById), QStringLiteral("所有类别"), true);
    }
    state.counters["nodes"] = double(rows.size());
}

// The placing and the view alone, from rows read once.
void BM_BuildCategoryTreeOnly(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = treeDatabase(state, engine);
    if (!conn)
        return;
    std::vector<CodeTreeRow> rows;
    if (!readCategoryRows(state, *conn, rows))
        return;
    CodeTreeView tree;
    for (auto _ : state)
        tree.load(rows, LayOutCodeTree(rows, SiblingOrder::ById), QStringLiteral("所有类别"), true);
    state.counters["nodes"] = double(rows.size());
}

void BM_MoveSubtree(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = treeDatabase(state, engine);
    if (!conn)
        return;
    const CodeTreeShape& desc = TreeShapeOf(TreeKind::Department);
    for (auto _ : state) {
        QString error;
        if (MoveCodeTreeNode(*conn, desc, "DX", "DT", &error) != TreeWrite::Done
            || MoveCodeTreeNode(*conn, desc, "DX", "A", &error) != TreeWrite::Done) {
            Fail(state, QStringLiteral("move failed: ") + error);
            return;
        }
    }
    state.counters["nodes"] = conn->scalar("SELECT COUNT(*) FROM tDepartment WHERE fDepartID = 'DX' "
                                           "OR fParentIDPath LIKE 'A.DX.%'").toDouble();
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases read = OnEachEngine("BM_ReadCategoryRows", BM_ReadCategoryRows);
    OnEachEngine("BM_LoadCategoryTree", BM_LoadCategoryTree).Within(read, 3);
    Case("BM_BuildCategoryTreeOnly", [](benchmark::State& s) { BM_BuildCategoryTreeOnly(s, Engine::Sqlite); });
    OnEachEngine("BM_MoveSubtree", BM_MoveSubtree);
}
