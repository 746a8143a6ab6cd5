// Sums of the marked columns of a filled list.
#include "reportdef/ReportTotals.h"

#include "core/NumberText.h"

#include <cmath>

namespace temvora {

namespace {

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

    double sums[KindCount] = {0, 0, 0, 0};
    for (int k = 0; k < KindCount; ++k)
        if (columns[k] > 0)
            sums[k] = columnSum(columns[k]);
    // The amount is taken back through "0.00", so it has at most two decimals.
    sums[Amount] = LeadingNumber(FormatTwoDecimals(PlainNumber(sums[Amount])));

    std::vector<ReportTotalsCell> result;
    for (int k = 0; k < KindCount; ++k)
        if (columns[k] > 0)
            result.push_back({columns[k], PlainNumber(sums[k])});
    return result;
}

} // namespace

std::vector<ReportTotalsCell> ReportTotals::compute(const QStringList& headers, int rowCount,
                                                    const std::function<QString(int, int)>& cell)
{
    return totalsOf(headers, rowCount, [&](int column) {
        double sum = 0;
        for (int row = 1; row <= rowCount; ++row)
            sum += SummandOf(cell(row, column));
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
        double sum = 0;
        for (const QUtf8StringView text : cells)
            sum += SummandOf(text);
        return sum;
    });
}

} // namespace temvora
