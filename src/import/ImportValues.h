// The value rules every spreadsheet import shares, on the program's one rule for
// numbers (core/NumberText.h) and for dates (core/DateText.h): numbers, leading
// numbers, amounts, whole quantities and dates as cell texts give them. The check passes validate with the same functions the row imports convert
// with, so a sheet that passed its check converts without surprises.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace temvora {

// Whether the whole text (blanks around it allowed) is a decimal number: an
// optional sign, digits with at most one decimal point, an optional exponent.
bool IsImportNumber(const QString& text);
// The number of such a text; 0 for the empty text and for any text that is no
// number. Also known to the ledger imports as NumberOrZero.
double ParseImportNumber(const QString& text);
inline double NumberOrZero(const QString& text) { return ParseImportNumber(text); }

// The decimal number a text begins with, blanks, tabs and line breaks skipped
// wherever they stand ("5年" gives 5, " 1 2.5" gives 12.5); 0 when it begins with
// none. *found, when given, says whether a number was there.
double LeadingImportNumber(const QString& text, bool* found = nullptr);

// The date of a text: "yyyy-M-d", "yyyy/M/d", "yyyy.M.d" (dots read as hyphens),
// "yyyyMMdd", each optionally followed by a time. nullopt for the empty text and
// for anything that is no date; callers store NULL or refuse the row, never an
// invented date.
std::optional<QDate> ParseImportDate(const QString& text);

// A quantity cell: a whole number (as text or as "3.0"), nullopt otherwise.
std::optional<qint64> ParseImportWholeNumber(const QString& text);

} // namespace temvora
