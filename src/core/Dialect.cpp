// SQL pieces that differ between the two engines.
#include "core/Dialect.h"

#include <QStringList>

namespace temvora {

// Builds the SQL fragments and bound values that let one calling routine serve both PostgreSQL and
// SQLite. Nothing is run here: the caller places the returned text in its statement. Expressions
// are inserted as they stand, so they must already be valid SQL, such as a column name or a
// placeholder. On SQLite dates are handled as ISO text, whose alphabetical order is also date
// order.
QString Dialect::dateLiteral(const QDate& d) const
{
    const QString iso = d.toString(QStringLiteral("yyyy-MM-dd"));
    return isPostgres() ? QStringLiteral("DATE '%1'").arg(iso) : QStringLiteral("'%1'").arg(iso);
}

QString Dialect::dateTimeLiteral(const QDateTime& dt) const
{
    const QString iso = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return isPostgres() ? QStringLiteral("TIMESTAMP '%1'").arg(iso) : QStringLiteral("'%1'").arg(iso);
}

QVariant Dialect::dateParam(const QDate& d) const
{
    // A null QVariant binds as NULL, whereas formatting an invalid date would bind an empty text.
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>()); // NULL
    if (isSqlite())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant Dialect::dateTimeParam(const QDateTime& dt) const
{
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Both engines get the same text; PostgreSQL casts it to its timestamp column.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Dialect::typedParam(const QString& pgType) const
{
    // The cast tells PostgreSQL a placeholder's type where the context does not settle it; SQLite
    // ignores pgType.
    return isPostgres() ? QStringLiteral("CAST(? AS %1)").arg(pgType) : QStringLiteral("?");
}

QString Dialect::now() const
{
    // SQLite's 'now' is UTC, so 'localtime' is needed to match LOCALTIMESTAMP; the (0) drops
    // fractions of a second by rounding.
    return isPostgres() ? QStringLiteral("LOCALTIMESTAMP(0)")
                        : QStringLiteral("datetime('now','localtime')");
}

QString Dialect::today() const
{
    return isPostgres() ? QStringLiteral("CURRENT_DATE") : QStringLiteral("date('now','localtime')");
}

QString Dialect::dateOf(const QString& expr) const
{
    return isPostgres() ? QStringLiteral("CAST(%1 AS DATE)").arg(expr)
                        : QStringLiteral("date(%1)").arg(expr);
}

QString Dialect::addDays(const QString& dateExpr, const QString& daysExpr) const
{
    if (isPostgres())
        return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(dateExpr, daysExpr);
    // The count joined with the unit forms SQLite's modifier: -7 gives '-7 days'. The brackets
    // keep a count such as a + b together, because || binds tighter than +.
    return QStringLiteral("date(%1, (%2) || ' days')").arg(dateExpr, daysExpr);
}

QString Dialect::addMonths(const QString& dateExpr, const QString& monthsExpr) const
{
    if (isPostgres())
        return QStringLiteral("CAST(CAST(%1 AS DATE) + CAST(%2 AS INTEGER) * INTERVAL '1 month' AS DATE)")
            .arg(dateExpr, monthsExpr);
    return QStringLiteral("date(%1, (%2) || ' months')").arg(dateExpr, monthsExpr);
}

QString Dialect::monthText(const QString& dateExpr) const
{
    return isPostgres() ? QStringLiteral("to_char(%1, 'YYYY-MM')").arg(dateExpr)
                        : QStringLiteral("strftime('%Y-%m', %1)").arg(dateExpr);
}

QString Dialect::yearText(const QString& dateExpr) const
{
    return isPostgres() ? QStringLiteral("to_char(%1, 'YYYY')").arg(dateExpr)
                        : QStringLiteral("strftime('%Y', %1)").arg(dateExpr);
}

QString Dialect::dateText(const QString& dateExpr) const
{
    return isPostgres() ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(dateExpr)
                        : QStringLiteral("strftime('%Y-%m-%d', %1)").arg(dateExpr);
}

QString Dialect::toText(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS %2)").arg(expr, isPostgres() ? QStringLiteral("TEXT")
                                                                  : QStringLiteral("TEXT"));
}

QString Dialect::toNumber(const QString& expr) const
{
    // PostgreSQL raises an error when an empty text is cast to NUMERIC, so blank text becomes NULL
    // first; SQLite's cast gives 0.0 for it.
    return isPostgres() ? QStringLiteral("CAST(NULLIF(TRIM(%1),'') AS NUMERIC)").arg(expr)
                        : QStringLiteral("CAST(%1 AS REAL)").arg(expr);
}

QString Dialect::likeInsensitive(const QString& expr, const QString& patternExpr) const
{
    return isPostgres() ? QStringLiteral("%1 ILIKE %2").arg(expr, patternExpr)
                        : QStringLiteral("lower(%1) LIKE lower(%2)").arg(expr, patternExpr);
}

QString Dialect::concat(const QStringList& parts) const
{
    // With || a single NULL part makes the whole result NULL on both engines.
    return QStringLiteral("(") + parts.join(QStringLiteral(" || ")) + QStringLiteral(")");
}

QString Dialect::limit(int rows) const
{
    return QStringLiteral(" LIMIT %1").arg(rows);
}

QString Dialect::forUpdate() const
{
    // SQLite has no FOR UPDATE clause, so the empty text lets callers append this on either
    // engine.
    return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
}

} // namespace temvora
