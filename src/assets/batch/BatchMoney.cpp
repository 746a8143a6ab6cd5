// Whole-cent arithmetic of the batch operations.
#include "assets/batch/BatchMoney.h"

#include <QRegularExpression>
#include <cmath>

namespace temvora::assetbatch {

std::optional<qint64> ParseCents(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return qint64(0);
    static const QRegularExpression amount(QStringLiteral("^([+-]?)(\\d{0,15})(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch m = amount.match(t);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const qint64 whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
    const QString frac = (m.captured(3) + QStringLiteral("00")).left(2);
    const qint64 cents = whole * 100 + frac.toLongLong();
    return m.captured(1) == QLatin1String("-") ? -cents : cents;
}

qint64 StoredCents(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(d * 100.0)) : 0;
}

double CentsValue(qint64 cents)
{
    return double(cents) / 100.0;
}

QString CentsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 ProRataCents(qint64 part, qint64 total, qint64 whole)
{
    const __int128 num = __int128(part) * total;
    const __int128 den = whole;
    __int128 q = num / den;
    const __int128 r = num % den;
    // Halves away from zero: compare twice the remainder with the divisor.
    const __int128 r2 = (r < 0 ? -r : r) * 2;
    const __int128 d = den < 0 ? -den : den;
    if (r2 >= d)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return qint64(q);
}

} // namespace temvora::assetbatch
