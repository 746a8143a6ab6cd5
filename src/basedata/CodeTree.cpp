// Code trees: reading, placing and the subtree writes.
#include "basedata/CodeTree.h"

#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"
#include "register/ReferenceChecks.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace temvora {

namespace {

// TreeShapeOf picks an entry by the number of its kind, so the entries must stand in the order of
// TreeKind's values; a kind added in the middle of the enum needs its entry at the same place.
const CodeTreeShape kShapes[] = {
    {TreeKind::Department, QStringLiteral("tDepartment"), QStringLiteral("fDepartID"), QStringLiteral("fDepartNo"),
     QStringLiteral("fDepartName"), false, RefDepartment, QStringLiteral("所有部门"), QStringLiteral("All Department")},
    {TreeKind::StoreSite, QStringLiteral("tStoreSite"), QStringLiteral("fStoreID"), QStringLiteral("fStoreSiteNo"),
     QStringLiteral("fStoreSiteName"), false, RefStoreSite, QStringLiteral("所有地点"), QStringLiteral("All Site")},
    {TreeKind::Category, QStringLiteral("tStyle"), QStringLiteral("fStyleID"), QStringLiteral("fStyleNo"),
     QStringLiteral("fStyleName"), true, RefAssetCategory, QStringLiteral("所有类别"), QStringLiteral("All Style")},
    {TreeKind::PropertyRight, QStringLiteral("tPropertyRight"), QStringLiteral("fPropertyRightID"),
     QStringLiteral("fPropertyRightNo"), QStringLiteral("fPropertyRightName"), false, RefPropertyRight,
     QStringLiteral("所有产权单位"), QStringLiteral("All Property Right")},
    {TreeKind::ConsumableCategory, QStringLiteral("tExpendableStyle"), QStringLiteral("fEStyleID"),
     QStringLiteral("fEStyleNo"), QStringLiteral("fEStyleName"), true, RefConsumableCategory,
     QStringLiteral("所有分类"), QStringLiteral("All Style")},
};

// The LIKE pattern of the rows below key: its wildcards and the escape character
// taken literally.
QString belowPattern(const QString& key)
{
    // A key such as "A.1_2" becomes "A.1!_2.%". Unescaped, the underscore would match any
    // character, and a move or delete would also take in rows below "A.1x2". The statement using
    // the pattern must say ESCAPE '!'.
    QString escaped;
    escaped.reserve(key.size() + 4);
    for (const QChar c : key) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return escaped + QStringLiteral(".%");
}

} // namespace

// Plain array access without a bounds test: kind must be one of the five that have an entry in
// kShapes.
const CodeTreeShape& TreeShapeOf(TreeKind kind)
{
    return kShapes[int(kind)];
}

QString RootCaption(const CodeTreeShape& desc)
{
    return IsEnglish ? desc.rootEnglish : desc.rootChinese;
}

// For departments and sites the setting 1 means by number, any other value by name. The other
// kinds have a fixed order that no setting changes.
SiblingOrder SiblingOrderOf(TreeKind kind)
{
    switch (kind) {
    case TreeKind::Department:
        return SystemSettings.DepartmentSort == 1 ? SiblingOrder::ByNumber : SiblingOrder::ByName;
    case TreeKind::StoreSite:
        return SystemSettings.StoreSiteSort == 1 ? SiblingOrder::ByNumber : SiblingOrder::ByName;
    case TreeKind::Category:
    case TreeKind::ConsumableCategory:
        return SiblingOrder::ById;
    case TreeKind::PropertyRight:
    case TreeKind::None:
        return SiblingOrder::ByName;
    }
    return SiblingOrder::ByName;
}

