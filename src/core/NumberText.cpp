// Numbers in texts (see the header).
#include "core/NumberText.h"

#include "core/Fixed.h"
#include "core/Recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace temvora {

namespace {
// The code unit at i of UTF-16 or of UTF-8 bytes.
char16_t unitAt(const QChar* s, qsizetype i) { return s[i].unicode(); }
char16_t unitAt(const char* s, qsizetype i) { return static_cast<unsigned char>(s[i]); }

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Length of the numeric prefix of s[start, n); 0 when none. One grammar for
// UTF-16 texts and for ASCII bytes.
template <class Unit>
qsizetype numericPrefix(const Unit* s, qsizetype n, qsizetype start)
{
    qsizetype i = start;
    if (i < n && (unitAt(s, i) == u'+' || unitAt(s, i) == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && isAsciiDigit(unitAt(s, i)); ++i)
        ++digits;
    if (i < n && unitAt(s, i) == u'.')
        for (++i; i < n && isAsciiDigit(unitAt(s, i)); ++i)
            ++digits;
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (unitAt(s, i) == u'e' || unitAt(s, i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (unitAt(s, j) == u'+' || unitAt(s, j) == u'-'))
            ++j;
        qsizetype expDigits = 0;
        for (; j < n && isAsciiDigit(unitAt(s, j)); ++j)
            ++expDigits;
        if (expDigits > 0)
            i = j;
    }
    return i - start;
}

qsizetype numericPrefix(const QString& text, qsizetype start)
{
    return numericPrefix(text.constData(), text.size(), start);
}

// Blanks as QChar::isSpace() sees them; bytes are ASCII here.
bool isBlank(QChar c) { return c.isSpace(); }
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <class Unit>
qsizetype skipBlanks(const Unit* s, qsizetype n, qsizetype from = 0)
{
    qsizetype i = from;
    while (i < n && isBlank(s[i]))
        ++i;
    return i;
}

// The value of a numeric prefix (ASCII by construction): the correctly rounded
// double, as QString::toDouble gives it, without building a string; 0 when it
// overflows or underflows to nothing. Sums over a long list spend their time here.
double prefixValue(const char* s, size_t n)
{
    if (n > 0 && *s == '+') {
        ++s;
        --n;
    }
    double v = 0;
    const auto res = std::from_chars(s, s + n, v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}
double prefixValue(const char* s, qsizetype start, qsizetype len)
{
    return prefixValue(s + start, size_t(len));
}
double prefixValue(const QChar* u, qsizetype start, qsizetype len)
{
    char small[64];
    std::string large;
    char* ascii = small;
    if (len > qsizetype(sizeof small)) {
        large.resize(size_t(len));
        ascii = large.data();
    }
    for (qsizetype i = 0; i < len; ++i)
        ascii[i] = char(u[start + i].unicode());
    return prefixValue(ascii, size_t(len));
}

// The leading number of s[0, n); *whole tells whether only blanks follow it.
template <class Unit>
double parseLeading(const Unit* s, qsizetype n, bool* whole)
{
    *whole = false;
    const qsizetype start = skipBlanks(s, n);
    const qsizetype len = numericPrefix(s, n, start);
    if (len == 0)
        return 0;
    const double v = prefixValue(s, start, len);
    *whole = skipBlanks(s, n, start + len) == n;
    return v;
}

double parseLeading(const QString& text, bool* whole)
{
    return parseLeading(text.constData(), text.size(), whole);
}
} // namespace

double LeadingNumber(const QString& text)
{
    bool whole = false;
    return parseLeading(text, &whole);
}

QString LeadingNumberDigits(const QString& text)
{
    const qsizetype start = skipBlanks(text.constData(), text.size());
    return text.mid(start, numericPrefix(text, start));
}

bool IsNumberValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

double LeadingNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (IsNumberValue(value) || value.typeId() == QMetaType::Bool)
        return value.toDouble();
    return LeadingNumber(value.toString());
}

std::optional<double> ExactNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (!IsNumeric(t))
        return std::nullopt;
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const double v = t.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    const QByteArray digits = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toLatin1();
    return fixed::KeptDouble(QLatin1StringView(digits));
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
    const double scaled = v * 100.0;
    return std::round(scaled + std::copysign(1e-7, scaled)) / 100.0;
}
} // namespace

double SummandOf(const QString& text)
{
    bool whole = false;
    const double v = parseLeading(text, &whole);
    return whole ? roundTwoDecimals(v) : v;
}

double SummandOf(QUtf8StringView text)
{
    const char* s = text.data();
    const size_t n = size_t(text.size());
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) // other blanks than ASCII's
            return SummandOf(text.toString());
    bool whole = false;
    const double v = parseLeading(s, qsizetype(n), &whole);
    return whole ? roundTwoDecimals(v) : v;
}

QString FormatTwoDecimals(const QString& text)
{
    return DecimalPlacesText(text, 2).value_or(text);
}

std::optional<QString> DecimalPlacesText(QStringView text, int places, bool grouped)
{
    places = std::clamp(places, 0, 30);
    const QStringView t = text.trimmed();
    if (t.isEmpty() || numericPrefix(t.data(), t.size(), 0) != t.size())
        return std::nullopt;
    // Split into sign, whole digits and fraction digits; an exponent form goes by
    // its value, written out plainly first.
    QString plain;
    QStringView digits = t;
    for (QChar c : t)
        if (c == u'e' || c == u'E') {
            const double v = t.toString().toDouble();
            if (!std::isfinite(v))
                return std::nullopt;
            plain = QString::number(v, 'f', std::max(places + 1, 0));
            digits = plain;
            break;
        }
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    const qsizetype point = digits.indexOf(u'.');
    QStringView whole = point < 0 ? digits : digits.first(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.sliced(point + 1);
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.sliced(1);
    // The kept digits, rounded up by the first dropped one: a carry runs left.
    std::string kept;
    kept.reserve(size_t(whole.size() + places + 1));
    kept.push_back('0'); // room for a carry out of the first digit
    for (QChar c : whole)
        kept.push_back(char(c.unicode()));
    if (whole.isEmpty())
        kept.push_back('0');
    for (int i = 0; i < places; ++i)
        kept.push_back(i < fraction.size() ? char(fraction[i].unicode()) : '0');
    if (fraction.size() > places && fraction[places] >= u'5') {
        size_t i = kept.size();
        while (kept[--i] == '9')
            kept[i] = '0';
        ++kept[i];
    }
    const size_t wholeEnd = kept.size() - size_t(places);
    size_t first = 0;
    while (first + 1 < wholeEnd && kept[first] == '0')
        ++first;
    const bool zero = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '0'; });
    QString out;
    out.reserve(qsizetype(kept.size() * 2));
    if (negative && !zero)
        out += u'-';
    for (size_t i = first; i < wholeEnd; ++i) {
        if (grouped && i > first && (wholeEnd - i) % 3 == 0)
            out += u',';
        out += QLatin1Char(kept[i]);
    }
    if (places > 0) {
        out += u'.';
        for (size_t i = wholeEnd; i < kept.size(); ++i)
            out += QLatin1Char(kept[i]);
    }
    return out;
}

QString PlainNumber(double value)
{
    return Recordset::numberText(value);
}

} // namespace temvora
