// Exact amounts of the consumables stock (see the header).
#include "consumables/stock/StockAmounts.h"

#include <QRegularExpression>
#include <cmath>

namespace temvora {

namespace {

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
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const __int128 magnitude = negative ? -num : num;
    const __int128 q = (magnitude * 2 + den) / (den * 2);
    return qint64(negative ? -q : q);
}

} // namespace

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
    if ((minus && !negative) || (whole.isEmpty() && fraction.isEmpty()) || fraction.size() > places)
        return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // NUMERIC(18, places): at most 18 - places digits before the point.
    if (whole.size() > 18 - places)
        return std::nullopt;
    const qint64 scale = powerOfTen(places);
    qint64 value = (whole.isEmpty() ? 0 : whole.toLongLong()) * scale;
    if (!fraction.isEmpty())
        value += fraction.toLongLong() * powerOfTen(places - int(fraction.size()));
    return minus ? -value : value;
}

qint64 StoredScaled(const QVariant& value, int places)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString t = value.toString().trimmed();
        // Text as the server gives NUMERIC: exact, however many places it carries.
        static const QRegularExpression form(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
        const QRegularExpressionMatch m = form.match(t);
        if (m.hasMatch() && !(m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
            const bool minus = !m.captured(1).isEmpty();
            const QString fraction = m.captured(3);
            const qint64 scale = powerOfTen(places);
            __int128 whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
            __int128 num = whole * scale;
            __int128 den = 1;
            if (!fraction.isEmpty()) {
                const QString digits = fraction.left(18);
                const qint64 fScale = powerOfTen(int(digits.size()));
                num = whole * fScale * scale + __int128(digits.toLongLong()) * scale;
                den = fScale;
            }
            const qint64 v = divideRounded(num, den);
            return minus ? -v : v;
        }
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? qint64(std::llround(d * double(powerOfTen(places)))) : 0;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? qint64(std::llround(d * double(powerOfTen(places)))) : 0;
}

QString ScaledText(qint64 value, int places)
{
    // Written from the last digit back into one buffer: postings and saves turn
    // thousands of amounts into text at a time.
    const quint64 scale = quint64(powerOfTen(places));
    const bool minus = value < 0;
    const quint64 magnitude = minus ? quint64(0) - quint64(value) : quint64(value);
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    quint64 fraction = magnitude % scale;
    int digits = places;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    if (digits > 0) {
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    quint64 whole = magnitude / scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (minus)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

qint64 MovingAveragePrice(qint64 stockQty, qint64 stockPrice, qint64 lineQty, qint64 linePrice)
{
    const __int128 total = __int128(stockQty) + lineQty;
    if (total == 0)
        return stockPrice;
    return divideRounded(__int128(stockQty) * stockPrice + __int128(lineQty) * linePrice, total);
}

qint64 MoneyOf(qint64 qty, qint64 price)
{
    return divideRounded(__int128(qty) * price, powerOfTen(QtyPlaces));
}

} // namespace temvora
