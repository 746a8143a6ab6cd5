// Sums of the marked columns of a filled list.
#include "reportdef/ReportTotals.h"

#include "core/Fixed.h"
#include "core/NumberText.h"

#include <cmath>

namespace temvora {

namespace {

// The sums are exact to four places (the quantities' scale; amounts carry two),
// so 0.1 + 0.2 is 0.3 and a column of a hundred thousand cents adds up to the cent.
using TotalSum = Fixed<4>;

// columnSum(c) is the sum of the summands of column c over the rows.
template <class ColumnSum>
std::vector<ReportTotalsCell> totalsOf(const QStringList& headers, int rowCount, const ColumnSum& columnSum)
{
    // One kind per sum; for each the last column bearing its mark counts.
    enum Kind { Amount, Quantity, Monthly, Accumulated, KindCount };
    int columns[KindCount] = {0, 0, 0, 0};
    for (int c = 1; c <= headers.size(); ++c) {
        const QString& h = headers[c - 1];
        if (h == QStringLiteral("价格") || h == QStringLiteral("资产原值"))
            columns[Amount] = c;
        else if (h == QStringLiteral("数量"))
            columns[Quantity] = c;
        else if (h == QStringLiteral("月折旧"))
            columns[Monthly] = c;
        else if (h == QStringLiteral("累计折旧"))
            columns[Accumulated] = c;
    }
    bool found = false;
    for (int k = 0; k < KindCount; ++k)
        found = found || columns[k] > 0;
    if (rowCount <= 1 || !found)
        return {};

    TotalSum sums[KindCount];
    for (int k = 0; k < KindCount; ++k)
        if (columns[k] > 0)
            sums[k] = columnSum(columns[k]);
    // The amount is taken back through "0.00", so it has at most two decimals.
    sums[Amount] = sums[Amount].template rescaled<2>().template rescaled<TotalSum::places>();

    std::vector<ReportTotalsCell> result;
    for (int k = 0; k < KindCount; ++k)
        if (columns[k] > 0)
            result.push_back({columns[k], PlainNumber(sums[k].toDouble())});
    return result;
}

} // namespace

std::vector<ReportTotalsCell> ReportTotals::compute(const QStringList& headers, int rowCount,
                                                    const std::function<QString(int, int)>& cell)
{
    return totalsOf(headers, rowCount, [&](int column) {
        TotalSum sum;
        for (int row = 1; row <= rowCount; ++row)
            sum += TotalSum::fromDouble(SummandOf(cell(row, column)));
        return sum;
    });
}

std::vector<ReportTotalsCell> ReportTotals::computeFromUtf8(
    const QStringList& headers, int rowCount,
    const std::function<void(int column, std::vector<QUtf8StringView>& cells)>& column)
{
    std::vector<QUtf8StringView> cells;
    return totalsOf(headers, rowCount, [&](int c) {
        cells.clear();
        column(c, cells);
        TotalSum sum;
        for (const QUtf8StringView text : cells)
            sum += TotalSum::fromDouble(SummandOf(text));
        return sum;
    });
}

} // namespace temvora
