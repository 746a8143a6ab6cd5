// The present-stock lists of both stock models, matched by the category's stored
// path or the item's id, never by a shown name.
#include "consumables/reports/stock/StockQuery.h"

#include "basedata/CodeTree.h"
#include "core/Connection.h"
#include "core/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace temvora {

// Builds one select for the target and streams its rows through a callback, working out each
// line's money and the running totals on the way. Both models select the same seven columns in the
// same order and the reader takes them by position, so the two column lists and the indexes 0 to 6
// must change together. The overload without a callback wraps the streaming one and collects its
// lines.
QString StockQuerySql(const StockQueryTarget& target, QVariantList* outParams)
{
    QVariantList& params = *outParams;
    QString sql;
    if (target.model == StockModel::General) {
        sql = QStringLiteral("SELECT fENo, fEName, fEStyleName, fESpecMod, fEUnit, fEPrice, fEQty FROM v_Expendable "
                             "WHERE fEStyleIDPath IS NOT NULL");
        if (!target.stylePath.isEmpty()) {
            const SubtreeCondition c = SubtreeMatch(QStringLiteral("fEStyleIDPath"), target.stylePath);
            sql += QStringLiteral(" AND ") + c.sql;
            params += c.params;
        }
        sql += QStringLiteral(" ORDER BY fENo");
    } else {
        // The left join keeps batches whose item has no category row when everything is asked for;
        // a path condition drops them, since their path is null.
        sql = QStringLiteral("SELECT e.fENo, e.fEName, s.fEStyleName, e.fESpecMod, e.fEUnit, k.fEPrice, k.fEQty "
                             "FROM tExpendableStockOrder k INNER JOIN tExpendableOrder e ON e.fENo = k.fENo "
                             "LEFT JOIN tExpendableStyle s ON s.fEStyleID = e.fEStyleID WHERE k.fEQty > 0");
        // An item id takes precedence, and a path given with it is ignored.
        if (!target.itemId.isEmpty()) {
            sql += QStringLiteral(" AND e.fEID = ?");
            params << target.itemId;
        } else if (!target.stylePath.isEmpty()) {
            const SubtreeCondition c = SubtreeMatch(QStringLiteral("s.fParentIDPath"), target.stylePath);
            sql += QStringLiteral(" AND ") + c.sql;
            params += c.params;
        }
        sql += QStringLiteral(" ORDER BY k.fEDate, k.fESID");
    }
    return sql;
}

StockQueryResult ReadStockQuery(Connection& conn, const StockQueryTarget& target,
                                const std::function<void(const StockQueryLine&)>& emitLine)
{
    StockQueryResult result;
    QVariantList params;
    const QString sql = StockQuerySql(target, &params);
    // One object is refilled for every row, so a callback must copy what it wants to keep beyond
    // its call.
    StockQueryLine line;
    const bool ok = conn.select(sql, params, [&](QSqlQuery& q) {
        const Recordset::ExactNumerics exact(q);
        while (q.next()) {
            line.no = q.value(0).toString();
            line.name = q.value(1).toString();
            line.styleName = q.value(2).toString();
            line.model = q.value(3).toString();
            line.unit = q.value(4).toString();
            // An empty price or quantity counts as 0 rather than ending the list.
            line.price = Money::fromValue(exact.value(5));
            line.qty = Quantity::fromValue(exact.value(6));
            line.money = line.price.times(line.qty);
            result.totalQty += line.qty;
            result.totalMoney += line.money;
            emitLine(line);
        }
        // Tells a read error from the normal end of the rows, both of which end the loop.
        return q.lastError().type() == QSqlError::NoError;
    });
    result.ok = ok;
    if (!ok)
        result.error = conn.lastError();
    return result;
}

StockQueryResult ReadStockQuery(Connection& conn, const StockQueryTarget& target)
{
    std::vector<StockQueryLine> lines;
    StockQueryResult result = ReadStockQuery(conn, target, [&](const StockQueryLine& l) { lines.push_back(l); });
    // After a failure the lines stay empty, although the totals may already include rows read
    // before the error.
    if (result.ok)
        result.lines = std::move(lines);
    return result;
}

} // namespace temvora
