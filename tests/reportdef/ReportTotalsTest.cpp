// The totals row: which columns are summed (by what they hold, in either
// language), when a row is added, how cells that are not plain numbers count,
// and sums to the cent however many digits the amounts have.
#include "reportdef/ReportTotals.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {
// A column named by its definition's Chinese name only (a definition whose field
// is an expression).
ReportTotalsColumn named(const char* chineseName)
{
    return {QString(), QString::fromUtf8(chineseName)};
}

struct Table {
    std::vector<ReportTotalsColumn> headers;
    std::vector<QStringList> rows;
    // The totals over the texts; those over their UTF-8 (a grid's stored cells)
    // must be the same.
    std::vector<ReportTotalsCell> totals() const
    {
        const auto cells = ReportTotals::compute(headers, int(rows.size()),
                                                 [this](int r, int c) { return rows[size_t(r - 1)].value(c - 1); });
        std::vector<QByteArray> utf8;
        const auto fromUtf8 = ReportTotals::computeFromUtf8(
            headers, int(rows.size()), [&](int c, std::vector<QUtf8StringView>& cells) {
                for (const QStringList& row : rows) {
                    utf8.push_back(row.value(c - 1).toUtf8());
                    cells.push_back(QUtf8StringView(utf8.back()));
                }
            });
        EXPECT_EQ(fromUtf8.size(), cells.size());
        for (size_t i = 0; i < std::min(cells.size(), fromUtf8.size()); ++i) {
            EXPECT_EQ(fromUtf8[i].column, cells[i].column);
            EXPECT_EQ(fromUtf8[i].text, cells[i].text);
        }
        return cells;
    }
};
QString sumOf(const std::vector<ReportTotalsCell>& cells, int column)
{
    for (const auto& c : cells)
        if (c.column == column)
            return c.text;
    return QStringLiteral("<none>");
}
} // namespace

TEST(ReportTotalsTest, OneRowOrNoMarkGivesNoTotals)
{
    Table one{{named("条码"), named("资产原值")}, {{"A1", "10"}}};
    EXPECT_TRUE(one.totals().empty());
    Table none{{named("条码"), {"fModSpec", "名称"}}, {{"A1", "x"}, {"A2", "y"}}};
    EXPECT_TRUE(none.totals().empty());
}

// The columns are the ones holding the summed fields, whatever they are called:
// a definition that names the value column otherwise, and the English run, get
// the same totals as the Chinese headings the shipped definitions use.
TEST(ReportTotalsTest, ColumnsAreKnownByTheFieldTheyHold)
{
    const std::vector<QStringList> rows = {{"A1", "10", "1", "0.5"}, {"A2", "20.5", "2", "0.25"}};
    for (const std::vector<ReportTotalsColumn>& columns :
         {std::vector<ReportTotalsColumn>{{"fBarCode", "条码"}, {"fMoney", "原值"}, {"fEQty", "件数"}, {"fTotalDepreciation", ""}},
          std::vector<ReportTotalsColumn>{{"FBARCODE", ""}, {"FMONEY", ""}, {"fNumber", ""}, {"ftotaldepreciation", ""}}}) {
        const auto cells = Table{columns, rows}.totals();
        EXPECT_EQ(sumOf(cells, 2), "30.5");
        EXPECT_EQ(sumOf(cells, 3), "3");
        EXPECT_EQ(sumOf(cells, 4), "0.75");
    }
}

TEST(ReportTotalsTest, SumsEveryMarkedKind)
{
    Table t{{named("资产ID"), named("条码"), named("资产原值"), named("数量"), named("月折旧"), named("累计折旧")},
            {{"1", "A", "100.10", "1", "2.5", "10"}, {"2", "B", "200.205", "2", "2.5", "20.004"}}};
    const auto cells = t.totals();
    EXPECT_EQ(sumOf(cells, 3), "300.31");  // 100.10 + 200.21 (each cell taken at two decimals)
    EXPECT_EQ(sumOf(cells, 4), "3");
    EXPECT_EQ(sumOf(cells, 5), "5");
    EXPECT_EQ(sumOf(cells, 6), "30");
}

TEST(ReportTotalsTest, SumsAreExactDecimals)
{
    Table t{{named("数量"), named("月折旧"), named("资产原值")},
            {{"0.1", "0.7", "0.10"}, {"0.2", "0.1", "0.20"}, {"0.0001", "0.1", "0.01"}}};
    const auto cells = t.totals();
    EXPECT_EQ(sumOf(cells, 1), "0.3"); // every cell at two decimals, as the list shows it
    EXPECT_EQ(sumOf(cells, 2), "0.9");
    EXPECT_EQ(sumOf(cells, 3), "0.31");
    // Amounts of sixteen and eighteen digits, as the grid holds them, add to the
    // cent (a double makes the first sum 12345678906434.6 and the second 2E16).
    Table large{{named("资产原值"), named("累计折旧")},
                {{"5200.00", "9999999999999999.99"}, {"12345678901234.56", "9999999999999999.99"}, {"-0.005", "0"}}};
    const auto sums = large.totals();
    EXPECT_EQ(sumOf(sums, 1), "12345678906434.55");
    EXPECT_EQ(sumOf(sums, 2), "19999999999999999.98");
}

TEST(ReportTotalsTest, LaterAmountColumnWinsAndTextsCountByTheirLeadingNumber)
{
    Table t{{named("名称"), named("价格"), named("资产原值")}, {{"x", "1", "12abc"}, {"y", "2", "none"}, {"z", "3", ""}}};
    const auto cells = t.totals();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].column, 3);
    EXPECT_EQ(cells[0].text, "12");
}
