// Numbers in texts, one locale-free rule for every area: whether a text is a
// number, the leading number of a text (what a number box, a grid cell, an
// imported cell or a carried text column is worth as a number), 16-bit whole
// numbers rounded half to even, the "0.00" rounding of amounts, what a cell adds
// to a sum, and the plain decimal text that numbers are written back in.
#pragma once

#include <QString>
#include <QUtf8StringView>
#include <QVariant>
#include <optional>

namespace temvora {

// The longest leading part of text that reads as a decimal number (blanks before
// it skipped; an optional sign, digits with at most one decimal point, an optional
// exponent); 0 when the text does not begin with one.
double LeadingNumber(const QString& text);
// The leading number of a stored value (Null gives 0; a number and a Boolean
// give their value).
double LeadingNumber(const QVariant& value);
// The text of that leading number (the blanks before it left out); empty when
// the text does not begin with one.
QString LeadingNumberDigits(const QString& text);
// Whether the whole text (blanks around it allowed) reads as a number.
bool IsNumeric(const QString& text);
// The double a number's text is, where it stands for the text exactly: what a
// spreadsheet cell may hold as a number without changing it. A plain decimal of
// more digits than a double keeps (9999999999999999.99) gives nullopt, as does a
// text that is no number; an exponent form goes by its value.
std::optional<double> ExactNumber(const QString& text);
// Whether a value holds a number of an integer or floating type (a Boolean, a
// text or a date holds none).
bool IsNumberValue(const QVariant& value);

// A number rounded to the nearest whole number, a half to the even neighbour;
// nullopt outside -32768..32767.
std::optional<qint16> ToInt16(double value);

// Text formatted with "0.00": a text that reads as a number becomes that number
// with two decimals (halves away from zero); any other text stays as it was.
QString FormatTwoDecimals(const QString& text);
// A number's text with places decimals (halves away from zero): a plain decimal
// text exactly, however many digits it has (9999999999999999.99 stays itself,
// where a double makes it 1E16), an exponent form by its value; whole digits in
// groups of three with "," when grouped; never "-0". nullopt when the text (blanks
// around it allowed) is no number.
std::optional<QString> DecimalPlacesText(QStringView text, int places, bool grouped = false);
// What a cell adds to a sum: a text that reads as a number counts as that number
// rounded to two decimals (as FormatTwoDecimals writes it), any other text by its
// leading number. One pass over the text, for sums over many rows.
double SummandOf(const QString& text);
// The same for a text given as UTF-8 (a grid cell as it is stored).
double SummandOf(QUtf8StringView text);

// A number as plain decimal text: no thousands separators, no exponent, no
// trailing zeros; the decimal the double stands for (fixed::DoubleText).
QString PlainNumber(double value);

} // namespace temvora