// Tries the raw read first and falls back to an ordinary query when the connection does not handle
// it; the tip column always goes through the query. Rows come back in whatever order the engine
// gives, since LayOutCodeTree does the sorting. On failure rows is left empty.
bool ReadCodeTreeRows(Connection& conn, const CodeTreeShape& desc, std::vector<CodeTreeRow>* rows, QString* error)
{
    const bool withTip = desc.kind == TreeKind::Category;
    const QString tip = withTip ? QStringLiteral(", fStyleTip") : QString();
    rows->clear();
    const QString sql = QStringLiteral("SELECT %1, %2, %3, fParentID, fParentIDPath%4 FROM %5")
                            .arg(desc.idColumn, desc.noColumn, desc.nameColumn, tip, desc.table);
    if (!withTip) {
        // The texts straight from the engine's bytes, as QtSql would give them.
        RawRowSink sink;
        sink.start = [](const QStringList&) {};
        sink.row = [&](const RawCell* cells) {
            CodeTreeRow row;
            // Ids and parent ids are trimmed alike because the layout matches one against the
            // other; padding on one side would cut a row off from its parent. Path, number and
            // name stay as stored.
            row.id = RawCellText(cells[0]).trimmed();
            row.no = RawCellText(cells[1]);
            row.name = RawCellText(cells[2]);
            row.parentId = RawCellText(cells[3]).trimmed();
            row.path = RawCellText(cells[4]);
            rows->push_back(std::move(row));
        };
        switch (conn.selectRaw(sql, {}, sink)) {
        case RawRead::Done:
            return true;
        case RawRead::Failed:
            rows->clear();
            if (error)
                *error = conn.lastError();
            return false;
        case RawRead::NotHandled:
            // The sink may already have added rows, and the query below appends the full set, so a
            // partial result has to go first.
            rows->clear();
            break;
        }
    }
    // The tip's value keeps the type QtSql gives it: read through the engine's
    // own library where it can; a text is taken from its stored UTF-8 bytes.
    const Recordset rs = conn.query(sql);
    if (!rs.isOpen()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    const int count = rs.recordCount();
    rows->reserve(size_t(count));
    // Six cells for the widest select, the one with the tip; the other kinds fill five.
    Recordset::StoredCell cells[6];
    for (int r = 0; r < count; ++r) {
        rs.rowCells(r, cells);
        // Non-empty text is decoded directly; numbers, nulls and empty text go through the
        // variant, so an id column of a numeric type still yields its digits.
        const auto text = [&](int c) {
            const Recordset::StoredCell& cell = cells[c];
            return cell.type == Recordset::StoredCell::Text && cell.size > 0 ? QString::fromUtf8(cell.text, cell.size)
                                                                              : rs.valueAt(r, c).toString();
        };
        CodeTreeRow row;
        row.id = text(0).trimmed();
        row.no = text(1);
        row.name = text(2);
        row.parentId = text(3).trimmed();
        row.path = text(4);
        if (withTip)
            row.tip = rs.valueAt(r, 5);
        rows->push_back(std::move(row));
    }
    return true;
}

// Works on row indexes only. Each row appears exactly once in preorder, after its parent, and
// parent[i] is an index into rows or -1 for a place directly under the root. Bad data does not
// drop rows: unknown parents and cycles end up under the root.
CodeTreeLayout LayOutCodeTree(const std::vector<CodeTreeRow>& rows, SiblingOrder order)
{
    const int n = int(rows.size());
    CodeTreeLayout layout;
    layout.parent.assign(size_t(n), -1);
    layout.preorder.reserve(size_t(n));

    // Views of the rows' own ids: no key is copied or released.
    QHash<CodeIdKey<QStringView>, int> byId;
    // When two rows have equal keys the later one replaces the earlier here and receives the
    // children of both; the earlier is still laid out, as a row without children.
    byId.reserve(n);
    for (int i = 0; i < n; ++i)
        byId.insert({rows[size_t(i)].id}, i);
    const auto rowOf = [&](QStringView id) { return byId.value({id}, -1); };

    // The children of every row in one array, run after run (the root's run is
    // number n), each run in row order; then each run sorted on its own: many
    // short sorts cost far less than one sort of every row.
    std::vector<int> slotOf(static_cast<size_t>(n));
    std::vector<int> runStart(size_t(n) + 2, 0);
    for (int i = 0; i < n; ++i) {
        const CodeTreeRow& row = rows[size_t(i)];
        // A parent that is not among the rows gives -1, the same as the root key.
        int p = row.parentId == CodeTreeRootKey ? -1 : rowOf(row.parentId);
        // A row naming itself would be a cycle of one; sent to the root here, it is sorted among
        // the ordinary top rows instead of following them.
        if (p == i)
            p = -1;
        slotOf[size_t(i)] = p < 0 ? n : p;
        ++runStart[size_t(slotOf[size_t(i)]) + 1];
    }
    // The counts were stored one place further on, so the running sum turns them into starts: slot
    // s owns kids[runStart[s]] up to, not including, kids[runStart[s + 1]]. With three rows where
    // 1 and 2 are children of 0, slotOf is 3, 0, 0 and runStart becomes 0, 2, 2, 2, 3: row 0 owns
    // two places, the root run the last one.
    for (size_t k = 1; k < runStart.size(); ++k)
        runStart[k] += runStart[k - 1];
    std::vector<int> kids(static_cast<size_t>(n));
    {
        // A separate copy serves as write positions, because runStart must stay intact for
        // runBegin and runEnd.
        std::vector<int> next(runStart.begin(), runStart.end() - 1);
        for (int i = 0; i < n; ++i)
            kids[size_t(next[size_t(slotOf[size_t(i)])]++)] = i;
    }
    const auto runBegin = [&](int slot) { return kids.begin() + runStart[size_t(slot)]; };
    const auto runEnd = [&](int slot) { return kids.begin() + runStart[size_t(slot) + 1]; };
    // Encoded once per row, as the comparison runs many times. Left empty for the id order, which
    // is how the comparison knows to skip straight to the ids.
    std::vector<QByteArray> keys;
    if (order != SiblingOrder::ById) {
        keys.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const CodeTreeRow& row = rows[size_t(i)];
            keys[size_t(i)] = GbkEncode(order == SiblingOrder::ByNumber ? row.no : row.name);
        }
    }
    const auto before = [&](int a, int b) {
        if (!keys.empty()) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            if (c != 0)
                return c < 0;
        }
        // Ties, and the id order itself, by the ids' characters.
        return rows[size_t(a)].id < rows[size_t(b)].id;
    };
    for (int slot = 0; slot <= n; ++slot) {
        if (runEnd(slot) - runBegin(slot) > 1)
            std::sort(runBegin(slot), runEnd(slot), before);
    }

    std::vector<char> placed(static_cast<size_t>(n), 0);
    std::vector<int> stack;
    // Walks one top row and all below it with its own stack, so a very deep tree cannot exhaust
    // the call stack.
    const auto walk = [&](int top, int parent) {
        stack.push_back(top);
        layout.parent[size_t(top)] = parent;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            if (placed[size_t(i)])
                continue;
            placed[size_t(i)] = 1;
            layout.preorder.push_back(i);
            // Children are pushed last to first, so the first sibling is popped next and preorder
            // keeps the sorted order. The placed test ends the walk when a cycle leads back to a
            // row already laid out.
            for (auto it = runEnd(i); it != runBegin(i);) {
                const int kid = *--it;
                if (!placed[size_t(kid)]) {
                    layout.parent[size_t(kid)] = i;
                    stack.push_back(kid);
                }
            }
        }
    };
    for (auto it = runBegin(n); it != runEnd(n); ++it)
        walk(*it, -1);
    // Rows on a cycle of parents never meet the root: they hang under it, in
    // sibling order.
    std::vector<int> left;
    for (int i = 0; i < n; ++i) {
        if (!placed[size_t(i)])
            left.push_back(i);
    }
    // If rows 4 and 5 name each other as parent and 4 sorts first, 4 becomes a top row and 5 its
    // child; when the loop reaches 5 it is already placed and is skipped.
    std::sort(left.begin(), left.end(), before);
    for (const int i : left) {
        if (!placed[size_t(i)])
            walk(i, -1);
    }
    return layout;
}

