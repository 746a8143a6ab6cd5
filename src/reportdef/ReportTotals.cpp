// Sums of the columns of a filled list that hold amounts, quantities and
// depreciation.
#include "reportdef/ReportTotals.h"

#include "core/Fixed.h"
#include "core/NumberText.h"

#include <cmath>

namespace temvora {

namespace {

// One kind per sum; for each the last column holding it counts.
enum Kind { Amount, Quantity, Monthly, Accumulated, KindCount, NoKind = KindCount };

Kind kindOf(const ReportTotalsColumn& column)
{
    static const struct {
        const char* field;
        const char* chineseName;
        Kind kind;
    } known[] = {
        {"fMoney", "资产原值", Amount},   {"fEPrice", "价格", Amount},
        {"fNumber", "数量", Quantity},    {"fEQty", nullptr, Quantity},
        {"fMonthDepreciation", "月折旧", Monthly}, {"fTotalDepreciation", "累计折旧", Accumulated},
    };
    const QString field = column.field.trimmed();
    for (const auto& k : known)
        if (field.compare(QLatin1String(k.field), Qt::CaseInsensitive) == 0)
            return k.kind;
    for (const auto& k : known)
        if (k.chineseName && column.chineseName.trimmed() == QString::fromUtf8(k.chineseName))
            return k.kind;
    return NoKind;
}

// The sums are exact decimals to four places (the quantities' scale; amounts
// carry two), wide enough for a column of the largest amounts the register
// holds, so 0.1 + 0.2 is 0.3 and 5200.00 + 12345678901234.56 is
// 12345678906434.56.
constexpr int SumPlaces = 4;
using Sum = __int128;

// What a cell adds, in units of SumPlaces: a text that is a plain decimal number
// (blanks around it allowed) counts as that number at two decimals, exactly; any
// other as SummandOf takes it (a number with an exponent at two decimals, a text
// by its leading number).
Sum summandOf(QUtf8StringView text)
{
    const char* s = text.data();
    qsizetype n = text.size();
    while (n > 0 && (*s == ' ' || *s == '\t'))
        ++s, --n;
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    qsizetype i = 0;
    const bool negative = n > 0 && s[0] == '-';
    if (n > 0 && (s[0] == '-' || s[0] == '+'))
        ++i;
    Sum cents = 0;
    int digits = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9' && digits < 30; ++i, ++digits)
        cents = cents * 10 + (s[i] - '0');
    int places = 0;
    bool up = false;
    if (i < n && s[i] == '.') {
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++places) {
            if (places < 2)
                cents = cents * 10 + (s[i] - '0');
            else if (places == 2)
                up = s[i] >= '5';
            ++digits;
        }
    }
    if (i == n && digits > 0 && digits < 30) {
        for (; places < 2; ++places)
            cents *= 10;
        if (up)
            ++cents;
        return (negative ? -cents : cents) * 100;
    }
    return Sum(Fixed<SumPlaces>::fromDouble(SummandOf(text)).units());
}

QString sumText(Sum units, bool twoPlaces)
{
    if (twoPlaces) // halves away from zero
        units = (units < 0 ? -((-units + 50) / 100) : (units + 50) / 100) * 100;
    return fixed::WideUnitsText(units, SumPlaces, true);
}

// columnSum(c) appends the summands of column c's cells.
template <class ColumnSum>
std::vector<ReportTotalsCell> totalsOf(const std::vector<ReportTotalsColumn>& columns, int rowCount,
                                       const ColumnSum& columnSum)
{
    int chosen[KindCount] = {0, 0, 0, 0};
    bool found = false;
    for (int c = 1; c <= int(columns.size()); ++c) {
        const Kind k = kindOf(columns[size_t(c - 1)]);
        if (k != NoKind) {
            chosen[k] = c;
            found = true;
        }
    }
    if (rowCount <= 1 || !found)
        return {};
    std::vector<ReportTotalsCell> result;
    for (int k = 0; k < KindCount; ++k)
        if (chosen[k] > 0)
            // The amount is taken back through "0.00", so it has at most two decimals.
            result.push_back({chosen[k], sumText(columnSum(chosen[k]), k == Amount)});
    return result;
}

} // namespace

std::vector<ReportTotalsCell> ReportTotals::compute(const std::vector<ReportTotalsColumn>& columns, int rowCount,
                                                    const std::function<QString(int, int)>& cell)
{
    return totalsOf(columns, rowCount, [&](int column) {
        Sum sum = 0;
        for (int row = 1; row <= rowCount; ++row) {
            const QByteArray utf8 = cell(row, column).toUtf8();
            sum += summandOf(QUtf8StringView(utf8));
        }
        return sum;
    });
}

std::vector<ReportTotalsCell> ReportTotals::computeFromUtf8(
    const std::vector<ReportTotalsColumn>& columns, int rowCount,
    const std::function<void(int column, std::vector<QUtf8StringView>& cells)>& column)
{
    std::vector<QUtf8StringView> cells;
    return totalsOf(columns, rowCount, [&](int c) {
        cells.clear();
        column(c, cells);
        Sum sum = 0;
        for (const QUtf8StringView text : cells)
            sum += summandOf(text);
        return sum;
    });
}

} // namespace temvora
