// Reading, writing and rounding the exact decimal amounts (see the header).
#include "core/Fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace temvora::fixed {

qint64 DivideRounded(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const __int128 magnitude = negative ? -num : num;
    const __int128 q = (magnitude * 2 + den) / (den * 2);
    return qint64(negative ? -q : q);
}

namespace {

struct DecimalText {
    bool ok = false;
    bool negative = false;
    bool plus = false;
    QStringView whole; // digits, leading zeros kept
    QStringView fraction;
};

// [+-]digits[.digits] with at least one digit; nothing else.
DecimalText splitDecimal(QStringView t)
{
    DecimalText d;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        d.negative = t[i] == u'-';
        d.plus = t[i] == u'+';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    d.whole = t.sliced(wholeStart, i - wholeStart);
    if (i < t.size() && t[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        d.fraction = t.sliced(fractionStart, i - fractionStart);
    }
    d.ok = i == t.size() && (!d.whole.isEmpty() || !d.fraction.isEmpty());
    return d;
}

__int128 digitsValue(QStringView digits)
{
    __int128 v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits;
}

} // namespace

std::optional<qint64> ParseTyped(QStringView text, int places, const TypedRule& rule)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return qint64(0);
    const DecimalText d = splitDecimal(t);
    if (!d.ok || (d.negative && !rule.negative) || (d.plus && !rule.plus) || d.fraction.size() > places)
        return std::nullopt;
    const int maxWhole = rule.maxWholeDigits > 0 ? rule.maxWholeDigits : 18 - places;
    const QStringView whole = withoutLeadingZeros(d.whole);
    if (whole.size() > maxWhole)
        return std::nullopt;
    const qint64 value = qint64(digitsValue(whole)) * PowerOfTen(places)
                         + qint64(digitsValue(d.fraction)) * PowerOfTen(places - int(d.fraction.size()));
    return d.negative ? -value : value;
}

namespace {

// The longest plain text of a double: 309 whole digits, or a point and 324
// decimals, with a sign.
constexpr size_t DoubleTextBytes = 400;

// The plain text of the decimal a double stands for (see DoubleText), at out
// (DoubleTextBytes), giving its end. Written into a buffer: a list reads it per value.
char* doubleTextAt(char* out, double d)
{
    char* const limit = out + DoubleTextBytes;
    if (!std::isfinite(d) || d == 0) {
        *out = '0';
        return out + 1;
    }
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_chars(out, limit, qint64(d)).ptr;
    // Trailing zeros of a fraction go; a "-0" left of a tiny negative is 0.
    auto trimmed = [out](char* end) {
        if (std::find(out, end, '.') != end) {
            while (end[-1] == '0')
                --end;
            if (end[-1] == '.')
                --end;
        }
        if (end - out == 2 && out[0] == '-' && out[1] == '0') {
            out[0] = '0';
            end = out + 1;
        }
        return end;
    };
    const int magnitude = int(std::floor(std::log10(std::fabs(d))));
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    char* end = std::to_chars(out, limit, d, std::chars_format::fixed, decimals).ptr;
    double back = 0;
    std::from_chars(out, end, back);
    if (back == d)
        return trimmed(end);
    char shortest[DoubleTextBytes];
    char* const shortestEnd = std::to_chars(shortest, shortest + sizeof shortest, d, std::chars_format::fixed).ptr;
    const char* point = std::find(shortest, shortestEnd, '.');
    if (shortestEnd - point <= 7) { // a point and at most six decimals
        std::memcpy(out, shortest, size_t(shortestEnd - shortest));
        return trimmed(out + (shortestEnd - shortest));
    }
    return trimmed(end);
}

} // namespace

qint64 DoubleUnits(double value, int places)
{
    if (!std::isfinite(value))
        return 0;
    const double scaled = value * double(PowerOfTen(places));
    // Below 2^50 units a double is that close to its decimal that the rounded
    // product is it; above, its product may be a unit off, so the decimal it
    // stands for is read from its text.
    if (std::fabs(scaled) < 1125899906842624.0 || std::fabs(scaled) >= 1e18)
        return qint64(std::llround(scaled));
    char text[DoubleTextBytes];
    char* const end = doubleTextAt(text, value);
    return ReadUnits(QString::fromLatin1(text, end - text), places).value_or(0);
}

