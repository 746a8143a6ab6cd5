// The one place that knows SQLite from PostgreSQL. Business code writes one SQL
// text for both engines and asks this class only for the pieces that differ:
// date literals and arithmetic, today/now, row limits, row locks, parameter forms.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace temvora {

enum class Engine { Sqlite, Postgres };

class Dialect {
public:
    explicit Dialect(Engine engine = Engine::Sqlite) : engine_(engine) {}

    Engine engine() const { return engine_; }
    bool isSqlite() const { return engine_ == Engine::Sqlite; }
    bool isPostgres() const { return engine_ == Engine::Postgres; }

    // --- literals and parameters -------------------------------------------------
    // A date written into SQL text (only where a bound value cannot be used).
    QString dateLiteral(const QDate& d) const;
    QString dateTimeLiteral(const QDateTime& dt) const;
    // The value to bind for a date / date-time column: ISO text on SQLite (so the
    // stored text sorts and compares), a typed value on PostgreSQL.
    QVariant dateParam(const QDate& d) const;
    QVariant dateTimeParam(const QDateTime& dt) const;
    // A bound parameter used where PostgreSQL cannot infer its type (select list,
    // concatenation): "?" on SQLite, "CAST(? AS <type>)" on PostgreSQL.
    QString typedParam(const QString& pgType) const;

    // --- clock -----------------------------------------------------------------
    QString now() const;    // current local date and time, whole seconds
    QString today() const;  // current local date

    // --- expressions -------------------------------------------------------------
    QString dateOf(const QString& expr) const;                 // date part of expr
    QString addDays(const QString& dateExpr, const QString& daysExpr) const;
    QString addMonths(const QString& dateExpr, const QString& monthsExpr) const;
    QString monthText(const QString& dateExpr) const;          // "yyyy-mm"
    QString yearText(const QString& dateExpr) const;           // "yyyy"
    QString dateText(const QString& dateExpr) const;           // "yyyy-mm-dd"
    QString toText(const QString& expr) const;                 // any value as text
    QString toNumber(const QString& expr) const;               // text of a number as a number
    QString likeInsensitive(const QString& expr, const QString& patternExpr) const;
    QString concat(const QStringList& parts) const;            // a || b || ...

    // --- statements --------------------------------------------------------------
    QString limit(int rows) const;                             // " LIMIT n"
    QString forUpdate() const;                                 // " FOR UPDATE" or ""

private:
    Engine engine_;
};

} // namespace temvora