// The text with which the paths of all rows below the node begin, followed by a dot. A node 7 with
// the path "A." has the key "A.7"; where paths end with the own id, the path is the key already.
QString SubtreeKey(const CodeTreeShape& desc, const QString& id, const QString& path)
{
    return desc.pathEndsWithOwnId ? path : path + id;
}

// Must stay in step with SubtreeKey: the path of a child is the parent's key plus a dot, plus the
// child's id where paths end with it. Without the own id, a child of the root gets "A.", and a
// child of 7 below the root gets "A.7.".
QString ChildPath(const CodeTreeShape& desc, const QString& parentId, const QString& parentPath, const QString& id)
{
    const bool root = parentId.isEmpty() || parentId == CodeTreeRootKey;
    if (desc.pathEndsWithOwnId)
        return (root ? CodeTreeRootKey : parentPath) + u'.' + id;
    return root ? QStringLiteral("A.") : parentPath + parentId + u'.';
}

// For the key "A.7" the pattern is "A.7.%", which takes "A.7." and "A.7.9." but not "A.71.",
// thanks to the dot. The parentheses let callers add AND or OR around it. The parameter order, key
// then pattern, is relied on by MoveCodeTreeNode.
SubtreeCondition SubtreeMatch(const QString& column, const QString& key)
{
    return {QStringLiteral("(%1 = ? OR %1 LIKE ? ESCAPE '!')").arg(column), {key, belowPattern(key)}};
}

