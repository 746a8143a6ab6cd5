// The figures of the stock-check reports on both engines, against a hand count of
// the fixture's checks (StockCheckListFixture.h): per category, department and
// site node, with and without "统计子科目", and the detail tabs.
#include "StockCheckListFixture.h"
#include "terminal/StockCheckReport.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {

class StockCheckReportTest : public test::StockCheckDbTest {
protected:
    // "name:q0,a0,q1,a1,q2,a2,q3,a3" per row, sums as whole numbers, "-" for Null.
    QStringList summary(int dimension, const QString& path, bool withBelow, QString* totals)
    {
        const CodeTreeDimension dim = CodeTreeFilter::StockCheckDimensions()[size_t(dimension - 1)];
        QStringList rows;
        SummaryTotals sums;
        QString error;
        const bool ok = ComputeSummary(
            db(), dim, QStringLiteral("C1"), path, withBelow,
            [&rows](const SummaryRow& row) {
                QStringList cells;
                for (int f = 0; f < StockFigureCount; ++f)
                    for (const QVariant& v : {row.figures.quantity[size_t(f)], row.figures.amount[size_t(f)]})
                        cells << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
                rows << row.node.name + u':' + cells.join(u',');
            },
            &sums, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        QStringList t;
        for (const Money v : sums.values)
            t << v.toPlainString();
        *totals = t.join(u',');
        return rows;
    }
};

TEST_P(StockCheckReportTest, SummaryEqualsTheHandCount)
{
    struct Case {
        int dimension;
        const char* path;
        bool withBelow;
        std::vector<const char*> rows;
        const char* totals;
    };
    const Case cases[] = {
        // Categories: the root lists the top nodes; X6 has no category and counts nowhere.
        {1, "A", false, {"电脑:4,600,2,400,-,-,2,200", "家具:1,400,-,-,3,500,-,-"}, "5,1000,2,400,3,500,2,200"},
        // "统计子科目" lists every node below; the totals stay those of the top nodes.
        {1, "A", true,
         {"电脑:4,600,2,400,-,-,2,200", "笔记本:3,500,1,300,-,-,2,200", "家具:1,400,-,-,3,500,-,-"},
         "5,1000,2,400,3,500,2,200"},
        // A leaf: one row, totals equal to it.
        {1, "A.S01.S03", false, {"笔记本:3,500,1,300,-,-,2,200"}, "3,500,1,300,0,0,2,200"},
        // A node with its children ticked: the node's own figures are the totals.
        {1, "A.S01", true, {"电脑:4,600,2,400,-,-,2,200", "笔记本:3,500,1,300,-,-,2,200"}, "4,600,2,400,0,0,2,200"},
        // Departments: the null and empty status count in the book only (X4, X6).
        {2, "A", false, {"行政部:4,350,1,100,3,500,2,200", "财务部:2,700,1,300,-,-,-,-"}, "6,1050,2,400,3,500,2,200"},
        {2, "A", true,
         {"行政部:4,350,1,100,3,500,2,200", "分部:2,200,-,-,-,-,2,200", "财务部:2,700,1,300,-,-,-,-"},
         "6,1050,2,400,3,500,2,200"},
        // Sites by the book site: X3, found at T03, stays under T02.
        {3, "A", false, {"一号楼:4,600,2,400,3,500,2,200", "仓库:2,450,-,-,-,-,-,-"}, "6,1050,2,400,3,500,2,200"},
        {3, "A.T01.T02", true, {"二层:3,500,1,300,-,-,2,200"}, "3,500,1,300,0,0,2,200"},
        // A path of no node lists nothing.
        {2, "NOPE", false, {}, "0,0,0,0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        QString totals;
        const QStringList rows = summary(c.dimension, QString::fromLatin1(c.path), c.withBelow, &totals);
        QStringList expected;
        for (const char* r : c.rows)
            expected << QString::fromUtf8(r);
        EXPECT_EQ(rows, expected) << c.dimension << ' ' << c.path << ' ' << c.withBelow;
        EXPECT_EQ(totals, QString::fromLatin1(c.totals)) << c.dimension << ' ' << c.path << ' ' << c.withBelow;
    }
}

TEST_P(StockCheckReportTest, AnAmountOfSixteenDigitsIsSummedToTheCent)
{
    // The largest amount each engine's money column keeps exactly, on X1 (电脑,
    // counted where the book puts it).
    const Money big = Money::fromText(isSqlite() ? u"12345678901234.56" : u"9999999999999999.99");
    ASSERT_TRUE(db().exec("UPDATE tAssetsStock SET fMoney = ? WHERE fAssetId = 'X1'", {big.toValue()}));
    const CodeTreeDimension dim = CodeTreeFilter::StockCheckDimensions()[0];
    std::vector<SummaryRow> rows;
    SummaryTotals totals;
    QString error;
    ASSERT_TRUE(ComputeSummary(db(), dim, QStringLiteral("C1"), QStringLiteral("A"), false,
                               [&rows](const SummaryRow& row) { rows.push_back(row); }, &totals, &error))
        << error.toStdString();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].node.name, QStringLiteral("电脑"));
    // Book and counted: the other assets' 500 and 300 beside it.
    EXPECT_EQ(Money::fromValue(rows[0].figures.amount[0]).toString(), (big + Money::fromCents(50000)).toString());
    EXPECT_EQ(Money::fromValue(rows[0].figures.amount[1]).toString(), (big + Money::fromCents(30000)).toString());
    EXPECT_EQ(totals.values[1].toString(), (big + Money::fromCents(90000)).toString());
    EXPECT_EQ(totals.values[3].toString(), (big + Money::fromCents(30000)).toString());
}

