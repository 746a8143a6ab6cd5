// The straight-line arithmetic (see the header).
#include "core/StraightLine.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace temvora {

namespace {

using U128 = unsigned __int128;

// A rate is stored as a binary double (0.05 arrives as 0.05000000000000000277)
// and is taken as the decimal it was written as: its shortest text, up to 17
// significant digits, exactly. Rates come from imports as residual / value
// unrounded (0.03333333, 1/3), so no number of places may be cut from them.
// The rate is digits / 10^places.
struct DecimalRate {
    __int128 digits = 0;
    int places = 0;
};

// At most 36 places keep the products below within 192 bits; a rate of 17
// digits below 10^-20 is taken to 36 places, far below what any cent of a
// register's value depends on.
constexpr int kMaxPlaces = 36;

U128 powerOfTen(int n)
{
    U128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

DecimalRate rateOf(double rate)
{
    DecimalRate r;
    if (!std::isfinite(rate) || rate == 0)
        return r;
    const QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    bool negative = false;
    U128 digits = 0;
    int scale = 0; // rate = digits x 10^scale
    bool point = false;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            point = true;
        } else if (c.isDigit()) {
            digits = digits * 10 + U128(c.unicode() - u'0');
            if (point)
                --scale;
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E'))
        scale += text.mid(i + 1).toInt();
    // A rate of 10^20 or more is no rate: held there, the amounts it gives
    // saturate.
    for (; scale > 0 && digits < powerOfTen(20); --scale)
        digits *= 10;
    scale = std::min(scale, 0);
    for (; scale < -kMaxPlaces; ++scale)
        digits = (digits + 5) / 10;
    r.digits = negative ? -__int128(digits) : __int128(digits);
    r.places = -scale;
    return r;
}

// A number of up to 256 bits, lowest word first.
using Wide = std::array<quint64, 4>;

Wide multiply(U128 a, U128 b)
{
    const quint64 a0 = quint64(a), a1 = quint64(a >> 64);
    const quint64 b0 = quint64(b), b1 = quint64(b >> 64);
    Wide w{};
    auto add = [&w](int at, U128 v) {
        for (int k = at; k < 4 && v != 0; ++k) {
            const U128 s = U128(w[size_t(k)]) + quint64(v);
            w[size_t(k)] = quint64(s);
            v = (v >> 64) + (s >> 64);
        }
    };
    add(0, U128(a0) * b0);
    add(1, U128(a0) * b1);
    add(1, U128(a1) * b0);
    add(2, U128(a1) * b1);
    return w;
}

bool lessThan(const Wide& a, const Wide& b)
{
    for (int k = 3; k >= 0; --k)
        if (a[size_t(k)] != b[size_t(k)])
            return a[size_t(k)] < b[size_t(k)];
    return false;
}

void subtract(Wide& a, const Wide& b)
{
    quint64 borrow = 0;
    for (size_t k = 0; k < 4; ++k) {
        const U128 d = U128(a[k]) - b[k] - borrow;
        a[k] = quint64(d);
        borrow = quint64(d >> 64) != 0 ? 1 : 0;
    }
}

// a x b / (c x d) rounded half away from zero, exactly, held within what a
// qint64 holds (c and d not 0).
qint64 mulDivRounded(qint64 a, __int128 b, __int128 c, qint64 d)
{
    const bool negative = ((a < 0) ^ (b < 0) ^ (c < 0) ^ (d < 0)) != 0;
    const U128 ua = a < 0 ? U128(-__int128(a)) : U128(a);
    const U128 ub = b < 0 ? U128(-b) : U128(b);
    const U128 uc = c < 0 ? U128(-c) : U128(c);
    const U128 ud = d < 0 ? U128(-__int128(d)) : U128(d);
    constexpr U128 limit = U128(std::numeric_limits<qint64>::max());
    U128 q = 0;
    constexpr U128 half = U128(1) << 63;
    if (ub < half && uc < half && ud < half) {
        // Everything within 127 bits: the common rates with few places.
        const U128 num = ua * ub;
        const U128 den = uc * ud;
        q = num / den;
        if ((num % den) * 2 >= den)
            ++q;
    } else {
        const Wide num = multiply(ua, ub);
        const Wide den = multiply(uc, ud);
        Wide rest{};
        for (int bit = 255; bit >= 0; --bit) {
            for (size_t k = 3; k > 0; --k)
                rest[k] = (rest[k] << 1) | (rest[k - 1] >> 63);
            rest[0] = (rest[0] << 1) | ((num[size_t(bit / 64)] >> (bit % 64)) & 1);
            if (!lessThan(rest, den)) {
                subtract(rest, den);
                if (bit >= 64 || q > limit)
                    q = limit + 1; // past what is held
                else
                    q |= U128(1) << bit;
            }
        }
        // rest < den < 2^255, so twice it does not overflow.
        Wide twice = rest;
        for (size_t k = 3; k > 0; --k)
            twice[k] = (twice[k] << 1) | (twice[k - 1] >> 63);
        twice[0] <<= 1;
        if (!lessThan(twice, den))
            ++q;
    }
    if (q > limit)
        q = limit;
    return negative ? -qint64(q) : qint64(q);
}

} // namespace

Money DepreciableValue(Money value, double rate)
{
    const DecimalRate r = rateOf(rate);
    const __int128 whole = __int128(powerOfTen(r.places));
    return Money::fromUnits(mulDivRounded(value.units(), whole - r.digits, whole, 1));
}

Money ResidualValue(Money value, double rate)
{
    const DecimalRate r = rateOf(rate);
    return Money::fromUnits(mulDivRounded(value.units(), r.digits, __int128(powerOfTen(r.places)), 1));
}

Money MonthlyDepreciation(Money value, double rate, int months)
{
    if (months <= 0 || rate >= 1)
        return Money();
    const DecimalRate r = rateOf(rate);
    const __int128 whole = __int128(powerOfTen(r.places));
    return Money::fromUnits(mulDivRounded(value.units(), whole - r.digits, whole, months));
}

} // namespace temvora
