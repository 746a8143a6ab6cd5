// The straight-line arithmetic every writer of the register shares (the asset
// forms, the batch operations, the imports and the demonstration data): the
// monthly amount, the depreciable part and the residual value of a value with
// a residual rate, to the cent, halves away from zero. The rate is taken as the
// decimal of its shortest text (every one of up to 17 significant digits) and
// the arithmetic is exact.
#pragma once

#include "core/Fixed.h"

namespace temvora {

// (1 - rate) x value / months; 0 when months <= 0 or rate >= 1.
Money MonthlyDepreciation(Money value, double rate, int months);
// (1 - rate) x value: what the months may charge in all.
Money DepreciableValue(Money value, double rate);
// value x rate.
Money ResidualValue(Money value, double rate);

} // namespace temvora
