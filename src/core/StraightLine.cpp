// The straight-line arithmetic (see the header).
#include "core/StraightLine.h"

#include <QLocale>

namespace temvora {

namespace {

// A rate is stored as a binary double (0.05 arrives as 0.05000000000000000277):
// taken as the decimal it was typed as, to six places.
using Rate = Fixed<6>;

Rate rateOf(double rate)
{
    return Rate::fromText(QString::number(rate, 'g', QLocale::FloatingPointShortest));
}

} // namespace

Money DepreciableValue(Money value, double rate)
{
    return value.share(Rate::scale - rateOf(rate).units(), Rate::scale);
}

Money ResidualValue(Money value, double rate)
{
    return value.share(rateOf(rate).units(), Rate::scale);
}

Money MonthlyDepreciation(Money value, double rate, int months)
{
    if (months <= 0 || rate >= 1)
        return Money();
    return value.share(Rate::scale - rateOf(rate).units(), Rate::scale * months);
}

} // namespace temvora
