// The asset query panels' conditions.
#include "search/AssetQuery.h"

#include "search/Condition.h"

#include <QRegularExpression>

namespace temvora {

// Turns the inputs of an asset query panel into one condition in two forms: a text with the values
// written in, and a statement with the values bound. build goes through the inputs and hands the
// filled ones to Terms, which keeps both forms in step. An extension label is first turned into a
// column name by extendSlot, which accepts only names that pass isExtendColumn. Terms start with "
// and ", and the first of these is cut off at the end.
bool AssetQueryBuilder::isExtendColumn(const QString& text)
{
    // Accepts fextend01 to fextend30 in either letter case; fextend00, fextend1 and fextend31
    // fail.
    static const QRegularExpression slot(QStringLiteral("^fextend(0[1-9]|[12][0-9]|30)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return slot.match(text.trimmed()).hasMatch();
}

// Finds the column that holds the extension field with this label for the given style. The result
// is empty when the query fails, no row matches, or the stored name is not an extension column;
// only a failed query fills error.
QString AssetQueryBuilder::extendSlot(Connection& conn, const QString& styleId, const QString& label, QString* error)
{
    Recordset rs = conn.query(QStringLiteral("SELECT fExtendVal FROM tStyleExtendDscp WHERE fStyleId = ? AND fExtendDscp = ?"),
                              {styleId, label});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return QString();
    }
    if (rs.eof())
        return QString();
    const QString slot = rs.trimmed(QStringLiteral("fExtendVal"));
    // The name will be put into the SQL itself, where a column cannot be bound as a value, so it
    // has to pass the check first.
    return isExtendColumn(slot) ? slot : QString();
}

namespace {

// Collects the text and the statement side by side, so a condition added through it appears in
// both in the same order.
struct Terms {
    QString qualifier;
    QString text;
    BoundStatement sql;

    // Appends one comparison to both forms. The column and the operator enter the SQL as they are,
    // so they must be fixed names or checked ones; only the value is bound. With qualifier "s."
    // and fBarCode = A1, the text names tAssetsStock.fBarCode and the SQL compares s.fBarCode with
    // the bound A1.
    void add(const QString& column, const QString& shownOp, const QString& shownValue, const QString& sqlOp,
             const QVariant& value)
    {
        text += QStringLiteral(" and tAssetsStock.") + column + shownOp + shownValue;
        sql.append(QStringLiteral(" and ") + qualifier + column + sqlOp).bind(value);
    }
    // Equality on a text value. shownOp changes only the spacing in the text; the SQL operator
    // stays the same.
    void textEquals(const QString& column, const QString& value, const QString& shownOp = QStringLiteral(" = "))
    {
        add(column, shownOp, QuotedLiteral(value), QStringLiteral(" = "), value);
    }
};

} // namespace

AssetQueryCondition AssetQueryBuilder::build(const AssetQueryInputs& in, AssetQueryKind kind, Connection* conn,
                                             const QString& qualifier)
{
    static const QRegularExpression plainQualifier(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?$"));
    AssetQueryCondition out;
    Terms t;
    // A qualifier is either empty or one plain identifier with a dot, such as "s."; for anything
    // else the columns go unqualified, because it becomes part of the SQL.
    t.qualifier = plainQualifier.match(qualifier).hasMatch() ? qualifier : QString();
    const bool assets = kind == AssetQueryKind::Assets;

    // In the order of the panel's inputs.
    if (!in.styleId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fStyleId"), in.styleId);
    if (!in.modSpec.trimmed().isEmpty()) {
        QString escaped;
        // Marks the LIKE wildcards in the input, and the escape character itself, so they match
        // literally: 50%_a becomes 50!%!_a and is bound as %50!%!_a%.
        for (const QChar c : in.modSpec)
            escaped += (c == u'!' || c == u'%' || c == u'_') ? QStringLiteral("!") + c : QString(c);
        t.text += QStringLiteral(" and tAssetsStock.fModSpec Like '%") + QString(in.modSpec).replace(QLatin1Char('\''), QStringLiteral("''"))
                  + QStringLiteral("%'");
        const Dialect dialect = conn ? conn->dialect() : Dialect();
        t.sql.append(QStringLiteral(" and ") + dialect.likeInsensitive(t.qualifier + QStringLiteral("fModSpec"), QStringLiteral("?"))
                     + QStringLiteral(" ESCAPE '!'"));
        // Added to the values directly because the placeholder is already in the SQL above. It
        // must happen before the next term, as values and placeholders match by order.
        t.sql.values << QLatin1Char('%') + escaped + QLatin1Char('%');
    }
    if (!in.barCode.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fBarCode"), in.barCode);
    if (in.assetTypeIndex > 0) {
        // For the Assets kind, index 4 is sent as type 1 and marked by assetTypeIsSpecial; for the
        // other kind 4 stays 4. An index of 0 or less adds no condition.
        const int code = in.assetTypeIndex == 4 && assets ? 1 : in.assetTypeIndex;
        out.assetTypeIsSpecial = in.assetTypeIndex == 4 && assets;
        t.textEquals(QStringLiteral("fAssetType"), QString::number(code));
    }
    if (!in.storeSiteId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fStoreSiteId"), in.storeSiteId, QStringLiteral("  = "));
    if (!in.keeperId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fKeeperID"), in.keeperId);
    if (!in.departId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fDepartId"), in.departId, QStringLiteral("  = "));
    // Needs a connection for the lookup, so without one the label is ignored. After a failed
    // lookup out.error is filled, and the remaining conditions are still built.
    if (assets && !in.extendLabel.isEmpty() && conn) {
        // The slot comes from the stored labels and is used only when it is one of
        // the extension columns.
        const QString slot = extendSlot(*conn, in.styleId, in.extendLabel, &out.error);
        if (!slot.isEmpty())
            t.textEquals(slot, in.extendValue);
    }
    if (!assets && !in.purchaseNo.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fPurchaseNo"), in.purchaseNo);
    if (in.useStatusIndex > 0)
        t.textEquals(QStringLiteral("fUseStatus"), QString::number(in.useStatusIndex));
    if (!in.serial.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fSerial"), in.serial);
    if (!in.invoice.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fInvoice"), in.invoice);
    if (!in.supply.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fSupply"), in.supply);
    // Goes through add instead of textEquals because the amount is shown without quoting and bound
    // as the result of ConditionLeadingNumber, not as the typed text.
    if (!in.money.trimmed().isEmpty())
        t.add(QStringLiteral("fMoney"), QStringLiteral(" = "), LeadingNumberText(in.money), QStringLiteral(" = "),
              ConditionLeadingNumber(in.money));
    if (!in.accountNo.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fAccountNo"), in.accountNo);
    if (in.statusFlagIndex > 0)
        t.textEquals(QStringLiteral("fStatusFlag"), QString::number(in.statusFlagIndex));
    if (!in.purchaseId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fPurchaseId"), in.purchaseId);
    if (!in.quitId.trimmed().isEmpty())
        t.textEquals(QStringLiteral("fQuitID"), in.quitId);

    // The date range comes last.
    if (assets && in.dateOn) {
        // The range is closed at the start and open at the end: from 2024-03-01 to 2024-03-31 it
        // asks for >= 2024-03-01 and < 2024-04-01, so any time of day on the 31st still falls
        // inside.
        const QDate end = in.date2.addDays(1); // the end day included
        const QString d1 = in.date1.toString(QStringLiteral("yyyy-MM-dd"));
        const QString d2 = end.toString(QStringLiteral("yyyy-MM-dd"));
        const Dialect dialect = conn ? conn->dialect() : Dialect();
        t.add(QStringLiteral("fOrderDate"), QStringLiteral(" >="), QuotedLiteral(d1), QStringLiteral(" >= "),
              dialect.dateParam(in.date1));
        t.add(QStringLiteral("fOrderDate"), QStringLiteral(" <"), QuotedLiteral(d2), QStringLiteral(" < "),
              dialect.dateParam(end));
    } else if (!assets) {
        // This kind compares whole months and does so whatever dateOn says. Year and zero-padded
        // month sort as text in calendar order, 2024-09 before 2024-10, and both end months are
        // included.
        const QString m1 = in.date1.toString(QStringLiteral("yyyy-MM"));
        const QString m2 = in.date2.toString(QStringLiteral("yyyy-MM"));
        t.add(QStringLiteral("fEndDepreciationTime"), QStringLiteral(" >="), QuotedLiteral(m1), QStringLiteral(" >= "), m1);
        t.add(QStringLiteral("fEndDepreciationTime"), QStringLiteral(" <="), QuotedLiteral(m2), QStringLiteral(" <= "), m2);
        t.text += QStringLiteral(" and tAssetsStock.fUseStatus<>'3'");
        t.sql.append(QStringLiteral(" and ") + t.qualifier + QStringLiteral("fUseStatus <> ")).bind(QStringLiteral("3"));
    }

    // Without the leading " and ".
    if (!t.text.isEmpty())
        out.text = t.text.mid(5);
    if (!t.sql.text.isEmpty())
        out.statement = BoundStatement(t.sql.text.mid(5), t.sql.values);
    return out;
}

} // namespace temvora
