// Whole-cent arithmetic of the batch operations, on the register's money type.
#include "assets/batch/BatchMoney.h"

#include "core/Fixed.h"

namespace temvora::assetbatch {

std::optional<qint64> ParseCents(const QString& text)
{
    // The operator types an amount with an optional sign and up to fifteen digits.
    const std::optional<Money> m = Money::parse(text, {.negative = true, .plus = true, .maxWholeDigits = 15});
    return m ? std::optional<qint64>(m->cents()) : std::nullopt;
}

qint64 StoredCents(const QVariant& value)
{
    return Money::fromValue(value).cents();
}

double CentsValue(qint64 cents)
{
    return Money::fromCents(cents).toDouble();
}

QString CentsText(qint64 cents)
{
    return Money::fromCents(cents).toString();
}

qint64 ProRataCents(qint64 part, qint64 total, qint64 whole)
{
    return Money::fromCents(total).share(part, whole).cents();
}

} // namespace temvora::assetbatch
