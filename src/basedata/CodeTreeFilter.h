// Narrowing a report or a list to one node of a code tree and everything below it.
// A row of option buttons chooses the tree (categories, departments or storage
// sites; which ones, in which order and with which captions is the caller's); the
// tree view beside them shows that tree under its root "A". A click on a node
// hands the caller the node's full path, and the caller selects its rows with the
// subtree condition of that path on the path column that belongs to the tree.
//
// Full path of a node: a category's stored path (it ends with the category's own
// id), or a department's or site's stored path followed by its id; the root's
// lookup finds no row, so the root gives "" for categories and "A" for the other
// trees. A failed lookup gives "" (or the bare id), which selects nothing or
// everything exactly as the root would.
//
// The trees are loaded by the code-tree loader of this area: one query, each node
// placed under its stored parent whatever order the rows come in, siblings ordered
// by number or name as the settings say (categories by id).
#pragma once

#include "basedata/CodeTree.h"
#include "core/BoundStatement.h"

#include <QString>
#include <QWidget>
#include <vector>

class QRadioButton;
class QTreeWidgetItem;

namespace temvora {

class CodeTreeView;

// One choice of tree offered by the filter's option buttons.
struct CodeTreeDimension {
    TreeKind kind = TreeKind::Category;
    QString optionName;   // objectName of its option button ("Opt1")
    QString caption;      // the option's caption ("资产分类"), the same in both languages
    QString pathColumn;   // the caller's column holding a row's full path in this tree
};

class CodeTreeFilter : public QWidget {
    Q_OBJECT
public:
    // --- lifecycle ---------------------------------------------------------------------
    // Option buttons in the order given; nothing is loaded until choose() runs.
    // conn: the connection the trees and lookups read; empty means MainConnection.
    explicit CodeTreeFilter(std::vector<CodeTreeDimension> dimensions, QWidget* parent = nullptr,
                            ConnectionPtr conn = nullptr);

    // The stock-check reports: "资产分类", "部门", "存放地" over the path columns of
    // v_Grid_StockCheckDet (the site by the asset's book site).
    static std::vector<CodeTreeDimension> StockCheckDimensions();
    // The asset tree browse: "部门", "存放地", "资产分类" over the path columns of
    // v_AssetsStock (the site where the asset stands now).
    static std::vector<CodeTreeDimension> AssetBrowseDimensions();

    // --- the dimension -----------------------------------------------------------------------
    // Selects option n (1-based), rebuilds its tree from the table and only then
    // makes n the dimension (dimensionChanged follows). Choosing the shown option
    // again reloads it. False when the tree could not be read: the error is shown,
    // the tree holds the root alone and the dimension still changes.
    bool choose(int n);
    // TreeDimension: the option whose tree was loaded last; 0 before the first.
    int dimension() const { return dimension_; }
    // The option button now selected (1-based; 0 when none).
    int checkedOption() const;
    int dimensionCount() const { return int(dimensions_.size()); }
    const CodeTreeDimension& dimensionAt(int n) const { return dimensions_[size_t(n - 1)]; }

    // --- controls ------------------------------------------------------------------------------
    QRadioButton* option(int n) const { return options_[size_t(n - 1)]; }
    CodeTreeView* tree() const { return tree_; }  // "TreeView1"

    // --- paths and conditions --------------------------------------------------------------------
    // The full path of a node of the selected option's tree.
    QString fullPathOf(const QString& key) const;
    // The full path of the node with that key in a tree; "" when no row has that id
    // or the lookup fails (a department or site then gives the bare key).
    static QString FullPath(Connection& conn, TreeKind kind, const QString& key);
    // The rows whose column holds fullPath or a path below it, as a bound fragment
    // "(column = ? OR column LIKE ? ESCAPE '!')" with the wildcards of the path taken
    // literally. An empty path stands for the category root: every row whose column
    // is set ("column IS NOT NULL").
    static BoundStatement SubtreeFragment(const QString& column, const QString& fullPath);
    // The same on the path column of the selected option.
    BoundStatement subtreeFragment(const QString& fullPath) const;

signals:
    // The tree of option n has been rebuilt and n is now the dimension.
    void dimensionChanged(int n);
    // The operator clicked a node: its key ("A" for the root), its caption and full
    // path, computed for the option selected at the time of the click.
    void nodeChosen(const QString& key, const QString& caption, const QString& fullPath);

private:
    void onItemClicked(QTreeWidgetItem* item);
    Connection* connection() const;

    std::vector<CodeTreeDimension> dimensions_;
    std::vector<QRadioButton*> options_;
    CodeTreeView* tree_ = nullptr;
    ConnectionPtr conn_;
    int dimension_ = 0;
};

} // namespace temvora
