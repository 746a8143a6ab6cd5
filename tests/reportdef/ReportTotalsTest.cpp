// The totals row: which columns are summed, when a row is added, and how cells
// that are not plain numbers count.
#include "reportdef/ReportTotals.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {
struct Table {
    QStringList headers;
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
    Table one{{"条码", "资产原值"}, {{"A1", "10"}}};
    EXPECT_TRUE(one.totals().empty());
    Table none{{"条码", "名称"}, {{"A1", "x"}, {"A2", "y"}}};
    EXPECT_TRUE(none.totals().empty());
    Table english{{"Barcode", "Money"}, {{"A1", "10"}, {"A2", "20"}}};
    EXPECT_TRUE(english.totals().empty());
}

TEST(ReportTotalsTest, SumsEveryMarkedKind)
{
    Table t{{"资产ID", "条码", "资产原值", "数量", "月折旧", "累计折旧"},
            {{"1", "A", "100.10", "1", "2.5", "10"}, {"2", "B", "200.205", "2", "2.5", "20.004"}}};
    const auto cells = t.totals();
    EXPECT_EQ(sumOf(cells, 3), "300.31");  // 100.10 + 200.21 (each cell taken at two decimals)
    EXPECT_EQ(sumOf(cells, 4), "3");
    EXPECT_EQ(sumOf(cells, 5), "5");
    EXPECT_EQ(sumOf(cells, 6), "30");
}

TEST(ReportTotalsTest, SumsAreExactDecimals)
{
    Table t{{"数量", "月折旧", "资产原值"},
            {{"0.1", "0.7", "0.10"}, {"0.2", "0.1", "0.20"}, {"0.0001", "0.1", "0.01"}}};
    const auto cells = t.totals();
    EXPECT_EQ(sumOf(cells, 1), "0.3"); // every cell at two decimals, as the list shows it
    EXPECT_EQ(sumOf(cells, 2), "0.9");
    EXPECT_EQ(sumOf(cells, 3), "0.31");
}

TEST(ReportTotalsTest, LaterAmountColumnWinsAndTextsCountByTheirLeadingNumber)
{
    Table t{{"名称", "价格", "资产原值"}, {{"x", "1", "12abc"}, {"y", "2", "none"}, {"z", "3", ""}}};
    const auto cells = t.totals();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].column, 3);
    EXPECT_EQ(cells[0].text, "12");
}