// A missing row is not a failure: the answer is true with *found false and an empty path. False
// means the query itself failed, and then path and found are untouched.
bool ReadNodePath(Connection& conn, const CodeTreeShape& desc, const QString& id, QString* path, bool* found,
                  QString* error)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fParentIDPath FROM %1 WHERE %2 = ?").arg(desc.table, desc.idColumn), {id});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    *found = rs.recordCount() > 0;
    *path = *found ? rs.textAt(0, 0) : QString();
    return true;
}

TreeWrite ReadParentPath(Connection& conn, const CodeTreeShape& desc, const QString& parent, QString* path,
                         QString* error)
{
    path->clear();
    // The root has no row to read; its path stays empty, which ChildPath ignores for the root.
    if (parent == CodeTreeRootKey)
        return TreeWrite::Done;
    bool found = false;
    if (!ReadNodePath(conn, desc, parent, path, &found, error))
        return TreeWrite::Failed;
    return found ? TreeWrite::Done : TreeWrite::NotFound;
}

// The node's own id comes first, then those below in no set order. An id that no longer exists
// gives an empty list and true.
bool ReadSubtreeIds(Connection& conn, const CodeTreeShape& desc, const QString& id, QStringList* ids, QString* error)
{
    QString path;
    bool found = false;
    if (!ReadNodePath(conn, desc, id, &path, &found, error))
        return false;
    ids->clear();
    if (!found)
        return true;
    ids->append(id);
    const SubtreeCondition below = SubtreeMatch(QStringLiteral("fParentIDPath"), SubtreeKey(desc, id, path));
    // The node is left out because it was appended above, and where paths end with the own id it
    // would match its own key. Its parameter comes last, as in the text.
    const Recordset rs = conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %1 <> ?")
                                        .arg(desc.idColumn, desc.table, below.sql),
                                    below.params + QVariantList{id});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r)
        ids->append(rs.textAt(r, 0));
    return true;
}

