// The queries of the asset lists (the summary and the tree browse) as plain
// functions: the tail after "from v_AssetsStock" that a search or a node click
// builds, the extension attributes of a single category as extra columns, and the
// statements handed to the label, card and appropriation-sheet forms.
//
// Every tail is a BoundStatement: values typed by the operator or read from a
// tree are bound, the search framework's conditions arrive already bound, and the
// group's data scope is added as whole terms, so no condition is ever edited as
// text. Every statement given to another form carries the data scope again,
// because a list's selection must never reach past what the group may see.
#pragma once

#include "controls/TreePick.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "reportdef/RptSetDet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace temvora {

// The join that keeps only main assets named by at least one attached asset or
// component; it stands before " where ".
QString MainWithAttachedJoin();

// The parts of a list's tail: an optional join, the condition (" where ..." or
// empty) and the ordering. Kept apart so that the extension lookup and the
// selections can reuse the condition without cutting text.
struct AssetListTail {
    QString join;
    BoundStatement where;   // "" or " where ..."
    QString order;          // "" or " Order by fBarCode"
    bool searched = false;  // a search or node click built it

    BoundStatement full() const;            // join + where + order
    BoundStatement withoutOrder() const;    // join + where
};

// The summary's simple search: the panel's terms (no leading "where"), the join
// when the panel asks for main assets with attachments, the group's scope, then
// the ordering.
AssetListTail SimpleSearchTail(const BoundStatement& panelTerms, bool mainWithAttached);
// The advanced search: the dialog's condition (" where ..." or "") with the scope,
// without ordering.
AssetListTail AdvancedSearchTail(const BoundStatement& dialogCondition);

// The browse's node query: the code-tree filter's subtree condition (the node
// and everything below it, values bound), the group's scope, and the two filter
// lists by index (type 1..3 the code, 4 main assets with attachments; status
// 1..3 the code; 0 no condition).
AssetListTail TreeNodeTail(const BoundStatement& subtree, int typeIndex, int statusIndex);
// The subtree condition of a code tree's node on the asset's own code column:
// "fStyleId in (select the ids of the tree rows whose full path is fullPath or
// lies below it)". It selects the rows the view's path column would, and lets
// the register's code index find them.
BoundStatement AssetSubtreeCondition(TreeKind kind, const QString& fullPath);

// The extension attributes of the listed assets when they are of exactly one
// category: one select item per label (", fExtendNN as "label"") and one column
// record per item. The slot must be one of fExtend01..fExtend30 and the label is
// quoted as an identifier; other rows are skipped.
struct ExtendAttributes {
    bool singleCategory = false;  // false: none or several categories (the box is cleared)
    QString select;
    std::shared_ptr<cls_Sys_RptSetDet> columns;
    QString error;                // a failed read
};
ExtendAttributes CollectExtendAttributes(Connection& conn, const AssetListTail& tail);
// The label as a quoted identifier ("a""b"); empty for an empty label.
QString QuotedAlias(const QString& label);

// "select * from v_AssetsStock where fAssetId in (?, ...)" with the group's
// scope; an empty list gives an empty statement. order is appended as given.
BoundStatement SelectedAssetsStatement(const QStringList& ids, const QString& order = QString());
// The label selection without multi-select mode: the whole current list, or
// nothing at all before the first search.
BoundStatement ListedAssetsStatement(const AssetListTail& tail);
// The browse's label selection in multi-select mode: the ticked ids as one more
// term of the list's condition, in the list's order.
BoundStatement TickedInListStatement(const AssetListTail& tail, const QStringList& ids);
// The distinct departments of a selection ("select fDepartName ... group by").
BoundStatement DepartmentsOfSelection(const QStringList& ids);

} // namespace temvora
