// Statements of the repair query and the cost totals.
#include "transactions/repair/RepairQuery.h"

#include "security/Rights.h"

#include <QStringList>

namespace temvora {

namespace {

// Terms joined by "and", each with its values.
struct RepairTerms {
    // Each term brings exactly one value, added in the same step, so the placeholders and the
    // values stay in the same order.
    QStringList terms;
    QVariantList values;
    // An empty value adds nothing, so a blank search box does not restrict the result. The column
    // name goes into the text as it stands and must come from code, while the value is bound.
    void equals(const QString& column, const QString& value)
    {
        if (value.isEmpty())
            return;
        terms << column + QStringLiteral(" = ?");
        values << value;
    }
    // The range is half open: 1 March to 5 March becomes >= 1 March 00:00 and < 6 March 00:00, so
    // a repair at 23:30 on the 5th still counts. An invalid date leaves its side open.
    void days(const Dialect& dialect, const QString& column, const QDate& from, const QDate& to)
    {
        if (from.isValid()) {
            terms << column + QStringLiteral(" >= ") + dialect.typedParam(QStringLiteral("timestamp"));
            values << dialect.dateTimeParam(QDateTime(from, QTime(0, 0)));
        }
        if (to.isValid()) {
            terms << column + QStringLiteral(" < ") + dialect.typedParam(QStringLiteral("timestamp"));
            values << dialect.dateTimeParam(QDateTime(to.addDays(1), QTime(0, 0)));
        }
    }
    // The extra term is joined last and brings no values, so it must not hold a placeholder. With
    // no terms at all the result is an empty statement, which callers can append without leaving a
    // bare "where".
    BoundStatement where(const QString& extra = QString()) const
    {
        QStringList all = terms;
        if (!extra.isEmpty())
            all << extra;
        if (all.isEmpty())
            return BoundStatement();
        return BoundStatement(QStringLiteral(" where ") + all.join(QStringLiteral(" and ")), values);
    }
};

} // namespace

BoundStatement RepairQueryCondition(const Dialect& dialect, const RepairQueryTerms& t)
{
    RepairTerms w;
    w.equals(QStringLiteral("fStyleName"), t.styleName.trimmed());
    w.equals(QStringLiteral("fBarCode"), t.barcode.trimmed());
    // Only 0 and 1 become a term; 2, or another number, leaves repaired and unrepaired records
    // together.
    if (t.result == 0 || t.result == 1)
        w.equals(QStringLiteral("fResult"), QString::number(t.result));
    w.equals(QStringLiteral("fShop"), t.shop.trimmed());
    if (t.useDates)
        w.days(dialect, QStringLiteral("fRepairDate"), t.from, t.to);
    return w.where();
}

BoundStatement RepairQueryStatement(const Dialect& dialect, const RepairQueryTerms& terms)
{
    BoundStatement s(QStringLiteral("SELECT * FROM v_rpt_repair"));
    s.append(RepairQueryCondition(dialect, terms));
    s.append(QStringLiteral(" ORDER BY fRepairDate, fID"));
    return s;
}

std::optional<qint64> RepairShopCount(Connection& conn, const BoundStatement& condition, QString* error)
{
    // COALESCE folds a missing shop into the empty one before DISTINCT, since a plain
    // COUNT(DISTINCT fShop) would skip NULLs. Shops A, A, NULL and '' count as 2.
    const QVariant n = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT COALESCE(fShop, '') AS fShop "
                                                  "FROM v_rpt_repair") + condition.text + QStringLiteral(") shops"),
                                   condition.values);
    // COUNT gives a number even for no records, so an invalid value means the query failed. The
    // empty result keeps that apart from a true count of 0, and error is written only in this
    // case.
    if (!n.isValid()) {
        *error = conn.lastError();
        return std::nullopt;
    }
    return n.toLongLong();
}

BoundStatement RepairBillStatement(const BoundStatement& condition)
{
    // The condition names the view's columns unqualified; the view is wrapped so
    // that the asset view's columns of the same names do not clash.
    BoundStatement s(QStringLiteral("SELECT r.*, v.fOrderDate, v.fNumber, v.fMoney AS fAssetMoney FROM "
                                    "(SELECT * FROM v_rpt_repair"));
    s.append(condition);
    s.append(QStringLiteral(") r INNER JOIN v_AssetsStock v ON v.fAssetId = r.fAssetId"));
    return s;
}

// Totals run over the repair records, with the asset and its names joined to them. An asset with
// three repairs costing 100, NULL and 50 gives fIDCount 3 and fMoneyTotal 150, because SUM passes
// over NULL while fID is counted for each record.
BoundStatement RepairTotalsStatement(const Dialect& dialect, const RepairTotalTerms& t)
{
    RepairTerms w;
    w.equals(QStringLiteral("s.fStyleName"), t.styleName);
    w.equals(QStringLiteral("d.fDepartName"), t.departName);
    w.equals(QStringLiteral("a.fBarCode"), t.barcode);
    w.equals(QStringLiteral("r.fShop"), t.shop);
    if (t.useDates)
        w.days(dialect, QStringLiteral("r.fRepairDate"), t.from, t.to);
    // The scope text may begin with " And ", ready to follow other conditions. where() puts in its
    // own "and", so those five characters are cut; otherwise a scope standing alone would give
    // "where And ...".
    QString scope = RestrictConditions(QStringLiteral("a."));
    if (scope.startsWith(QStringLiteral(" And ")))
        scope = scope.mid(5);
    // The columns in the order of the totals grid, so the rows go straight into it.
    BoundStatement s(QStringLiteral("SELECT a.fBarCode, s.fStyleName, a.fModSpec, a.fSpecMod, a.fMoney, d.fDepartName, ")
                     + dialect.dateText(QStringLiteral("a.fAccountDate")) + QStringLiteral(
        " AS fAccountDate, COUNT(r.fID) AS fIDCount, SUM(r.fMoney) AS fMoneyTotal "
        "FROM tRepair r LEFT JOIN tAssetsStock a ON a.fAssetId = r.fAssetId "
        "LEFT JOIN tDepartment d ON d.fDepartID = a.fDepartId "
        "LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId "
        "LEFT JOIN tStoreSite t ON t.fStoreID = a.fStoreSiteId"));
    s.append(w.where(scope));
    // Every selected column outside COUNT and SUM has to appear here. Grouping by fAssetId keeps
    // two assets apart even if all their shown columns are equal.
    s.append(QStringLiteral(" GROUP BY s.fStyleName, d.fDepartName, t.fStoreSiteName, a.fModSpec, a.fSpecMod, a.fMoney, "
                            "a.fAssetId, a.fBarCode, a.fAccountDate, a.fFixYears"));
    return s;
}

} // namespace temvora
