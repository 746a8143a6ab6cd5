// The amounts the batch operations read from their forms, on the program's one
// money type (cents), so shares and sums of value, depreciation and net value
// come out to the cent.
#pragma once

#include "core/Fixed.h"

#include <QStringView>
#include <optional>

namespace temvora::assetbatch {

// A typed amount: optional sign, up to fifteen digits, at most two decimals,
// blanks around it ignored; an empty text is 0. nullopt for anything else
// ("abc", "1.234").
inline std::optional<Money> ParseAmount(QStringView text)
{
    return Money::parse(text, {.negative = true, .plus = true, .maxWholeDigits = 15});
}

// A grid cell as typed, or else as stored.
inline Money CellAmount(QStringView text)
{
    return ParseAmount(text).value_or(Money::fromText(text));
}

} // namespace temvora::assetbatch
