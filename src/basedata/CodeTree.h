// The code trees of departments, storage sites, property-right units and asset
// categories: one table per tree, one row per node, the root "A" being no row.
//
// Paths: a department, site or property-right unit stores "A." followed by each
// ancestor's id and "." ("A." at the top, "A.X.Y." two levels down); a category
// stores the same with its own id at the end instead ("A.X.K"). Either way a node
// has a subtree key K (path + id, or the category's own path), and its descendants
// are exactly the rows whose path is K followed by "." and more. Subtree tests are
// written "path = K or path LIKE K || '.%'" with the wildcards of K escaped, so
// they stay exact when ids of one tree differ in width (imports, grown counters).
//
// Sibling order is computed here, not by the database, so both engines list a
// tree alike: by number or by name (departments and sites as the settings say,
// property-right units always by name), categories by id. Texts compare by their
// GBK bytes: for Chinese names this is pinyin order (GBK keeps the GB2312 level-1
// characters in pinyin order, the rarer level-2 characters after them by
// radical), for Latin letters and digits the plain character order. Ties go by id.
#pragma once

#include "basedata/TreePickResult.h"
#include "core/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <string_view>
#include <vector>

namespace temvora {

enum class SiblingOrder { ByNumber, ByName, ById };

// Nodes by id: a plain multiply-and-mix hash of the id's characters (UTF-16 units
// or UTF-8 bytes), a fraction of the cost of a seeded QHash look-up, which over
// the thousands of rows of a tree and the hundred thousand items below it took
// as long as reading them.
struct CodeIdHash {
    static constexpr size_t Start = 14695981039346656037ull;
    static constexpr size_t Factor = 1099511628211ull;
    size_t operator()(QStringView id) const noexcept
    {
        size_t h = Start;
        for (const QChar c : id)
            h = (h ^ c.unicode()) * Factor;
        return h;
    }
    size_t operator()(std::string_view id) const noexcept
    {
        size_t h = Start;
        for (const char c : id)
            h = (h ^ static_cast<unsigned char>(c)) * Factor;
        return h;
    }
};

// An id (a QString, or a QStringView of one) as the key of a QHash, hashed as
// CodeIdHash hashes it: the QHash keeps its keys in a few blocks, not one
// allocation each.
template <typename Text>
struct CodeIdKey {
    Text id;
    bool operator==(const CodeIdKey& other) const noexcept { return id == other.id; }
};
template <typename Text>
size_t qHash(const CodeIdKey<Text>& key, size_t seed = 0) noexcept
{
    return CodeIdHash()(QStringView(key.id)) ^ seed;
}

// The key of the root of every tree; the root has no row of its own.
inline const QString CodeTreeRootKey = QStringLiteral("A");

// The table and columns of one tree.
struct CodeTreeShape {
    TreeKind kind;
    QString table;
    QString idColumn;
    QString noColumn;
    QString nameColumn;
    bool pathEndsWithOwnId;   // categories
    int referenceKind;        // the reference kind (register/ReferenceChecks.h) guarding a delete
    QString rootChinese;      // the root node's caption
    QString rootEnglish;
};

const CodeTreeShape& TreeShapeOf(TreeKind kind);
// The root caption in the run's language.
QString RootCaption(const CodeTreeShape& desc);
// The order of siblings for a tree under the current settings.
SiblingOrder SiblingOrderOf(TreeKind kind);

// One node as the tree loads it. tip is fStyleTip of a category (Null for the
// other trees).
struct CodeTreeRow {
    QString id;
    QString no;
    QString name;
    QString parentId;
    QString path;
    QVariant tip;
};

// Every row of the tree's table, in no particular order. False with *error set
// when the table cannot be read.
bool ReadCodeTreeRows(Connection& conn, const CodeTreeShape& desc, std::vector<CodeTreeRow>* rows,
                      QString* error);

// Where each row goes in the tree: parent[i] is the index of row i's parent row,
// -1 for a child of the root; preorder lists the rows parents first, siblings in
// order. A row is placed under its stored parent whatever the order the rows came
// in; a row whose parent is missing, or that sits on a cycle of parents, hangs
// directly under the root.
struct CodeTreeLayout {
    std::vector<int> parent;
    std::vector<int> preorder;
};
CodeTreeLayout LayOutCodeTree(const std::vector<CodeTreeRow>& rows, SiblingOrder order);

// --- paths ------------------------------------------------------------------------
// The subtree key of a node with that id and stored path.
QString SubtreeKey(const CodeTreeShape& desc, const QString& id, const QString& path);
// The path of a node with id placed under parentId ("A" for the root) whose
// stored path is parentPath (ignored for the root).
QString ChildPath(const CodeTreeShape& desc, const QString& parentId, const QString& parentPath, const QString& id);
// "(column = ? OR column LIKE ? ESCAPE '!')" and its two values for key.
struct SubtreeCondition {
    QString sql;
    QVariantList params;
};
SubtreeCondition SubtreeMatch(const QString& column, const QString& key);

// --- reading and writing -------------------------------------------------------------
enum class TreeWrite {
    Done,
    NotFound,  // the node (or the new parent) is no longer in the table
    Refused,   // the move would put a node under itself or its own subtree
    Failed,    // a database error; nothing was changed
};

// The stored path of a node; *found false when there is no such row. False on a
// database error.
bool ReadNodePath(Connection& conn, const CodeTreeShape& desc, const QString& id, QString* path, bool* found,
                  QString* error);
// The stored path of the parent a new node goes under ("" under the root): Done,
// NotFound when the parent is gone, Failed (with *error) on a database error.
TreeWrite ReadParentPath(Connection& conn, const CodeTreeShape& desc, const QString& parent, QString* path,
                         QString* error);
// The ids of the node and of every node below it, by the stored paths.
bool ReadSubtreeIds(Connection& conn, const CodeTreeShape& desc, const QString& id, QStringList* ids,
                    QString* error);
// Moves the node with its whole subtree under newParentId, in one transaction:
// the node takes the new parent and path, and every descendant's path has the
// node's old subtree key replaced by the new one. The paths come from the table,
// never from a view.
TreeWrite MoveCodeTreeNode(Connection& conn, const CodeTreeShape& desc, const QString& id,
                           const QString& newParentId, QString* error);
// Deletes the node and every node below it, in one transaction. NotFound (and
// nothing deleted) when the node is no longer in the table.
TreeWrite DeleteCodeTreeSubtree(Connection& conn, const CodeTreeShape& desc, const QString& id, QString* error);

} // namespace temvora
