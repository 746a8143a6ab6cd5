// Dates in texts (see the header).
#include "core/DateText.h"

#include <QRegularExpression>

namespace temvora {

// Turns date texts into QDate values and back, and finds the first and last days of a month. The
// overloads that take text parse it here first and pass the date to their QDate counterparts. An
// unreadable text thus travels on as an invalid date and ends as an empty string.
QDate ParseDateText(const QString& value)
{
    QString t = value.trimmed();
    if (t.isEmpty())
        return {};
    // Drop a time of day after "T" or a blank.
    static const QRegularExpression timeMark(QStringLiteral("[T ]"));
    const qsizetype cut = t.indexOf(timeMark);
    if (cut > 0)
        t = t.left(cut);
    // "2024-3-1" also has eight characters, but its dashes make toInt fail, so it goes on to the
    // pattern below.
    if (t.size() == 8 && t.front().isDigit()) {
        bool ok = false;
        t.toInt(&ok);
        if (ok)
            return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    }
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QRegularExpressionMatch m = ymd.match(t);
    if (!m.hasMatch())
        return {};
    // A day that does not exist, such as 2024-2-30, matches the pattern but gives an invalid
    // QDate.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString FormatDate(const QDate& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FormatDate(const QString& value)
{
    return FormatDate(ParseDateText(value));
}

QDate FirstDateOfMonth(const QDate& value)
{
    return value.isValid() ? QDate(value.year(), value.month(), 1) : QDate();
}

QDate LastDateOfMonth(const QDate& value)
{
    // Stepping back from the next month's first day covers leap years: 2024-02-10 gives
    // 2024-03-01, then 2024-02-29.
    return value.isValid() ? FirstDateOfMonth(value).addMonths(1).addDays(-1) : QDate();
}

QString FirstDayOfMonth(const QDate& value)
{
    if (!value.isValid())
        return {};
    return QStringLiteral("%1-%2-1").arg(value.year()).arg(value.month());
}

QString FirstDayOfMonth(const QString& value)
{
    return FirstDayOfMonth(ParseDateText(value));
}

QString LastDayOfMonth(const QDate& value)
{
    return FormatDate(LastDateOfMonth(value));
}

QString LastDayOfMonth(const QString& value)
{
    return LastDayOfMonth(ParseDateText(value));
}

} // namespace temvora
