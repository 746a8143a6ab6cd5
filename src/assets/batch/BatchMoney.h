// Money of the batch operations in whole cents, so that shares and sums of value,
// depreciation and net value come out to the cent (0.1 + 0.2 is 0.3 here).
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace temvora::assetbatch {

// A typed amount: optional sign, digits, at most two decimals, blanks around it
// ignored; an empty text is 0. nullopt for anything else ("abc", "1.234").
std::optional<qint64> ParseCents(const QString& text);
// A stored amount (NUMERIC read back as a number or a text) in cents, halves away
// from zero; Null is 0.
qint64 StoredCents(const QVariant& value);
// Cents as the stored value and as "0.00" text.
double CentsValue(qint64 cents);
QString CentsText(qint64 cents);
// part x total / whole, rounded to the cent, halves away from zero (whole != 0).
qint64 ProRataCents(qint64 part, qint64 total, qint64 whole);

} // namespace temvora::assetbatch