double UnitsDouble(qint64 units, int places)
{
    // Below 2^53 the units are a double and one division rounds once; above,
    // the units would round first, so the decimal is read as text.
    constexpr qint64 exactWhole = qint64(1) << 53;
    if (units > -exactWhole && units < exactWhole)
        return double(units) / double(PowerOfTen(places));
    const QByteArray text = UnitsText(units, places, false).toLatin1();
    double d = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

QString DoubleText(double value)
{
    char text[DoubleTextBytes];
    return QString::fromLatin1(text, doubleTextAt(text, value) - text);
}

bool DoubleKeeps(qint64 units, int places)
{
    constexpr qint64 exactWhole = qint64(1) << 53; // every whole number below is a double
    if (units <= -exactWhole || units >= exactWhole)
        return false;
    const double nearest = double(units) / double(PowerOfTen(places));
    return DoubleUnits(nearest, places) == units && ReadUnits(DoubleText(nearest), places) == units;
}

std::optional<double> KeptDouble(QLatin1StringView decimal)
{
    const char* const s = decimal.data();
    const qsizetype n = decimal.size();
    double d = 0;
    const auto read = std::from_chars(s, s + n, d);
    if (read.ec != std::errc() || read.ptr != s + n || !std::isfinite(d))
        return std::nullopt;
    // The same value as the double's text: both plain, so compared digit by
    // digit once leading zeros, trailing zeros of the fraction and "-0" are gone.
    auto normal = [](std::string_view t) {
        const bool negative = !t.empty() && t.front() == '-';
        if (negative || (!t.empty() && t.front() == '+'))
            t.remove_prefix(1);
        if (t.find('.') != std::string_view::npos) {
            while (!t.empty() && t.back() == '0')
                t.remove_suffix(1);
            if (!t.empty() && t.back() == '.')
                t.remove_suffix(1);
        }
        while (!t.empty() && t.front() == '0')
            t.remove_prefix(1);
        // What is left: digits with a point between, or nothing for zero.
        if (t.empty())
            return std::string("0");
        return (negative ? std::string("-") : std::string()) + (t.front() == '.' ? "0" : "") + std::string(t);
    };
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] == 'e' || s[i] == 'E')
            return std::nullopt;
    char text[DoubleTextBytes];
    char* const end = doubleTextAt(text, d);
    if (normal(std::string_view(s, size_t(n))) != normal(std::string_view(text, size_t(end - text))))
        return std::nullopt;
    return d;
}

std::optional<qint64> ReadUnits(QStringView text, int places)
{
    const QStringView t = text.trimmed();
    const DecimalText d = splitDecimal(t);
    const QStringView whole = withoutLeadingZeros(d.whole);
    if (d.ok && whole.size() <= 18) {
        // Exact, however many places the text carries: the digits past the
        // eighteenth decimal cannot move a rounding at six places.
        const QStringView fraction = d.fraction.left(18);
        const __int128 fractionScale = PowerOfTen(int(fraction.size()));
        const __int128 num = (digitsValue(whole) * fractionScale + digitsValue(fraction)) * PowerOfTen(places);
        // More units than 64 bits hold is no value of this program, not a wrapped one.
        if (num / fractionScale >= __int128(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        const qint64 v = DivideRounded(num, fractionScale);
        return d.negative ? -v : v;
    }
    // Anything else that reads as a number (an exponent form) goes by its value.
    bool ok = false;
    const double v = t.toString().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v * double(PowerOfTen(places))) >= 9.2e18)
        return std::nullopt;
    return DoubleUnits(v, places);
}

qint64 TextUnits(QStringView text, int places)
{
    return ReadUnits(text, places).value_or(0);
}

qint64 StoredUnits(const QVariant& value, int places)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleUnits(value.toDouble(), places);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() * PowerOfTen(places);
    default:
        return TextUnits(value.toString(), places);
    }
}

QString WideUnitsText(__int128 units, int places, bool plain)
{
    const __int128 limit = __int128(1) << 62;
    if (units > -limit && units < limit)
        return UnitsText(qint64(units), places, plain);
    const bool negative = units < 0;
    unsigned __int128 magnitude = negative ? (unsigned __int128)(-(units + 1)) + 1 : (unsigned __int128)units;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() <= size_t(places))
        digits.insert(digits.begin(), size_t(places) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - size_t(places));
    std::string fraction = digits.substr(digits.size() - size_t(places));
    if (plain)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    std::string text = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString UnitsText(qint64 units, int places, bool plain)
{
    // Written by hand: a run writes several of these per asset.
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    quint64 magnitude = units < 0 ? quint64(-(units + 1)) + 1 : quint64(units);
    bool written = false; // a fraction digit kept in plain text
    for (int i = 0; i < places; ++i) {
        const char digit = char('0' + magnitude % 10);
        magnitude /= 10;
        if (plain && !written && digit == '0')
            continue;
        *--p = digit;
        written = true;
    }
    if (places > 0 && (!plain || written))
        *--p = '.';
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (units < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

} // namespace temvora::fixed
