// The warranty reminder query.
#include "security/WarrantySql.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"
#include "security/Rights.h"

namespace temvora {

namespace {

// Assembles the reminder SELECT as text and counts its rows. The overloads that take a Dialect and
// a date just build text; those that take an error pointer alone fetch the server's date, the
// settings and the signed-in user's restriction clauses and hand them on. BuildWarrantyReminderSql
// picks one by mode and keeps the text in the global WarrantyReminderSql, so it has to run before
// CountWarrantyReminders, which wraps that same text in a COUNT.
QString selectPart()
{
    // Lower-case column names: the spreadsheet export renames exactly these.
    return QStringLiteral("Select fbarcode,fmodspec,fspecmod,fmoney,forderdate,fservice,fwarrantydate,"
                          "fserial,fstylename,fdepartname,fstoresitename,fkeepername "
                          "From v_AssetsStock Where fUseStatus<>'3'"
                          " And (fWarrantyReminderFlag is null or fWarrantyReminderFlag=0)");
}

// Turns the department and category clauses into further And conditions behind the date range. An
// empty clause adds nothing, so without restrictions the list stays complete.
QString restrictions(const QString& depart, const QString& style)
{
    QString out;
    for (const QString* clause : {&depart, &style})
        if (!clause->isEmpty())
            out += QStringLiteral(" And ") + RestrictClauseFor(*clause, QString());
    return out;
}

// Takes the day from the database server, so a wrong clock on this computer does not shift the
// range. An unreadable and an invalid answer both end as nullopt.
std::optional<QDate> serverToday(QString* error)
{
    const std::optional<QDateTime> now = GetServerNow();
    if (!now || !now->isValid()) {
        if (error)
            *error = IsEnglish ? QStringLiteral("The date of the database server cannot be read!")
                               : QStringLiteral("无法读取数据库服务器的日期！");
        return std::nullopt;
    }
    return now->date();
}

Dialect mainDialect()
{
    if (MainConnection)
        return MainConnection->dialect();
    return Dialect(IsAccess ? Engine::Sqlite : Engine::Postgres);
}

} // namespace

// With 10 March and days = 30 the range runs from 10 March to 9 April, both included; days = 0
// leaves today alone.
QString BuildWarrantyDaysSql(const Dialect& dialect, const QDate& today, int days,
                             const QString& departRestrict, const QString& styleRestrict)
{
    // "fWarrantyDate minus N days on or before today" is "fWarrantyDate on or
    // before today plus N days"; with N negative the range is empty.
    return selectPart() + QStringLiteral(" And fWarrantyDate>=") + dialect.dateLiteral(today) +
           QStringLiteral(" And fWarrantyDate<=") + dialect.dateLiteral(today.addDays(days)) +
           restrictions(departRestrict, styleRestrict);
}

QString BuildWarrantyMonthsSql(const Dialect& dialect, const QDate& today, int months,
                               const QString& departRestrict, const QString& styleRestrict)
{
    const QDate first(today.year(), today.month(), 1);
    // From 15 November with months = 2 this lands on 15 January, so the range is 1 November to 31
    // January. From a 31st, addMonths falls back to the last day of a shorter month, so that month
    // is not skipped.
    const QDate ahead = today.addMonths(months);
    const QDate last(ahead.year(), ahead.month(), ahead.daysInMonth());
    return selectPart() + QStringLiteral(" And (fWarrantyDate>=") + dialect.dateLiteral(first) +
           QStringLiteral(" And fWarrantyDate<=") + dialect.dateLiteral(last) + QStringLiteral(")") +
           restrictions(departRestrict, styleRestrict);
}

QString BuildWarrantyDaysSql(QString* error)
{
    const std::optional<QDate> today = serverToday(error);
    if (!today)
        return QString();
    return BuildWarrantyDaysSql(mainDialect(), *today, SystemSettings.WarrantyReminderDay, DepartRestrictSql,
                                StyleRestrictSql);
}

QString BuildWarrantyMonthsSql(QString* error)
{
    const std::optional<QDate> today = serverToday(error);
    if (!today)
        return QString();
    return BuildWarrantyMonthsSql(mainDialect(), *today, SystemSettings.WarrantyReminderYue, DepartRestrictSql,
                                  StyleRestrictSql);
}

bool BuildWarrantyReminderSql(QString* error)
{
    const QString sql = SystemSettings.WarrantyReminderMode == 1 ? BuildWarrantyDaysSql(error)
                                                                 : BuildWarrantyMonthsSql(error);
    // Stored on failure too: the empty text replaces an older query, and CountWarrantyReminders
    // then refuses instead of counting by outdated text.
    WarrantyReminderSql = sql;
    return !sql.isEmpty();
}

std::optional<int> CountWarrantyReminders(QString* error)
{
    if (!MainConnection || WarrantyReminderSql.isEmpty()) {
        if (error)
            *error = IsEnglish ? QStringLiteral("The warranty reminder query has not been built!")
                               : QStringLiteral("过保提醒查询尚未生成！");
        return std::nullopt;
    }
    const QVariant n = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM (") + WarrantyReminderSql +
                                              QStringLiteral(") w"));
    // An invalid value means the query failed; a count of zero is valid and comes back as 0.
    if (!n.isValid()) {
        if (error)
            *error = MainConnection->lastError();
        return std::nullopt;
    }
    return n.toInt();
}

} // namespace temvora
