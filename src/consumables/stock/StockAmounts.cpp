// Exact amounts of the consumables stock, on the program's decimal type.
#include "consumables/stock/StockAmounts.h"

#include "core/Fixed.h"

namespace temvora {

std::optional<qint64> ParseScaled(const QString& text, int places, bool negative)
{
    return fixed::ParseTyped(text, places, {.negative = negative});
}

qint64 StoredScaled(const QVariant& value, int places)
{
    return fixed::StoredUnits(value, places);
}

QString ScaledText(qint64 value, int places)
{
    return fixed::UnitsText(value, places, true);
}

qint64 MovingAveragePrice(qint64 stockQty, qint64 stockPrice, qint64 lineQty, qint64 linePrice)
{
    return Money::weightedAverage(Money::fromCents(stockPrice), Quantity::fromUnits(stockQty),
                                  Money::fromCents(linePrice), Quantity::fromUnits(lineQty))
        .cents();
}

qint64 MoneyOf(qint64 qty, qint64 price)
{
    return Money::fromCents(price).times(Quantity::fromUnits(qty)).cents();
}

} // namespace temvora
