// Dates in texts, one locale-free rule for every area: the date texts the program
// reads (stored values, typed dates, imported cells) and the date texts it
// writes, with the first and last days of a month.
#pragma once

#include <QDate>
#include <QString>

namespace temvora {

// Reads the date texts the program meets: ISO "yyyy-MM-dd" with or without a time
// ("T" or a blank), "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd". Invalid date
// for anything else.
QDate ParseDateText(const QString& value);

// The value as "yyyy-MM-dd"; "" when it is not a date. Never fails.
QString FormatDate(const QString& value);
QString FormatDate(const QDate& value);
// "yyyy-m-1" (month without leading zero), e.g. "2024-3-1"; "" when not a date.
// This is display text: a query binds FirstDateOfMonth() instead.
QString FirstDayOfMonth(const QString& value);
QString FirstDayOfMonth(const QDate& value);
// The last day of the value's month as the program's short date text
// "yyyy-MM-dd" (the workstation's regional format is never used, so the text is
// the same on every machine and safe to compare); "" when not a date.
QString LastDayOfMonth(const QString& value);
QString LastDayOfMonth(const QDate& value);
// The same days as dates, for binding (invalid in, invalid out).
QDate FirstDateOfMonth(const QDate& value);
QDate LastDateOfMonth(const QDate& value);

} // namespace temvora
