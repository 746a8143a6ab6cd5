// The statements and figures of the consumables in-out reports.
#include "consumables/reports/InOutReport.h"

#include "basedata/CodeTree.h"
#include "consumables/ConsumableCatalog.h"
#include "core/Fixed.h"
#include "core/Gbk.h"
#include "core/Recordset.h"
#include "core/SystemSettings.h"

#include <QHash>
#include <array>
#include <QSqlError>
#include <QSqlQuery>

namespace temvora {

namespace {

// Builds the SQL of the goods-in and issue reports and turns the results into rows of text. A
// shape fixes the tables, columns and price places for one report form, and a grouping and a node
// narrow what is read. The detail report streams one joined statement, the bill summary reads one
// list, and the category and party summaries match a list of groups with a separate statement of
// sums. Cells are handed on by position, so the select lists, the report columns and the cell
// indexes in RunInOutReport() must change together.
const QString kInOutTotal = QStringLiteral("总计");

// Derives the names from kind and model, so the two models differ only by the suffix "Order" and
// the price places. A batch goods-in report, for example, reads tExpendableRukuOrder,
// tExpendableRukuDetOrder and v_ExpendableOrder with 3 places, while the general one drops the
// suffix and uses 2.
InOutReportShape inOutShape(const QString& form, InOutKind kind, StockModel model)
{
    InOutReportShape s;
    s.formName = form;
    s.kind = kind;
    s.model = model;
    s.goodsIn = kind == InOutKind::GoodsInSummary || kind == InOutKind::GoodsInDetail;
    s.detail = kind == InOutKind::GoodsInDetail || kind == InOutKind::IssueDetail;
    const QString twin = model == StockModel::Batch ? QStringLiteral("Order") : QString();
    if (s.goodsIn) {
        s.title = s.detail ? QStringLiteral("入库明细统计表") : QStringLiteral("入库汇总统计表");
        s.billTable = QStringLiteral("tExpendableRuku") + twin;
        s.lineTable = QStringLiteral("tExpendableRukuDet") + twin;
        s.idColumn = QStringLiteral("fERukuID");
        s.dateColumn = QStringLiteral("fERukuDate");
        s.lineIdColumn = QStringLiteral("fERukuDetID");
    } else {
        s.title = s.detail ? QStringLiteral("出库明细统计表") : QStringLiteral("出库汇总统计表");
        s.billTable = QStringLiteral("tExpendableChuku") + twin;
        s.lineTable = QStringLiteral("tExpendableChukuDet") + twin;
        s.idColumn = QStringLiteral("fEChukuID");
        s.dateColumn = QStringLiteral("fEChukuDate");
        s.lineIdColumn = QStringLiteral("fEChukuDetID");
    }
    s.itemView = QStringLiteral("v_Expendable") + twin;
    s.priceDecimals = model == StockModel::Batch ? 3 : 2;
    return s;
}

// Year first with zero padding makes text order equal date order, so the range conditions also
// hold where dates are compared as text.
QString inOutDateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Bills and their lines, with the item view and, where the grouping needs it, the
// supplier, the department and the receiver.
QString inOutFrom(const InOutReportShape& s, InOutGrouping g)
{
    // The inner join drops a bill that has no lines. The left join keeps a line whose item is not
    // in the item view, with its item columns null.
    QString sql = QStringLiteral(" FROM %1 b INNER JOIN %2 a ON a.%3 = b.%3 LEFT JOIN %4 c ON c.fENo = a.fENo")
                      .arg(s.billTable, s.lineTable, s.idColumn, s.itemView);
    // Alias d stands for the supplier here and for the department below. The two conditions
    // exclude each other on goodsIn, so the alias is not declared twice in one statement.
    if (s.goodsIn && g == InOutGrouping::Party)
        sql += QStringLiteral(" LEFT JOIN tManufacturer d ON d.fManufId = b.fSupplierId");
    if (!s.goodsIn && g == InOutGrouping::Party)
        sql += QStringLiteral(" LEFT JOIN tDepartment d ON d.fDepartID = b.fEDepartId");
    // Only the issue detail selects the receiver's name, so the sums do without this join.
    if (!s.goodsIn && s.detail)
        sql += QStringLiteral(" LEFT JOIN tKeeper k ON k.fKeepID = b.fEReceiverId");
    return sql;
}

// The posted bills of the range and the node.
BoundStatement inOutWhere(const InOutReportShape& s, InOutGrouping g, const InOutNode& node, const QDate& start,
                          const QDate& end)
{
    // Both ends of the range are inclusive. Values are bound in the order their placeholders
    // appear, so a condition added later must be appended together with its value.
    BoundStatement w(QStringLiteral(" WHERE b.fState = '1' AND b.%1 >= ").arg(s.dateColumn));
    w.bind(inOutDateText(start)).append(QStringLiteral(" AND b.%1 <= ").arg(s.dateColumn)).bind(inOutDateText(end));
    switch (g) {
    case InOutGrouping::Category:
        // The category root still filters: a line whose item has no category path, or is not in
        // the item view, is left out. Below the root, the path must match the subtree of the
        // node's key.
        if (node.root) {
            w.append(QStringLiteral(" AND c.fEStyleIDPath IS NOT NULL"));
        } else {
            const SubtreeCondition m = SubtreeMatch(QStringLiteral("c.fEStyleIDPath"), node.key);
            w.append(BoundStatement(QStringLiteral(" AND ") + m.sql, m.params));
        }
        break;
    case InOutGrouping::Party:
        if (s.goodsIn) {
            // The supplier is a flat list, so a node is matched by its id alone. The root leaves
            // out bills that name no supplier.
            if (node.root)
                w.append(QStringLiteral(" AND b.fSupplierId IS NOT NULL"));
            else
                w.append(QStringLiteral(" AND b.fSupplierId = ")).bind(node.key);
        } else if (node.root) {
            // This tests the joined department row and not the bill's own column, so a bill whose
            // department id has no row in tDepartment is left out as well.
            w.append(QStringLiteral(" AND d.fDepartID IS NOT NULL"));
        } else {
            // The department path is completed with the department's own id before matching, so
            // the chosen department counts along with those under it. InOutListStatement() uses
            // the same expression; if the two differed, rows and sums would cover different
            // departments.
            const SubtreeCondition m = SubtreeMatch(QStringLiteral("(d.fParentIDPath || d.fDepartID)"), node.key);
            w.append(BoundStatement(QStringLiteral(" AND ") + m.sql, m.params));
        }
        break;
    case InOutGrouping::Bill:
        // The root adds no condition, so the bill grouping then takes in the posted bills of the
        // whole range.
        if (!node.root)
            w.append(QStringLiteral(" AND a.%1 = ").arg(s.idColumn)).bind(node.key);
        break;
    }
    return w;
}

// Zero becomes an empty cell, in the total line too.
QString inOutQtyText(Quantity qty)
{
    return qty == Quantity() ? QString() : qty.toPlainString();
}

// Zero becomes an empty cell unless keepZero is set, which the rows of the bill summary use so
// that a bill worth nothing still shows its amount.
QString inOutMoneyText(Money money, bool keepZero = false)
{
    if (money == Money() && !keepZero)
        return QString();
    return money.toPlainString();
}

} // namespace

const std::vector<InOutReportShape>& InOutReportShapes()
{
    // Built once on first use and never changed afterwards, so the pointers that
    // InOutReportShapeByForm() returns into this vector stay valid while the program runs. Two
    // models with four kinds give eight shapes.
    static const std::vector<InOutReportShape> shapes = [] {
        std::vector<InOutReportShape> v;
        for (StockModel model : {StockModel::General, StockModel::Batch}) {
            const QString twin = model == StockModel::Batch ? QStringLiteral("Order") : QString();
            v.push_back(inOutShape(QStringLiteral("frm_Exp_RukuSummaryReport") + twin, InOutKind::GoodsInSummary, model));
            v.push_back(inOutShape(QStringLiteral("frm_Exp_RukuDetailReport") + twin, InOutKind::GoodsInDetail, model));
            v.push_back(inOutShape(QStringLiteral("frm_Exp_ChukuSummaryReport") + twin, InOutKind::IssueSummary, model));
            v.push_back(inOutShape(QStringLiteral("frm_Exp_ChukuDetailReport") + twin, InOutKind::IssueDetail, model));
        }
        return v;
    }();
    return shapes;
}

// Ignores case in the form name and returns nullptr for a form that is not one of these reports,
// so the result needs a check before use.
const InOutReportShape* InOutReportShapeByForm(const QString& formName)
{
    for (const InOutReportShape& s : InOutReportShapes())
        if (s.formName.compare(formName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString InOutGroupingName(const InOutReportShape& shape, InOutGrouping grouping)
{
    switch (grouping) {
    case InOutGrouping::Category: return QStringLiteral("分类");
    case InOutGrouping::Party: return shape.goodsIn ? QStringLiteral("供应商") : QStringLiteral("部门");
    case InOutGrouping::Bill: return shape.goodsIn ? QStringLiteral("入库单") : QStringLiteral("出库单");
    }
    return {};
}

// Differs from InOutGroupingName() where the longer wording is wanted: "物品分类" instead of "分类", and
// "领用部门" instead of "部门". The short names must stay short, because InOutReportColumns() joins them
// with "编号" and "名称" to make headings.
QString InOutGroupingCaption(const InOutReportShape& shape, InOutGrouping grouping)
{
    switch (grouping) {
    case InOutGrouping::Category: return QStringLiteral("物品分类");
    case InOutGrouping::Party: return shape.goodsIn ? QStringLiteral("供应商") : QStringLiteral("领用部门");
    case InOutGrouping::Bill: return InOutGroupingName(shape, grouping);
    }
    return {};
}

// The number of columns is part of the contract with RunInOutReport(): 4 for a category or party
// summary, 6 for a bill summary and 9 for a detail. The detail reaches 9 on both sides, with two
// leading columns followed by the seven item columns. A column added here needs a matching cell
// there.
std::vector<InOutColumn> InOutReportColumns(const InOutReportShape& s, InOutGrouping g, bool en)
{
    auto t = [en](const char* zh, const char* english) {
        return en ? QString::fromUtf8(english) : QString::fromUtf8(zh);
    };
    const QString name = InOutGroupingName(s, g);
    std::vector<InOutColumn> c;
    if (!s.detail) {
        if (g != InOutGrouping::Bill) {
            // The Chinese heading is put together from the grouping name, so suppliers give
            // "供应商编号" and departments "部门编号"; in English the heading is the same for both.
            c.push_back({en ? QStringLiteral("ItemNo") : name + QStringLiteral("编号"), 15});
            c.push_back({en ? QStringLiteral("ItemName") : name + QStringLiteral("名称"), 40});
            c.push_back({t("数量", "Qty"), 15, -1, false, true});
            c.push_back({t("金额", "Money"), 18, 2});
        } else if (s.goodsIn) {
            c.push_back({t("入库单号", "Bill No"), 12});
            c.push_back({t("入库日期", "Date"), 12});
            c.push_back({t("单据摘要", "Summary"), 24, -1, true});
            c.push_back({t("采购员", "Buyer Name"), 10, -1, true});
            c.push_back({t("供应商", "Supplier"), 16});
            c.push_back({t("合计金额", "Money"), 12, 2});
        } else {
            c.push_back({t("出库单号", "Bill No"), 12});
            c.push_back({t("出库日期", "Date"), 12});
            c.push_back({t("单据摘要", "Summary"), 24, -1, true});
            c.push_back({t("领用部门", "Depart"), 16, -1, true});
            c.push_back({t("领用人", "Receiver"), 10});
            c.push_back({t("合计金额", "Money"), 12, 2});
        }
        return c;
    }
    if (s.goodsIn) {
        switch (g) {
        case InOutGrouping::Category:
            c.push_back({t("分类编号", "ItemNo"), 9});
            c.push_back({t("分类名称", "ItemName"), 12});
            break;
        case InOutGrouping::Party:
            c.push_back({t("供应商编号", "ItemNo"), 9});
            c.push_back({t("供应商名称", "ItemName"), 12});
            break;
        case InOutGrouping::Bill:
            c.push_back({t("入库单编号", "Bill No"), 9});
            c.push_back({t("入库日期", "Date"), 12});
            break;
        }
    } else {
        switch (g) {
        case InOutGrouping::Category: c.push_back({t("分类名称", "ItemName"), 12}); break;
        case InOutGrouping::Party: c.push_back({t("领用部门", "ItemName"), 12}); break;
        case InOutGrouping::Bill: c.push_back({t("出库单编号", "Bill No"), 12}); break;
        }
        // Takes the second leading place, which is why the issue groupings above add one column
        // where goods-in adds two.
        c.push_back({t("领用人", "Receiver"), 9});
    }
    c.push_back({t("物品编号", "No"), 13});
    c.push_back({t("物品名称", "Name"), 15});
    c.push_back({t("规格型号", "Spec"), 10});
    c.push_back({t("单位", "Unit"), 5});
    c.push_back({t("单价", "UnitPrice"), 8, s.priceDecimals});
    c.push_back({t("数量", "Qty"), 7, -1, false, true});
    c.push_back({t("金额", "Money"), 9, 2});
    return c;
}

// The return value tells only whether the database could be read. An id that does not exist gives
// true with *found false and an empty key; a failed read gives false with the reason in *error.
// The node comes back as a non-root node, so a caller wanting the root has to set that itself.
bool LookUpInOutNode(Connection& conn, const InOutReportShape& s, InOutGrouping g, const QString& id,
                     InOutNode* node, bool* found, QString* error)
{
    *found = false;
    node->root = false;
    node->key.clear();
    QString path;
    switch (g) {
    case InOutGrouping::Category:
    case InOutGrouping::Party:
        // Categories and departments are trees, so their key is built from the stored path and can
        // match a whole subtree. Suppliers take the other branch, where the id itself is the key.
        if (g == InOutGrouping::Category || !s.goodsIn) {
            const CodeTreeShape& tree =
                TreeShapeOf(g == InOutGrouping::Category ? TreeKind::ConsumableCategory : TreeKind::Department);
            if (!ReadNodePath(conn, tree, id, &path, found, error))
                return false;
            if (*found)
                node->key = SubtreeKey(tree, id, path);
            return true;
        } else {
            const Recordset rs = conn.query(QStringLiteral("SELECT fManufId FROM tManufacturer WHERE fManufId = ?"), {id});
            if (!rs.isOpen()) {
                *error = rs.error();
                return false;
            }
            *found = rs.recordCount() > 0;
        }
        break;
    case InOutGrouping::Bill: {
        // The state of the bill is not checked here, so an unposted bill is found too, yet its
        // report stays without lines because the report statements ask for fState = '1'.
        const Recordset rs = conn.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(s.idColumn, s.billTable), {id});
        if (!rs.isOpen()) {
            *error = rs.error();
            return false;
        }
        *found = rs.recordCount() > 0;
        break;
    }
    }
    // Reached only for suppliers and bills; the tree branch has set its own key and returned.
    if (*found)
        node->key = id;
    return true;
}

// The dates matter only to the bill grouping. Category and party lists name their groups whether
// or not anything moved in the range, and RunInOutReport() leaves the figures of idle groups
// empty. It reads the id, number and name from columns 0 to 2.
BoundStatement InOutListStatement(const InOutReportShape& s, InOutGrouping g, const InOutNode& node,
                                  const QDate& start, const QDate& end)
{
    switch (g) {
    case InOutGrouping::Category: {
        BoundStatement st(QStringLiteral("SELECT fEStyleID AS gid, fEStyleNo AS gno, fEStyleName AS gname "
                                         "FROM tExpendableStyle WHERE "));
        if (node.root) {
            st.append(QStringLiteral("fParentIDPath IS NOT NULL"));
        } else {
            const SubtreeCondition m = SubtreeMatch(QStringLiteral("fParentIDPath"), node.key);
            st.append(BoundStatement(m.sql, m.params));
        }
        return st.append(QStringLiteral(" ORDER BY fEStyleNo, fEStyleID"));
    }
    case InOutGrouping::Party:
        if (s.goodsIn) {
            BoundStatement st(QStringLiteral("SELECT fManufId AS gid, fManufNo AS gno, fManufName AS gname FROM tManufacturer"));
            if (!node.root)
                st.append(QStringLiteral(" WHERE fManufId = ")).bind(node.key);
            return st.append(QStringLiteral(" ORDER BY fManufNo, fManufId"));
        } else {
            BoundStatement st(QStringLiteral("SELECT fDepartID AS gid, fDepartNo AS gno, fDepartName AS gname FROM tDepartment"));
            if (!node.root) {
                const SubtreeCondition m = SubtreeMatch(QStringLiteral("(fParentIDPath || fDepartID)"), node.key);
                st.append(BoundStatement(QStringLiteral(" WHERE ") + m.sql, m.params));
            }
            // Ordering by the full path follows the department tree instead of the department
            // numbers.
            return st.append(QStringLiteral(" ORDER BY fParentIDPath || fDepartID, fDepartName"));
        }
    case InOutGrouping::Bill: {
        // The bill's money as the bill views give it: its lines, each rounded to the cent.
        BoundStatement st(QStringLiteral("SELECT b.%1, b.%2, b.fESummary, ").arg(s.idColumn, s.dateColumn));
        if (s.goodsIn)
            st.append(QStringLiteral("k.fKeeperName AS fEBuyerName, m.fManufName, "));
        else
            st.append(QStringLiteral("dp.fDepartName AS fEDepartName, k.fKeeperName AS fEReceiverName, "));
        // A subquery instead of a join keeps a posted bill without lines in the list, with money
        // 0. Rounding comes before adding: two lines of 2 at 0.333 give 0.67 + 0.67 = 1.34, where
        // rounding the sum 1.332 would give 1.33.
        st.append(QStringLiteral("(SELECT COALESCE(SUM(ROUND(x.fEPrice * x.fEQty, 2)), 0) FROM %1 x WHERE x.%2 = b.%2) "
                                 "AS sumfEMoney FROM %3 b ")
                      .arg(s.lineTable, s.idColumn, s.billTable));
        if (s.goodsIn)
            st.append(QStringLiteral("LEFT JOIN tKeeper k ON k.fKeepID = b.fEBuyerId "
                                     "LEFT JOIN tManufacturer m ON m.fManufId = b.fSupplierId"));
        else
            st.append(QStringLiteral("LEFT JOIN tDepartment dp ON dp.fDepartID = b.fEDepartId "
                                     "LEFT JOIN tKeeper k ON k.fKeepID = b.fEReceiverId"));
        st.append(QStringLiteral(" WHERE b.fState = '1' AND b.%1 >= ").arg(s.dateColumn)).bind(inOutDateText(start));
        st.append(QStringLiteral(" AND b.%1 <= ").arg(s.dateColumn)).bind(inOutDateText(end));
        if (!node.root)
            st.append(QStringLiteral(" AND b.%1 = ").arg(s.idColumn)).bind(node.key);
        return st.append(QStringLiteral(" ORDER BY b.%1").arg(s.idColumn));
    }
    }
    return {};
}

// Meant for the category and party groupings; bills carry their money in the list statement. Sums
// are kept per direct category or department and not rolled up into parents, so adding the rows of
// a parent and its children counts no line twice.
BoundStatement InOutSumStatement(const InOutReportShape& s, InOutGrouping g, const InOutNode& node,
                                 const QDate& start, const QDate& end)
{
    const QString column = g == InOutGrouping::Category ? QStringLiteral("c.fEStyleID")
                           : s.goodsIn                 ? QStringLiteral("b.fSupplierId")
                                                       : QStringLiteral("b.fEDepartId");
    BoundStatement st(QStringLiteral("SELECT %1 AS gid, SUM(a.fEQty) AS q, SUM(ROUND(a.fEPrice * a.fEQty, 2)) AS m")
                          .arg(column));
    st.append(inOutFrom(s, g));
    st.append(inOutWhere(s, g, node, start, end));
    return st.append(QStringLiteral(" GROUP BY %1").arg(column));
}

// The select list has nine columns in the order of the report columns: two for the group, then
// number, name, specification, unit, price, quantity and money.
BoundStatement InOutDetailStatement(const InOutReportShape& s, InOutGrouping g, const InOutNode& node,
                                    const QDate& start, const QDate& end)
{
    QString head;
    QString order;
    // Nulls first on both engines.
    const QString tail = QStringLiteral(", COALESCE(c.fENo, ''), b.%1, a.%2").arg(s.dateColumn, s.lineIdColumn);
    if (s.goodsIn) {
        switch (g) {
        case InOutGrouping::Category:
            head = QStringLiteral("c.fEStyleNo AS g1, c.fEStyleName AS g2");
            order = QStringLiteral("COALESCE(c.fEStyleNo, '')") + tail;
            break;
        case InOutGrouping::Party:
            head = QStringLiteral("d.fManufNo AS g1, d.fManufName AS g2");
            order = QStringLiteral("COALESCE(d.fManufNo, '')") + tail;
            break;
        case InOutGrouping::Bill:
            head = QStringLiteral("b.%1 AS g1, b.%2 AS g2").arg(s.idColumn, s.dateColumn);
            // The date is left out of this order because it is the same for the lines of one bill;
            // the line id settles ties between lines of the same item.
            order = QStringLiteral("b.%1, COALESCE(c.fENo, ''), a.%2").arg(s.idColumn, s.lineIdColumn);
            break;
        }
    } else {
        switch (g) {
        case InOutGrouping::Category:
            head = QStringLiteral("c.fEStyleName AS g1");
            order = QStringLiteral("COALESCE(c.fEStyleNo, '')") + tail;
            break;
        case InOutGrouping::Party:
            head = QStringLiteral("d.fDepartName AS g1");
            // The setting chooses the order of departments: 1 sorts by number, any other value by
            // name.
            order = (SystemSettings.DepartmentSort == 1 ? QStringLiteral("COALESCE(d.fDepartNo, '')") : QStringLiteral("COALESCE(d.fDepartName, '')")) + tail;
            break;
        case InOutGrouping::Bill:
            head = QStringLiteral("b.%1 AS g1").arg(s.idColumn);
            order = QStringLiteral("b.%1, COALESCE(c.fENo, ''), a.%2").arg(s.idColumn, s.lineIdColumn);
            break;
        }
        head += QStringLiteral(", k.fKeeperName AS g2");
    }
    BoundStatement st(QStringLiteral("SELECT ") + head +
                      QStringLiteral(", c.fENo, c.fEName, c.fESpecMod, c.fEUnit, a.fEPrice, a.fEQty, "
                                     "ROUND(a.fEPrice * a.fEQty, 2) AS fEMoney"));
    st.append(inOutFrom(s, g));
    st.append(inOutWhere(s, g, node, start, end));
    return st.append(QStringLiteral(" ORDER BY ") + order);
}

// Hands the rows to the sink and ends a successful run with a total line, even when nothing was
// found. A detail that fails midway has already emitted rows, so a sink that stores them must
// discard them when this returns false.
bool RunInOutReport(Connection& conn, const InOutReportShape& s, InOutGrouping g, const InOutNode& node,
                    const QDate& start, const QDate& end, const InOutRowSink& emitRow, QString* error)
{
    Quantity totalQty;
    Money totalMoney;
    // The language changes only the headings and not their number, so either value gives the right
    // count.
    const int cols = int(InOutReportColumns(s, g, false).size());
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (s.detail) {
        const BoundStatement st = InOutDetailStatement(s, g, node, start, end);
        // Read straight from the forward-only result and handed on row by row: a
        // detail runs to many lines, and none of them is kept here.
        std::array<QString, 9> cells;
        // The cells array is reused for each line, so the sink has to copy any text it wants to
        // keep after it returns.
        const bool ok = conn.select(st.text, st.values, [&](QSqlQuery& q) {
            const Recordset::ExactNumerics exact(q);
            while (q.next()) {
                // A line's price as stored, to the four places a batch price may carry.
                const Fixed<4> price = Fixed<4>::fromValue(exact.value(6));
                const Quantity qty = Quantity::fromValue(exact.value(7));
                const Money money = Money::fromValue(exact.value(8));
                // Adds the money already rounded per line, so the total agrees with the lines
                // above it.
                totalQty += qty;
                totalMoney += money;
                for (int c = 0; c < 6; ++c)
                    cells[size_t(c)] = q.value(c).toString();
                cells[6] = price == Fixed<4>() ? QString() : price.toPlainString();
                cells[7] = inOutQtyText(qty);
                cells[8] = inOutMoneyText(money);
                emitRow(cells.data(), int(cells.size()));
            }
            // next() returns false both at the end of the result and on an error; without this
            // check a broken read would pass for a complete report.
            return q.lastError().type() == QSqlError::NoError;
        });
        if (!ok)
            return fail(conn.lastError());
        // The price cell at index 6 stays empty, as a sum of unit prices would mean nothing.
        std::vector<QString> total(static_cast<size_t>(cols));
        total[0] = kInOutTotal;
        total[7] = inOutQtyText(totalQty);
        total[8] = inOutMoneyText(totalMoney);
        emitRow(total.data(), cols);
        return true;
    }
    const BoundStatement list = InOutListStatement(s, g, node, start, end);
    const Recordset rows = conn.query(list.text, list.values);
    if (!rows.isOpen())
        return fail(rows.error());
    if (g == InOutGrouping::Bill) {
        for (int r = 0; r < rows.recordCount(); ++r) {
            const Money money = Money::fromValue(rows.valueAt(r, 5));
            totalMoney += money;
            const QString cells[] = {rows.textAt(r, 0), rows.textAt(r, 1), rows.textAt(r, 2),
                                     rows.textAt(r, 3), rows.textAt(r, 4), inOutMoneyText(money, true)};
            emitRow(cells, 6);
        }
        std::vector<QString> total(static_cast<size_t>(cols));
        total[0] = kInOutTotal;
        // Unlike the bill rows, the total leaves zero empty, so a range without bills ends in a
        // line with only the caption.
        total[5] = inOutMoneyText(totalMoney);
        emitRow(total.data(), cols);
        return true;
    }
    const BoundStatement sums = InOutSumStatement(s, g, node, start, end);
    const Recordset summed = conn.query(sums.text, sums.values);
    if (!summed.isOpen())
        return fail(summed.error());
    QHash<QString, std::pair<Quantity, Money>> byId;
    // A sum with a null id belongs to no listed group and is skipped.
    for (int r = 0; r < summed.recordCount(); ++r)
        if (!summed.valueAt(r, 0).isNull())
            byId.insert(summed.textAt(r, 0), {Quantity::fromValue(summed.valueAt(r, 1)), Money::fromValue(summed.valueAt(r, 2))});
    for (int r = 0; r < rows.recordCount(); ++r) {
        const auto it = byId.constFind(rows.textAt(r, 0));
        // A group without a sum had no movement in the range; it counts as zero and shows empty
        // figures.
        const Quantity qty = it == byId.constEnd() ? Quantity() : it->first;
        const Money money = it == byId.constEnd() ? Money() : it->second;
        // The total grows from the rows being emitted and not from the sums, so it covers exactly
        // the groups listed.
        totalQty += qty;
        totalMoney += money;
        const QString cells[] = {rows.textAt(r, 1), rows.textAt(r, 2), inOutQtyText(qty), inOutMoneyText(money)};
        emitRow(cells, 4);
    }
    const QString total[] = {kInOutTotal, QString(), inOutQtyText(totalQty), inOutMoneyText(totalMoney)};
    emitRow(total, 4);
    return true;
}

// Collects the rows in memory, copying the cells because the sink's pointer is valid only during
// the call. On failure the rows gathered so far are dropped and only the error remains.
bool RunInOutReport(Connection& conn, const InOutReportShape& s, InOutGrouping g, const InOutNode& node,
                    const QDate& start, const QDate& end, InOutReportResult* result)
{
    result->rows.clear();
    result->error.clear();
    const bool ok = RunInOutReport(
        conn, s, g, node, start, end,
        [&](const QString* cells, int count) { result->rows.emplace_back(cells, cells + count); }, &result->error);
    if (!ok)
        result->rows.clear();
    return ok;
}

QString InOutPrintHeader(const QString& groupingName, const QString& nodeText, const QDate& start, const QDate& end,
                         bool english)
{
    // Fitting the first part to 78 before the dates are added keeps them at the same place for
    // short node names. The Chinese date part takes 32 GBK bytes: 10 for the label, 10 for each
    // date and 2 for the "～".
    const QString first = GbkPad(groupingName + QStringLiteral("：") + nodeText, 78);
    const QString dates = (english ? QStringLiteral("YearMonth") : QStringLiteral("统计日期：")) + inOutDateText(start) +
                          QStringLiteral("～") + inOutDateText(end);
    return GbkPad(first + dates, 128);
}

// A date after today becomes today; today and earlier dates pass unchanged. With today at
// 2024-05-10, a picked 2024-05-12 gives 2024-05-10.
QDate InOutGuardDate(const QDate& picked, const QDate& today)
{
    return picked > today ? today : picked;
}

} // namespace temvora
