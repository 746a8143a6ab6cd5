// The queries of the asset lists.
#include "assets/forms/AssetListQuery.h"

#include "basedata/CodeTreeFilter.h"
#include "register/ExtendAttributes.h"
#include "reportdef/ReportScope.h"

#include <QSet>

namespace temvora {

namespace {

// The leading space matters: the text is appended straight after a condition or the view's name.
const QString kOrder = QStringLiteral(" Order by fBarCode");

// " where " + the terms joined by " And ", the scope added as terms of its own.
BoundStatement whereOf(const BoundStatement& terms)
{
    // Empty terms leave the clause empty here, since a bare " where " would introduce no
    // condition.
    BoundStatement where;
    if (!terms.isEmpty())
        where = BoundStatement(QStringLiteral(" where ") + terms.text.trimmed(), terms.values);
    return WithDataScope(where, DataScopeTerms());
}

// One mark per bound value, so 3 gives "?,?,?"; 0 gives an empty text.
QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Keeps the order and the duplicates of the ids, so the count equals the number of marks made from
// the same list.
QVariantList valuesOf(const QStringList& ids)
{
    QVariantList values;
    values.reserve(ids.size());
    for (const QString& id : ids)
        values << id;
    return values;
}

} // namespace

// The grouping yields one row per parent, so a main asset with three attachments is joined once
// and not listed three times. The test against '' drops assets without a parent, and NULL fails it
// too.
QString MainWithAttachedJoin()
{
    return QStringLiteral(" INNER JOIN (Select fParentAssetID as fParentID From tAssetsStock as aa Where "
                          "fParentAssetID <>'' group by fParentAssetID) AS z ON v_AssetsStock.fAssetId = z.fParentID");
}

// The parts are joined without separators, so each one must bring its own leading space. Only the
// condition carries values; the join and the order are plain text.
BoundStatement AssetListTail::full() const
{
    BoundStatement out(join);
    out.append(where);
    out.append(order);
    return out;
}

BoundStatement AssetListTail::withoutOrder() const
{
    BoundStatement out(join);
    out.append(where);
    return out;
}

// The panel's terms may be empty; the tail still counts as searched, so an unrestricted search can
// be handed on as a list.
AssetListTail SimpleSearchTail(const BoundStatement& panelTerms, bool mainWithAttached)
{
    AssetListTail tail;
    tail.searched = true;
    if (mainWithAttached)
        tail.join = MainWithAttachedJoin();
    tail.where = whereOf(panelTerms);
    tail.order = kOrder;
    return tail;
}

AssetListTail AdvancedSearchTail(const BoundStatement& dialogCondition)
{
    AssetListTail tail;
    tail.searched = true;
    tail.where = WithDataScope(dialogCondition, DataScopeTerms());
    return tail;
}

// The subtree condition must not be empty, because the terms added after it start with "and". Type
// 2 with status 3, for example, adds " and fAssetType='2' and fUseStatus='3'" behind the subtree
// and the scope. The indexes can go in as text because the range checks admit only the digits 1 to
// 3; an index outside the handled values adds nothing.
AssetListTail TreeNodeTail(const BoundStatement& subtree, int typeIndex, int statusIndex)
{
    AssetListTail tail;
    tail.searched = true;
    BoundStatement terms = subtree;
    const QString scope = DataScopeTerms();
    if (!scope.isEmpty())
        terms.append(QStringLiteral(" And ") + scope);
    if (typeIndex >= 1 && typeIndex <= 3)
        terms.append(QStringLiteral(" and fAssetType='%1'").arg(typeIndex));
    // Type 4 is no stored code: it is type '1' narrowed by the join to assets that others name as
    // their parent.
    if (typeIndex == 4) {
        tail.join = MainWithAttachedJoin();
        terms.append(QStringLiteral(" and fAssetType='1'"));
    }
    if (statusIndex >= 1 && statusIndex <= 3)
        terms.append(QStringLiteral(" and fUseStatus='%1'").arg(statusIndex));
    tail.where = BoundStatement(QStringLiteral(" where ")).append(terms);
    tail.order = kOrder;
    return tail;
}

BoundStatement AssetSubtreeCondition(TreeKind kind, const QString& fullPath)
{
    // The asset's column, the tree table, its key and the node's full path there.
    struct Tree {
        const char* assetColumn;
        const char* table;
        const char* key;
        const char* path;
    };
    // The style tree's path column is compared as it stands, while the other two trees append the
    // row's own id to the parent path to get the full path.
    Tree tree{"fStyleId", "tStyle", "fStyleID", "fParentIDPath"};
    if (kind == TreeKind::Department)
        tree = {"fDepartId", "tDepartment", "fDepartID", "fParentIDPath || fDepartID"};
    else if (kind == TreeKind::StoreSite)
        tree = {"fStoreSiteId", "tStoreSite", "fStoreID", "fParentIDPath || fStoreID"};
    BoundStatement out(QLatin1String(tree.assetColumn) + QStringLiteral(" in (select ") + QLatin1String(tree.key)
                       + QStringLiteral(" from ") + QLatin1String(tree.table) + QStringLiteral(" where "));
    out.append(CodeTreeFilter::SubtreeFragment(QLatin1String(tree.path), fullPath));
    out.append(QStringLiteral(")"));
    return out;
}

QString QuotedAlias(const QString& label)
{
    if (label.isEmpty())
        return QString();
    // Doubling the inner quotes keeps a quote in the label from ending the identifier early.
    QString inner = label;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Three outcomes must be told apart: a failed read sets error, none or several categories leave
// singleCategory false without an error, and one category fills select and columns. If only the
// label read fails, singleCategory is already true and columns is an empty set, so error has to be
// checked as well.
ExtendAttributes CollectExtendAttributes(Connection& conn, const AssetListTail& tail)
{
    ExtendAttributes out;
    // The ordering is left out because fBarCode is neither grouped nor aggregated in this query.
    const BoundStatement condition = tail.withoutOrder();
    Recordset styles = conn.query(QStringLiteral("Select fStyleID From v_AssetsStock ") + condition.text
                                      + QStringLiteral(" Group by fStyleID"),
                                  condition.values);
    if (!styles.isOpen()) {
        out.error = styles.error();
        return out;
    }
    // Grouping gives one row per category: fifty assets of one style count as 1, an empty list as
    // 0.
    if (styles.recordCount() != 1)
        return out;
    out.singleCategory = true;
    out.columns = std::make_shared<cls_Sys_RptSetDet>();
    Recordset labels = conn.query(
        QStringLiteral("SELECT fExtendVal, fExtendDscp FROM tStyleExtendDscp WHERE fStyleId = ?"),
        {styles.text(QStringLiteral("fStyleID"))});
    if (!labels.isOpen()) {
        out.error = labels.error();
        return out;
    }
    QSet<QString> seen;
    for (labels.moveFirst(); !labels.eof(); labels.moveNext()) {
        const QString slot = labels.text(QStringLiteral("fExtendVal")).trimmed();
        const QString label = labels.text(QStringLiteral("fExtendDscp")).trimmed();
        // Stored rows name a column and an alias: only the thirty slots may stand
        // as a column, and a slot is listed once.
        if (!IsExtendSlot(slot) || label.isEmpty() || seen.contains(slot.toLower()))
            continue;
        // Marked only once a row is accepted, so a row with an empty label does not block a later
        // one for the same slot. The lower case makes "fExtend03" and "FEXTEND03" one slot.
        seen.insert(slot.toLower());
        // Each item starts with a comma, so the text can follow an existing select list: slot
        // fExtend03 labelled Color gives , fExtend03 as "Color".
        out.select += QStringLiteral(", ") + slot + QStringLiteral(" as ") + QuotedAlias(label);
        auto col = std::make_shared<cls_Sys_RptSetDetPro>();
        col->dRsd_FNo = QStringLiteral("RS05000010");
        col->dRsd_ChineseName = label;
        col->dRsd_EnglishName = slot;
        col->dRsd_ExpressionCN = slot;
        col->dRsd_ExpressionEN = slot;
        col->dRsd_ClassName = QStringLiteral("d") + slot;
        col->dRsd_FieldName = slot;
        col->dRsd_FieldType = QStringLiteral("string");
        col->dRsd_IsVisible = true;
        col->dRsd_Width = 10;
        out.columns->AddFromCls(col);
    }
    return out;
}

// Without ids the result is empty rather than "in ()", and callers test for that. A given order
// must start with a blank.
BoundStatement SelectedAssetsStatement(const QStringList& ids, const QString& order)
{
    if (ids.isEmpty())
        return {};
    BoundStatement where(QStringLiteral(" where fAssetId in (") + placeholders(int(ids.size())) + QLatin1Char(')'),
                         valuesOf(ids));
    BoundStatement out(QStringLiteral("select * from v_AssetsStock"));
    out.append(WithDataScope(where, DataScopeTerms()));
    out.append(order);
    return out;
}

BoundStatement ListedAssetsStatement(const AssetListTail& tail)
{
    // Before the first search nothing is listed, so nothing is offered.
    if (!tail.searched)
        return BoundStatement(QStringLiteral("select * from v_AssetsStock where 1=2"));
    BoundStatement out(QStringLiteral("select * from v_AssetsStock"));
    out.append(tail.full());
    return out;
}

// Adds no scope of its own, because the functions that build a tail have already put it into the
// condition.
BoundStatement TickedInListStatement(const AssetListTail& tail, const QStringList& ids)
{
    if (ids.isEmpty() || !tail.searched)
        return {};
    BoundStatement out(QStringLiteral("select * from v_AssetsStock"));
    out.append(tail.join);
    BoundStatement ticked(QStringLiteral("fAssetId in (") + placeholders(int(ids.size())) + QLatin1Char(')'),
                          valuesOf(ids));
    if (tail.where.isEmpty()) {
        out.append(QStringLiteral(" where ")).append(ticked);
    } else {
        // Trimming leaves "where " at the front, which is the 6 characters cut off. A condition "
        // where fDepartId=?" with two ids becomes " where (fDepartId=?) and (fAssetId in (?,?))".
        // The brackets keep an "or" inside the condition from letting unticked rows in.
        out.append(QStringLiteral(" where (") + tail.where.text.trimmed().mid(6) + QStringLiteral(") and ("));
        // Only text was appended above, so the condition's values are added by hand, and before
        // the ids, to match the order of the marks.
        out.values += tail.where.values;
        out.append(ticked).append(QStringLiteral(")"));
    }
    out.append(tail.order);
    return out;
}

BoundStatement DepartmentsOfSelection(const QStringList& ids)
{
    BoundStatement selection = SelectedAssetsStatement(ids);
    if (selection.isEmpty())
        return {};
    // Relies on the selection starting with exactly "select *"; the marks and their values stay
    // untouched. No order is passed to the selection, so the grouping can follow its condition
    // directly.
    selection.text.replace(0, int(QStringLiteral("select *").size()), QStringLiteral("select fDepartName"));
    selection.append(QStringLiteral(" Group by fDepartName"));
    return selection;
}

} // namespace temvora
