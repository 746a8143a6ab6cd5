// Exact amounts of the consumables stock: quantities carry four decimals and
// prices two (the PostgreSQL scales), held as whole numbers of their smallest
// unit, so the moving-average price comes out to the cent as the decimal
// arithmetic gives it (1 x 1.00 + 1 x 1.01 over 2 is 1.005, which rounds to 1.01;
// a double makes it 1.00). Halves are rounded away from zero.
#pragma once

#include "core/Fixed.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace temvora {

inline constexpr int QtyPlaces = Quantity::places;
inline constexpr int PricePlaces = Money::places;
// A batch of the batch stock model keeps its goods-in price with three decimals.
inline constexpr int BatchPricePlaces = BatchPrice::places;

// A typed amount: blanks around it allowed, digits with at most places decimals,
// a leading "-" only when negative is allowed; the empty text is 0. nullopt for
// anything else ("abc", "1.005" with two places, "-1" without a sign allowed).
std::optional<qint64> ParseScaled(const QString& text, int places, bool negative = false);
// A stored amount (a NUMERIC read back as a number or as text) in units of
// places decimals, halves away from zero; NULL and unreadable values are 0.
qint64 StoredScaled(const QVariant& value, int places);
// The plain decimal text of a scaled amount, trailing zeros dropped ("2.5", "-3", "0").
QString ScaledText(qint64 value, int places);

// (Q x P + q x p) / (Q + q) to the cent; Q + q = 0 keeps P. Quantities in units
// of 1/10000, prices in cents.
qint64 MovingAveragePrice(qint64 stockQty, qint64 stockPrice, qint64 lineQty, qint64 linePrice);
// qty x price to the cent (quantity in 1/10000, price in cents).
qint64 MoneyOf(qint64 qty, qint64 price);

} // namespace temvora