namespace {

// Runs one subtree write in a transaction that takes the write lock at once:
// reads the node's stored path, hands its subtree key to body and commits when
// body answers Done. Anything else rolls back.
template <typename Body>
TreeWrite writeSubtree(Connection& conn, const CodeTreeShape& desc, const QString& id, QString* error, Body body)
{
    const auto fail = [&] {
        if (error)
            *error = conn.lastError();
        return TreeWrite::Failed;
    };
    // The path is read inside the transaction, so no other writer can move the node between that
    // read and the writes that depend on its key.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail();
    QString path;
    bool found = false;
    if (!ReadNodePath(conn, desc, id, &path, &found, error))
        return TreeWrite::Failed;
    if (!found)
        return TreeWrite::NotFound;
    const TreeWrite result = body(SubtreeKey(desc, id, path));
    // A message the body has set itself is kept, so callers must clear error beforehand or an old
    // text would hide the new one.
    if (result == TreeWrite::Failed && error && error->isEmpty())
        *error = conn.lastError();
    if (result != TreeWrite::Done)
        return result;
    if (!tx.commit())
        return fail();
    return TreeWrite::Done;
}

} // namespace

// Refused means the new parent is the node itself or lies below it, NotFound that either row is
// gone. Nothing is changed in these cases.
TreeWrite MoveCodeTreeNode(Connection& conn, const CodeTreeShape& desc, const QString& id, const QString& newParentId,
                           QString* error)
{
    if (error)
        error->clear();
    return writeSubtree(conn, desc, id, error, [&](const QString& oldKey) {
        QString parentPath;
        if (newParentId != CodeTreeRootKey) {
            if (newParentId == id)
                return TreeWrite::Refused;
            bool found = false;
            if (!ReadNodePath(conn, desc, newParentId, &parentPath, &found, error))
                return TreeWrite::Failed;
            if (!found)
                return TreeWrite::NotFound;
            // With the old key "A.7", a new parent 9 below it has the key "A.7.9" and is refused,
            // as the branch would be cut off from the root. The node itself has no trailing dot in
            // its key, hence the separate test above.
            if (SubtreeKey(desc, newParentId, parentPath).startsWith(oldKey + u'.'))
                return TreeWrite::Refused;
        }
        const QString newPath = ChildPath(desc, newParentId, parentPath, id);
        const QString newKey = SubtreeKey(desc, id, newPath);
        if (!conn.exec(QStringLiteral("UPDATE %1 SET fParentID = ?, fParentIDPath = ? WHERE %2 = ?")
                           .arg(desc.table, desc.idColumn),
                       {newParentId, newPath, id}))
            return TreeWrite::Failed;
        // The node stays under the same parent, so the paths below it are still right.
        if (newKey == oldKey)
            return TreeWrite::Done;
        // Only the rows below: the node itself was written above.
        const SubtreeCondition below = SubtreeMatch(QStringLiteral("fParentIDPath"), oldKey);
        // Swaps the old key at the front for the new one. Moving 7 from the root to below 3 turns
        // the key "A.7" into "A.3.7"; substr counts from 1, so position 4 keeps the "." of a
        // child's path "A.7.", giving "A.3.7.".
        const QString sql = QStringLiteral("UPDATE %1 SET fParentIDPath = %2 || substr(fParentIDPath, %3) "
                                           "WHERE fParentIDPath LIKE ? ESCAPE '!'")
                                .arg(desc.table, conn.dialect().typedParam(QStringLiteral("text")),
                                     conn.dialect().typedParam(QStringLiteral("integer")));
        if (!conn.exec(sql, {newKey, int(oldKey.size()) + 1, below.params.at(1)}))
            return TreeWrite::Failed;
        return TreeWrite::Done;
    });
}

TreeWrite DeleteCodeTreeSubtree(Connection& conn, const CodeTreeShape& desc, const QString& id, QString* error)
{
    if (error)
        error->clear();
    return writeSubtree(conn, desc, id, error, [&](const QString& key) {
        const SubtreeCondition below = SubtreeMatch(QStringLiteral("fParentIDPath"), key);
        // The node is named by its id as well, since a path without the own id, such as "A." for
        // node 7, does not match the key "A.7".
        if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? OR %3").arg(desc.table, desc.idColumn, below.sql),
                       QVariantList{id} + below.params))
            return TreeWrite::Failed;
        return TreeWrite::Done;
    });
}

} // namespace temvora
