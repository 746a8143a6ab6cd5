// Reading, writing and rounding the exact decimal amounts (see the header).
#include "core/Fixed.h"

#include <cmath>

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

qint64 DoubleUnits(double value, int places)
{
    return std::isfinite(value) ? qint64(std::llround(value * double(PowerOfTen(places)))) : 0;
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
        const qint64 v = DivideRounded(num, fractionScale);
        return d.negative ? -v : v;
    }
    // Anything else that reads as a number (an exponent form) goes by its value.
    bool ok = false;
    const double v = t.toString().toDouble(&ok);
    return ok ? std::optional<qint64>(DoubleUnits(v, places)) : std::nullopt;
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
