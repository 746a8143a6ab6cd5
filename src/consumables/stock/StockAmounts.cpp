// Exact amounts of the consumables stock (see the header).
#include "consumables/stock/StockAmounts.h"

#include <QRegularExpression>
#include <cmath>
#include <iterator>
#include <limits>

namespace temvora {

namespace {

// The result fits 64 bits only up to 18 places, and nothing here checks for more; exactDecimal
// keeps within that by reading no more than 18 fraction digits.
qint64 powerOfTen(int places)
{
    qint64 p = 1;
    for (int i = 0; i < places; ++i)
        p *= 10;
    return p;
}

// num / den rounded half away from zero (den != 0).
qint64 divideRounded(__int128 num, __int128 den)
{
    // The sign moves to the numerator, because the rounding below works on a positive denominator.
    // MovingAveragePrice gets here with a negative one when the summed quantity is below zero.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const __int128 magnitude = negative ? -num : num;
    // Adding half the denominator before the truncating division rounds halves up: 201 / 2 becomes
    // (402 + 2) / 4 = 101. The sign goes back on afterwards, so -201 / 2 gives -101 and not -100.
    const __int128 q = (magnitude * 2 + den) / (den * 2);
    return qint64(negative ? -q : q);
}

// Text as the server gives NUMERIC ("-12.345", ".5", "7."): exact, however many
// places it carries, halves away from zero. nullopt for any other form. Read by
// hand: it runs for every amount of every report line.
std::optional<qint64> exactDecimal(QStringView t, int places)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool minus = n > 0 && t[0] == u'-';
    if (minus)
        ++i;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype k = from;
        while (k < n && t[k] >= u'0' && t[k] <= u'9')
            ++k;
        return k;
    };
    const qsizetype wholeEnd = digitsFrom(i);
    QStringView fraction;
    qsizetype end = wholeEnd;
    if (end < n && t[end] == u'.') {
        end = digitsFrom(wholeEnd + 1);
        fraction = t.sliced(wholeEnd + 1, end - wholeEnd - 1);
    }
    const QStringView whole = t.sliced(i, wholeEnd - i);
    // Any character left over, such as an exponent or a second point, refuses the text, and so
    // does a lone "-" or "."; "7." and ".5" pass because one side has digits.
    if (end != n || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    // The whole part as a 64-bit number, 0 when it does not fit (as a failed
    // toLongLong gives).
    __int128 wholeValue = 0;
    for (const QChar c : whole) {
        wholeValue = wholeValue * 10 + (c.unicode() - u'0');
        if (wholeValue > std::numeric_limits<qint64>::max()) {
            wholeValue = 0;
            break;
        }
    }
    const qint64 scale = powerOfTen(places);
    __int128 num = wholeValue * scale;
    __int128 den = 1;
    if (!fraction.isEmpty()) {
        // Digits after the eighteenth are dropped, so that both the fraction and its power of ten
        // stay within 64 bits.
        const QStringView digits = fraction.left(18);
        qint64 digitsValue = 0;
        for (const QChar c : digits)
            digitsValue = digitsValue * 10 + (c.unicode() - u'0');
        const qint64 fScale = powerOfTen(int(digits.size()));
        // Whole and fraction are brought over one denominator, so rounding happens once. "12.345"
        // at two places gives (12 x 1000 + 345) x 100 = 1234500 over 1000, that is 1234.5, which
        // rounds to 1235.
        num = wholeValue * fScale * scale + __int128(digitsValue) * scale;
        den = fScale;
    }
    const qint64 v = divideRounded(num, den);
    return minus ? -v : v;
}

} // namespace

// Unlike the reading of stored text above, this never rounds: a typed amount with too many
// decimals is refused, so the user sees that the entry cannot be kept as typed.
std::optional<qint64> ParseScaled(const QString& text, int places, bool negative)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return qint64(0);
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const bool minus = !m.captured(1).isEmpty();
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // The pattern lets every part be absent, so a lone "-" or "." matches it and has to be refused
    // here.
    if ((minus && !negative) || (whole.isEmpty() && fraction.isEmpty()) || fraction.size() > places)
        return std::nullopt;
    // Leading zeros must not count against the digit limit below; one digit is kept, so "000"
    // becomes "0".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // NUMERIC(18, places): at most 18 - places digits before the point.
    if (whole.size() > 18 - places)
        return std::nullopt;
    const qint64 scale = powerOfTen(places);
    qint64 value = (whole.isEmpty() ? 0 : whole.toLongLong()) * scale;
    // A short fraction is padded to the full scale: "2.5" at four places is 2 x 10000 + 5 x 1000 =
    // 25000.
    if (!fraction.isEmpty())
        value += fraction.toLongLong() * powerOfTen(places - int(fraction.size()));
    return minus ? -value : value;
}

// Text takes the exact path first, and a double is used only for text in another form or for a
// value the driver hands over as a number.
qint64 StoredScaled(const QVariant& value, int places)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = value.toString();
        if (const std::optional<qint64> exact = exactDecimal(QStringView(text).trimmed(), places))
            return *exact;
        // Forms such as "1e3" arrive here; at two places that one becomes 100000. Text that is no
        // number at all gives 0.
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? qint64(std::llround(d * double(powerOfTen(places)))) : 0;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? qint64(std::llround(d * double(powerOfTen(places)))) : 0;
}

QString ScaledText(qint64 value, int places)
{
    // Written backwards into one buffer, so a report's every amount costs one string.
    const bool minus = value < 0;
    // The negation is done unsigned, since the smallest qint64 has no positive counterpart in its
    // own type.
    quint64 magnitude = minus ? 0 - quint64(value) : quint64(value);
    char16_t buffer[48];
    char16_t* const end = buffer + std::size(buffer);
    char16_t* at = end;
    bool significant = false; // a fraction digit other than a trailing zero was written
    // Fraction digits come out last first, and zeros are skipped until a significant digit
    // appears. For 25000 at four places three zeros are skipped, then "5", "." and "2" are
    // written, giving "2.5".
    for (int p = 0; p < places; ++p) {
        const char16_t digit = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        if (digit != u'0' || significant) {
            *--at = digit;
            significant = true;
        }
    }
    if (significant)
        *--at = u'.';
    // The loop body runs at least once, so there is always a digit before the point: 5000 at four
    // places gives "0.5", and 0 gives "0".
    do {
        *--at = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (minus && value != 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// The quantity scale cancels in the division, so the result is in the unit of the prices. Two
// pieces at 1.00 and one at 2.00 give (20000 x 100 + 10000 x 200) / 30000 = 133.3, stored as 133.
// The products are formed in 128 bits because two large 64-bit factors would overflow.
qint64 MovingAveragePrice(qint64 stockQty, qint64 stockPrice, qint64 lineQty, qint64 linePrice)
{
    const __int128 total = __int128(stockQty) + lineQty;
    if (total == 0)
        return stockPrice;
    return divideRounded(__int128(stockQty) * stockPrice + __int128(lineQty) * linePrice, total);
}

// Dividing by the quantity scale leaves cents: 2.5 x 1.99 is 25000 x 199 / 10000 = 497.5, which
// rounds to 498.
qint64 MoneyOf(qint64 qty, qint64 price)
{
    return divideRounded(__int128(qty) * price, powerOfTen(QtyPlaces));
}

} // namespace temvora
