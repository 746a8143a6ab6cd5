// The value rules every spreadsheet import shares, on the program's one rule for
// numbers (core/NumberText.h) and for dates (core/DateText.h): numbers, leading
// numbers, amounts, whole quantities and dates as cell texts give them. The check passes validate with the same functions the row imports convert
// with, so a sheet that passed its check converts without surprises.
#pragma once

#include "core/Fixed.h"

#include <QDate>
#include <QString>
#include <optional>

namespace temvora {

class Connection;

// Whether the whole text (blanks around it allowed) is a decimal number: an
// optional sign, digits with at most one decimal point, an optional exponent.
bool IsImportNumber(const QString& text);
// The number of such a text; 0 for the empty text and for any text that is no
// number (rates and lives; amounts go by ParseImportAmount). Also known to the
// ledger imports as NumberOrZero.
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

// An amount cell, read from its text straight into money: a decimal text exactly
// (more than two places rounded half away from zero), an exponent form by its
// value; the empty text is 0. An amount the register's columns cannot hold
// (NUMERIC(18,2): at most 16 whole digits) is refused, as is a text that is no
// number.
struct ImportAmount {
    enum Fault { None, NotNumber, TooLarge };
    Money value;
    Fault fault = None;
    bool ok() const { return fault == None; }
};
ImportAmount ParseImportAmount(const QString& text);
// The same of a leading number ("5200元" gives 5200); a text that begins with no
// number is 0.
ImportAmount LeadingImportAmount(const QString& text);
// amount x count, refused (TooLarge) when the product is beyond the columns.
ImportAmount ImportAmountTimes(Money amount, qint64 count);
// Whether the amount is one the database stores as it is: PostgreSQL keeps every
// amount the columns hold; the file database keeps money as binary doubles, so
// only amounts that read back from their double as the same cents.
bool StoresExactly(const Connection& conn, Money amount);
// The check's message for a faulty amount cell: "'资产原值' 不是数字",
// "'资产原值' 超出范围（最多16位整数）".
QString ImportAmountFaultText(const QString& header, ImportAmount::Fault fault);
// The import's message for an amount the file database cannot keep exactly.
QString ImportAmountInexactText(const QString& header);

// A service life in years as the register keeps it: a whole number of years (its
// months are years x 12, as the asset form has them) that the 16-bit column
// holds. nullopt for a fraction, a life beyond that or a faulty cell.
std::optional<int> ImportLifeYears(const ImportAmount& years);
// The check's message for such a life: "'年 限' 必须是整数".
QString ImportLifeFaultText(const QString& header);

// The check's lines that name a cell by its quoted heading, in the run's
// language. The empty-cell line is given in Chinese as the layout writes it
// ("'资产名称'为空", "'资产类别名称' 为空"); the English run says "'资产名称' is
// empty" of the same heading.
QString ImportEmptyCellText(const char* chinese);
QString ImportNotNumberText(const QString& quotedHeader); // "'年 限' 不是数字"
QString ImportNotDateText(const QString& quotedHeader);   // "'入账日期' 不是日期"

// The residual rate of a percentage: percent / 100 as the decimal the
// percentage is written as ("1.1" gives 0.011, where 1.1 / 100.0 is the double
// 0.011000000000000001, whose every digit the depreciation arithmetic takes).
double RateOfPercent(double percent);

// A quantity cell: a whole number (as text or as "3.0"), nullopt otherwise.
std::optional<qint64> ParseImportWholeNumber(const QString& text);

} // namespace temvora
