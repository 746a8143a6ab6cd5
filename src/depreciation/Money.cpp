// Reading stored amounts into cents and writing them back as text.
#include "depreciation/Money.h"

#include <cmath>

namespace temvora {

Money Money::fromValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? Money(std::llround(d * 100)) : Money();
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * 100);
    default:
        return fromText(value.toString());
    }
}

Money Money::fromText(QStringView text)
{
    text = text.trimmed();
    // Exact decimal text (the server's numeric values): digits, one point, and
    // a third decimal only to round halves away from zero.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++digits)
        whole = whole * 10 + text[i].digitValue();
    qint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit(); ++i) {
            if (places < 2) {
                fraction = fraction * 10 + text[i].digitValue();
                ++places;
            } else if (places == 2) {
                roundUp = text[i].digitValue() >= 5;
                ++places;
            }
            ++digits;
        }
    }
    if (i != text.size() || digits == 0) {
        // Anything else that reads as a number (an exponent form) goes by its value.
        bool ok = false;
        const double d = text.toString().toDouble(&ok);
        return ok && std::isfinite(d) ? Money(std::llround(d * 100)) : Money();
    }
    for (; places < 2; ++places)
        fraction *= 10;
    const qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -cents : cents);
}

QString Money::toString() const
{
    // Written by hand: the run writes two of these per asset.
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    quint64 magnitude = cents_ < 0 ? quint64(-(cents_ + 1)) + 1 : quint64(cents_);
    *--p = char('0' + magnitude % 10);
    magnitude /= 10;
    *--p = char('0' + magnitude % 10);
    magnitude /= 10;
    *--p = '.';
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (cents_ < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

} // namespace temvora