TEST_P(StockCheckReportTest, DetailTabsSelectTheSubtreeByStatus)
{
    struct Case {
        int dimension;
        const char* path;
        const char* status;
        const char* barcodes;
    };
    const Case cases[] = {
        {1, "", "0", "BC-X1,BC-X3"},       // the category root: every row with a category
        {1, "", "2", "BC-X5"},
        {1, "A.S01", "1", "BC-X2"},
        {1, "A.S02", "0", ""},
        {2, "A", "0", "BC-X1,BC-X3"},      // the department root
        {3, "A.T01.T02", "0", "BC-X3"},    // by the book site, not where it was found
        {3, "A.T03", "0", ""},
    };
    for (const Case& c : cases) {
        const QString column = CodeTreeFilter::StockCheckDimensions()[size_t(c.dimension - 1)].pathColumn;
        const BoundStatement st = DetailStatement(column, QStringLiteral("C1"), QString::fromLatin1(c.path),
                                                  QString::fromLatin1(c.status));
        const Recordset rs = db().query(st.text + QStringLiteral(" ORDER BY fBarcode"), st.values);
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList barcodes;
        for (int r = 0; r < rs.recordCount(); ++r)
            barcodes << rs.textAt(r, 0);
        EXPECT_EQ(barcodes.join(u','), QString::fromLatin1(c.barcodes)) << c.dimension << ' ' << c.path;
    }
}

TEST_P(StockCheckReportTest, TheSurplusRowShowsBothSites)
{
    const BoundStatement st = DetailStatement(QStringLiteral("fStyleIdPath"), QStringLiteral("C1"), QString(),
                                              QStringLiteral("2"));
    const Recordset rs = db().query(st.text, st.values);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.textAt(0, 4), QStringLiteral("一号楼"));
    EXPECT_EQ(rs.textAt(0, 5), QStringLiteral("一号楼"));
    EXPECT_EQ(rs.textAt(0, 2), QStringLiteral("家具"));
}

} // namespace

TEMVORA_INSTANTIATE_DB_TEST(StockCheckReportTest);
