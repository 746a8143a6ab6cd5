// Value conversions of the report definitions and their grids.
#include "reportdef/ReportValues.h"

#include <cmath>

namespace temvora::reportdef {

namespace {
// Length of the numeric prefix of text from position start; 0 when none.
qsizetype numericPrefix(const QString& text, qsizetype start)
{
    qsizetype i = start;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts, so the bound of 128 keeps the number to
    // 0..9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point share one count, so ".5" and "5." are numbers while "-"
    // and "." give length 0.
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // j looks ahead and i follows only once an exponent digit is found: "2e3" has length 3,
        // but "2e" and "2e+" have length 1.
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i - start;
}

qsizetype skipBlanks(const QString& text, qsizetype from = 0)
{
    qsizetype i = from;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// The leading number of text; *whole tells whether only blanks follow it.
double parseLeading(const QString& text, bool* whole)
{
    *whole = false;
    const qsizetype start = skipBlanks(text);
    const qsizetype len = numericPrefix(text, start);
    if (len == 0)
        return 0;
    const double v = text.mid(start, len).toDouble();
    // A text such as "1e999" overflows to infinity; it counts as 0 and *whole stays false.
    if (!std::isfinite(v))
        return 0;
    *whole = skipBlanks(text, start + len) == text.size();
    return v;
}
} // namespace

double LeadingNumber(const QString& text)
{
    bool whole = false;
    return parseLeading(text, &whole);
}

double LeadingNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        return LeadingNumber(value.toString());
    }
}

bool IsNumeric(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && numericPrefix(t, 0) == t.size();
}

std::optional<qint16> ToInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range test: 2.5 gives 2, -32768.5 gives -32768, and 32767.5
    // becomes 32768 and is refused.
    const double r = std::nearbyint(value); // the default rounding mode: half to even
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return qint16(r);
}

namespace {
// Halves away from zero; the small nudge keeps decimal halves such as 2.675,
// stored in binary just below the half, rounding up as typed.
double roundTwoDecimals(double v)
{
    // 1.005 * 100 is 100.49999999999999 in binary; the nudge lifts it past 100.5, so the result is
    // 1.01. copysign pushes negative values the other way, so -1.005 gives -1.01.
    const double scaled = v * 100.0;
    return std::round(scaled + std::copysign(1e-7, scaled)) / 100.0;
}
} // namespace

double SummandOf(const QString& text)
{
    bool whole = false;
    const double v = parseLeading(text, &whole);
    // "1.005" gives 1.01, but "1.005 kg" gives 1.005 unrounded, because more than blanks follow
    // the number.
    return whole ? roundTwoDecimals(v) : v;
}

QString FormatTwoDecimals(const QString& text)
{
    if (!IsNumeric(text))
        return text;
    QString s = QString::number(roundTwoDecimals(text.trimmed().toDouble()), 'f', 2);
    // A small negative value such as -0.001 rounds to negative zero, which would print with its
    // sign.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}

QString PlainNumber(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // Keeps 15 significant digits, with at most 15 decimals: 1234.5 has magnitude 3, so it is
    // written with 11 decimals and then loses its trailing zeros. This also turns 0.1 + 0.2 into
    // "0.3".
    const int decimals = std::max(0, 14 - magnitude);
    QString s = QString::number(value, 'f', std::min(decimals, 15));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// A null string is bound as an empty text, which matters for columns whose Null makes a load fail,
// such as Rs_KeyName and Rsd_ComboText.
QVariant TextParam(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace temvora::reportdef
