// The stock bills without windows, on both engines: moving-average goods-in,
// issue, scrap and count postings (never below zero, never twice, never half),
// two workstations (processes) posting at once, and the bill save and delete.
#include "ConsumablesFixture.h"
#include "consumables/stock/BatchBills.h"
#include "core/Fixed.h"
#include "consumables/stock/StockBillStore.h"
#include "consumables/stock/StockPosting.h"
#include "consumables/reports/stock/StockQuery.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <limits>
#include <memory>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// One bill line as plain text. For a count bill qty is the counted quantity, not a movement. The
// pointers own nothing, so the texts must live until saveBill has copied them into its draft.
struct LineCase {
    const char* no;
    const char* qty;
    const char* price;
};

class StockBillsTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        // The base set-up may skip the test. A skip there returns from the base method alone, so
        // IsSkipped is asked before a style is added to a database that may not be open.
        ConsumablesTest::SetUp();
        if (IsSkipped())
            return;
        // The items of these tests are added under style S1, so it has to exist before the first
        // addItem.
        addStyle("S1", "01", "文具");
    }
    const StockBillShape& shape(StockBillKind kind) { return StockBillShapeOf(kind); }

    // A saved bill of the kind with the lines, written through the store.
    QString saveBill(StockBillKind kind, const std::vector<LineCase>& lines, Connection* conn = nullptr)
    {
        StockBillDraft draft;
        draft.date = "2026-12-01";
        draft.userId = "admin";
        for (const LineCase& l : lines) {
            StockBillLine line;
            line.itemNo = l.no;
            line.price = l.price;
            // A count records the stock at the moment of saving beside the counted figure, so the
            // difference is fixed here and not at posting. With 10 in stock and 8 counted the line
            // carries -2. The old quantity is read through db() even when another connection does
            // the saving.
            if (kind == StockBillKind::Count) {
                line.oldQty = stock(l.no);
                line.newQty = l.qty;
            } else {
                line.qty = l.qty;
            }
            draft.lines.push_back(line);
        }
        // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
        // returns a value. After a failed save the test goes on with whatever id the result holds.
        const BillSaveResult r = SaveStockBill(conn ? *conn : db(), shape(kind), draft);
        EXPECT_EQ(r.outcome, BillSave::Saved) << r.message.toStdString();
        return r.id;
    }
    QString stock(const QString& no)
    {
        // Read through Quantity so that a NUMERIC text and a double give the same spelling:
        // 15.0000 and 15.0 both become "15".
        return Quantity::fromValue(db().scalar("SELECT fEQty FROM tExpendable WHERE fENo = ?", {no})).toPlainString();
    }
    QString price(const QString& no)
    {
        // Works in whole cents, so a price of seventeen digits is not rounded by a double. The
        // cents are padded to two digits: 250 gives "2.50" and 5 gives "0.05". Meant for prices of
        // zero or more.
        const qint64 cents = Money::fromValue(db().scalar("SELECT fEPrice FROM tExpendable WHERE fENo = ?", {no})).cents();
        return QString::number(cents / 100) + "." + QString::number(cents % 100).rightJustified(2, '0');
    }
    QString stateOf(StockBillKind kind, const QString& id)
    {
        const StockBillShape& s = shape(kind);
        // Table and column names come from the shape and cannot be bound, so they are put into the
        // text; the id is bound. The state is "0" for an open bill and "1" for a posted one.
        return db().scalar(QString("SELECT fState FROM %1 WHERE %2 = ?").arg(s.headerTable, s.idColumn), {id}).toString();
    }
    // Posts over the test's own connection. The tests of simultaneous posting use processes with
    // connections of their own instead.
    PostResult post(StockBillKind kind, const QString& id) { return PostStockBill(db(), shape(kind), id, "admin"); }
    // A draft of one line of E1, not saved.
    static StockBillDraft oneLine(const char* date, const char* qty, const char* price)
    {
        // For tests that look at the save result themselves: saveBill expects every save to
        // succeed, so a refusal cannot be tested through it.
        StockBillDraft draft;
        draft.date = date;
        draft.userId = "admin";
        StockBillLine line;
        line.itemNo = "E1";
        line.qty = qty;
        line.price = price;
        draft.lines.push_back(line);
        return draft;
    }
};

} // namespace

// Pure arithmetic without a database, hence a plain TEST that runs once and not once per engine.
TEST(StockAmounts, MovingAverageIsExactToTheCent)
{
    // New price = (stock x price + incoming x price) / total quantity, rounded to the cent. 10 at
    // 2.00 and 5 at 3.50 make 37.50 / 15 = 2.50. 1 at 1.00 and 1 at 1.01 make 1.005, which rounds
    // up to 1.01. When both quantities are 0 there is nothing to divide by and the old price 5
    // stays.
    const struct {
        const char *stockQty, *stockPrice, *qty, *price, *expected;
    } cases[] = {
        {"10", "2.00", "5", "3.50", "2.5"},   {"0", "0", "4", "1.25", "1.25"}, {"1", "1.00", "1", "1.01", "1.01"},
        {"0", "5.00", "0", "7.00", "5"},      {"3", "1", "1", "4", "1.75"},    {"3", "0.01", "0", "9", "0.01"},
        {"2", "0.01", "1", "0", "0.01"},      {"0.0003", "1", "0.0001", "2", "1.25"},
    };
    for (const auto& c : cases) {
        // The parsed values are dereferenced unchecked, so each text in the table must be a valid
        // amount; a bad one would be undefined behaviour and not a failed check.
        const Money p = Money::weightedAverage(*Money::parse(QString::fromUtf8(c.stockPrice)),
                                               *Quantity::parse(QString::fromUtf8(c.stockQty)),
                                               *Money::parse(QString::fromUtf8(c.price)), *Quantity::parse(QString::fromUtf8(c.qty)));
        EXPECT_EQ(p.toPlainString(), c.expected) << c.stockQty << "@" << c.stockPrice << " + " << c.qty;
    }
    // Typed amounts: places, signs and junk.
    const fixed::TypedRule unsignedRule{.negative = false};
    // Money takes two places, so a third is refused and not rounded. Stored values are treated
    // differently: they are rounded to their places.
    EXPECT_FALSE(Money::parse(u"1.005"));
    EXPECT_FALSE(Money::parse(u"abc"));
    EXPECT_FALSE(Quantity::parse(u"-1", unsignedRule));
    // A quantity counts in ten-thousandths, so -1.5 is -15000 units. Without the unsigned rule the
    // sign is accepted.
    EXPECT_EQ(Quantity::parse(u"-1.5")->units(), -15000);
    // A blank entry reads as zero and is not an error. Callers that need a figure must test for
    // blank themselves.
    EXPECT_EQ(Quantity::parse(u" ", unsignedRule)->units(), 0);
    // 1.01 has no exact double, so cutting off instead of rounding could lose a cent.
    EXPECT_EQ(Money::fromValue(QVariant(1.01)).cents(), 101); // a stored double reads to its cent
    // The fifth place is rounded half up: 2.12345 is 21234.5 units and becomes 21235.
    EXPECT_EQ(Quantity::fromValue(QVariant(QStringLiteral("2.12345"))).units(), 21235);
    // Amounts as text: trailing zeros and a bare point dropped, the sign only on what is not zero.
    const struct {
        // The value is in the smallest unit and places says how many of its digits stand after the
        // point: 12345 with four places is 1.2345. The lowest qint64 is included because it has no
        // positive counterpart, so negating it in 64 bits would overflow.
        qint64 value;
        int places;
        const char* text;
    } texts[] = {
        {0, Quantity::places, "0"},    {10000, Quantity::places, "1"},  {12345, Quantity::places, "1.2345"},
        {100, Quantity::places, "0.01"}, {-5, Money::places, "-0.05"},  {-250, Money::places, "-2.5"},
        {1000000000000, Quantity::places, "100000000"}, {7, 0, "7"},    {-7, 0, "-7"},
        {std::numeric_limits<qint64>::max(), 2, "92233720368547758.07"},
        {std::numeric_limits<qint64>::min(), 2, "-92233720368547758.08"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(fixed::UnitsText(t.value, t.places, true), t.text) << t.value << "/" << t.places;
}

TEST(StockAmounts, StoredTextsReadExactlyAndScaledAmountsWritePlainly)
{
    // NUMERIC as the server sends it: text, however many places it carries.
    const struct {
        // Halves round away from zero: -0.005 becomes -1 cent, while 0.004 becomes 0. Text that is
        // no number gives 0 and no error. An exponent is understood, so 1e3 is 1000.00 or 100000
        // cents. In the last case the rounding carries through all the nines up to 10 to the power
        // of 18.
        const char* stored;
        int places;
        qint64 scaled;
    } stored[] = {
        {"2.12345", 4, 21235},  {"-0.005", 2, -1},       {"0.004", 2, 0},          {" 12 ", 2, 1200},
        {"12.", 2, 1200},       {".5", 2, 50},           {"-.25", 2, -25},         {"007.10", 2, 710},
        {"1e3", 2, 100000},     {"abc", 2, 0},           {"-", 2, 0},              {"", 2, 0},
        {"1.2.3", 2, 0},        {"+5", 2, 500},          {"123456789012.3456", 4, 1234567890123456},
        {"0.123456789012345678999", 2, 12},              {"99999999999999.99995", 4, 1000000000000000000},
    };
    for (const auto& c : stored)
        EXPECT_EQ(fixed::StoredUnits(QVariant(QString::fromUtf8(c.stored)), c.places), c.scaled) << c.stored;
    // Drivers may hand over bytes, a null or an integer instead of text. Null counts as zero, and
    // an integer is whole units: 7 pieces are 70000 ten-thousandths.
    EXPECT_EQ(Money::fromValue(QVariant(QByteArray("3.75"))).cents(), 375);
    EXPECT_EQ(Money::fromValue(QVariant()).cents(), 0);
    EXPECT_EQ(Quantity::fromValue(QVariant(qlonglong(7))).units(), 70000);

    // The eighteen nines are beyond what a double holds exactly, so this case fails if the text is
    // ever made by way of floating point.
    const struct {
        qint64 scaled;
        int places;
        const char* text;
    } texts[] = {
        {0, 2, "0"},         {-5, 2, "-0.05"},  {250, 2, "2.5"},   {-300, 2, "-3"},
        {12345678, 4, "1234.5678"}, {7, 0, "7"}, {1000, 3, "1"},   {999999999999999999, 4, "99999999999999.9999"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(fixed::UnitsText(c.scaled, c.places, true), QString::fromUtf8(c.text)) << c.scaled;
}

TEST_P(StockBillsTest, GoodsInRepricesLineByLineAtMovingAverage)
{
    // The average is carried from line to line. In the third case 1 at 1.00 plus 2 at 1.00 stays
    // at 1.00, then 1 at 4.00 gives 7.00 / 4 = 1.75. In the last, 2.50 + 0.75 = 3.25 over 2.75
    // pieces is 1.1818, kept as 1.18.
    const struct {
        const char *qty, *price;
        std::vector<LineCase> lines;
        const char *endQty, *endPrice;
    } cases[] = {
        {"10", "2.00", {{"E1", "5", "3.50"}}, "15", "2.50"},
        {"0", "0.00", {{"E1", "4", "1.25"}}, "4", "1.25"},
        {"1", "1.00", {{"E1", "2", "1.00"}, {"E1", "1", "4.00"}}, "4", "1.75"},
        {"1", "1.00", {{"E1", "1", "1.01"}}, "2", "1.01"},
        {"0", "5.00", {{"E1", "0", "7.00"}}, "0", "5.00"},
        {"2.5", "1.00", {{"E1", "0.25", "3.00"}}, "2.75", "1.18"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Clears the item of the previous case so that E1 can be added again with a new stock and
        // price. The bills of earlier cases stay in their tables, which is why the state is looked
        // up by id.
        ASSERT_TRUE(db().exec("DELETE FROM tExpendable"));
        addItem(StockModel::General, "I1", "E1", "S1", c.qty, c.price);
        const QString id = saveBill(StockBillKind::GoodsIn, c.lines);
        const PostResult r = post(StockBillKind::GoodsIn, id);
        EXPECT_EQ(r.outcome, PostOutcome::Posted) << n << r.message.toStdString();
        EXPECT_EQ(r.message, "登帐完毕！");
        EXPECT_EQ(stock("E1"), c.endQty) << n;
        EXPECT_EQ(price("E1"), c.endPrice) << n;
        EXPECT_EQ(stateOf(StockBillKind::GoodsIn, id), "1");
        ++n;
    }
}

TEST_P(StockBillsTest, APriceOfSeventeenDigitsIsPostedAndListedToTheCent)
{
    // On the server a price its column holds but no double does; on the file
    // database, whose column is a double, the largest of sixteen digits.
    const QString big = isSqlite() ? QStringLiteral("12345678901234.56") : QStringLiteral("900719925474099.37");
    // Starting from no stock, the average must be exactly the incoming price. In cents and
    // ten-thousandths the product on the server is about 1.8 x 10 to the power of 21, far beyond a
    // qint64, so this also tests the width of the calculation.
    addItem(StockModel::General, "I1", "E1", "S1", "0", "0");
    // The temporary byte array lives until the end of the whole statement, so the pointer in the
    // line stays valid while saveBill runs. Keeping the LineCase beyond this statement would leave
    // it dangling.
    const QString in = saveBill(StockBillKind::GoodsIn, {{"E1", "2", big.toLatin1().constData()}});
    PostResult r = post(StockBillKind::GoodsIn, in);
    ASSERT_EQ(r.outcome, PostOutcome::Posted) << r.message.toStdString();
    EXPECT_EQ(price("E1"), big);
    // Issuing one of the two leaves a stock of exactly 1, so the price, the money of the line and
    // the total must all be the same figure in the list below.
    const QString out = saveBill(StockBillKind::Issue, {{"E1", "1", big.toLatin1().constData()}});
    r = post(StockBillKind::Issue, out);
    ASSERT_EQ(r.outcome, PostOutcome::Posted) << r.message.toStdString();
    EXPECT_EQ(price("E1"), big);
    EXPECT_EQ(stock("E1"), "1");
    const StockQueryResult list = ReadStockQuery(db(), {});
    ASSERT_TRUE(list.ok) << list.error.toStdString();
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0].price.toString(), big);
    EXPECT_EQ(list.lines[0].money.toString(), big);
    EXPECT_EQ(list.totalMoney.toString(), big);
}

TEST_P(StockBillsTest, APriceOfSixteenWholeDigitsIsRefusedNamingTheItem)
{
    // The item exists, so the refusal can come from the price alone.
    addItem(StockModel::General, "I1", "E1", "S1", "0", "0");
    for (StockBillKind kind : {StockBillKind::GoodsIn, StockBillKind::Issue}) {
        const BillSaveResult r = SaveStockBill(db(), shape(kind), oneLine("2026-12-01", "1", "9999999999999999.99"));
        EXPECT_EQ(r.outcome, BillSave::Refused);
        EXPECT_EQ(r.message, "物品“E1”的单价超出范围，整数部分最多15位！");
        // The check comes before the line is stored, so the line table of either kind stays empty.
        EXPECT_EQ(count(shape(kind).lineTable), 0);
    }
    // Fifteen digits are a price.
    const QString id = saveBill(StockBillKind::GoodsIn, {{"E1", "1", "999999999999999.99"}});
    EXPECT_FALSE(id.isEmpty());
}

TEST_P(StockBillsTest, IssueScrapAndCountNeverGoBelowZero)
{
    addItem(StockModel::General, "I1", "E1", "S1", "5", "2.00");
    addItem(StockModel::General, "I2", "E2", "S1", "3", "1.00");
    // Two lines of one item that fit one by one but not together.
    const QString twice = saveBill(StockBillKind::Issue, {{"E1", "3", "2"}, {"E1", "3", "2"}});
    // The bill needs 3 + 3 = 6 of a stock of 5. A check of each line against the starting stock
    // would let both through, so the lines have to be taken together, and a shortage leaves even
    // the first line unposted.
    PostResult r = post(StockBillKind::Issue, twice);
    EXPECT_EQ(r.outcome, PostOutcome::Shortage);
    EXPECT_EQ(r.message, "物品E1的出库数量超过库存数量！");
    EXPECT_EQ(stock("E1"), "5");
    EXPECT_EQ(stateOf(StockBillKind::Issue, twice), "0");

    // A count whose shortage is larger than the stock names the item.
    const QString shortCount = saveBill(StockBillKind::Count, {{"E2", "0", "1"}});
    // Saved normally the difference would be 0 - 3 = -3, which just fits. It is overwritten with
    // -5 to force a shortage. The statement has no WHERE, so it relies on this being the one count
    // line in the table.
    ASSERT_TRUE(db().exec("UPDATE tExpendablePandianDet SET fEDifQty = -5"));
    r = post(StockBillKind::Count, shortCount);
    EXPECT_EQ(r.outcome, PostOutcome::Shortage);
    EXPECT_EQ(r.message, "物品E2的盘亏数量超过库存数量！");
    EXPECT_EQ(stock("E2"), "3");

    // Scrap all of it: 0, the price stays.
    const QString all = saveBill(StockBillKind::Scrap, {{"E1", "5", "2"}});
    r = post(StockBillKind::Scrap, all);
    EXPECT_EQ(r.outcome, PostOutcome::Posted);
    EXPECT_EQ(stock("E1"), "0");
    EXPECT_EQ(price("E1"), "2.00");
    // Posted again: nothing changes. A posted bill that now overdraws gets the shortage box.
    r = post(StockBillKind::Scrap, all);
    // Shortage takes precedence over AlreadyPosted: the bill asks for 5 and the stock is 0. A
    // posted goods-in bill, which cannot run short, gives AlreadyPosted in
    // RefusedPostingsChangeNothing.
    EXPECT_EQ(r.outcome, PostOutcome::Shortage);
    EXPECT_EQ(stock("E1"), "0");
}

TEST_P(StockBillsTest, ACountAddsTheRecordedDifferenceToTheStockOfNow)
{
    addItem(StockModel::General, "I1", "E1", "S1", "10", "2.50");
    const QString count = saveBill(StockBillKind::Count, {{"E1", "8", "2.50"}});
    // Saving computes the difference from the stock of that moment: 8 - 10 = -2, and at 2.50 each
    // that is -5.00. Posting works from this stored figure.
    EXPECT_EQ(db().scalar("SELECT fEDifQty FROM tExpendablePandianDet").toDouble(), -2.0);
    EXPECT_EQ(db().scalar("SELECT fEDifMoney FROM tExpendablePandianDet").toDouble(), -5.0);
    const QString issue = saveBill(StockBillKind::Issue, {{"E1", "4", "2.50"}});
    ASSERT_EQ(post(StockBillKind::Issue, issue).outcome, PostOutcome::Posted);
    EXPECT_EQ(post(StockBillKind::Count, count).outcome, PostOutcome::Posted);
    // 10 - 4 issued = 6, and 6 - 2 = 4. Setting the stock to the counted 8 would bring back goods
    // that were issued after the count.
    EXPECT_EQ(stock("E1"), "4");
    EXPECT_EQ(price("E1"), "2.50");
}

TEST_P(StockBillsTest, RefusedPostingsChangeNothing)
{
    addItem(StockModel::General, "I1", "E1", "S1", "5", "1.00");
    // An item number without an item is named, not skipped.
    const QString unknown = saveBill(StockBillKind::GoodsIn, {{"E1", "1", "1"}, {"GONE", "1", "1"}});
    PostResult r = post(StockBillKind::GoodsIn, unknown);
    // The good line for E1 comes first on purpose. Its stock must still be 5 afterwards, which
    // shows that one unknown item holds back the whole bill.
    EXPECT_EQ(r.outcome, PostOutcome::UnknownItem);
    EXPECT_TRUE(r.message.contains("GONE"));
    EXPECT_EQ(stock("E1"), "5");
    EXPECT_EQ(stateOf(StockBillKind::GoodsIn, unknown), "0");

    // An empty number means that no bill was chosen, and is told apart from a number that no bill
    // has.
    EXPECT_EQ(post(StockBillKind::Issue, "").outcome, PostOutcome::NoBill);
    EXPECT_EQ(post(StockBillKind::Issue, "NOSUCH").outcome, PostOutcome::NotFound);

    // Twice: the stock moves once.
    const QString in = saveBill(StockBillKind::GoodsIn, {{"E1", "5", "3"}});
    EXPECT_EQ(post(StockBillKind::GoodsIn, in).outcome, PostOutcome::Posted);
    r = post(StockBillKind::GoodsIn, in);
    EXPECT_EQ(r.outcome, PostOutcome::AlreadyPosted);
    EXPECT_EQ(r.message, "已登帐，不可重复登帐！");
    EXPECT_EQ(stock("E1"), "10");
    // 5 at 1.00 and 5 at 3.00 make 20.00 / 10 = 2.00. A second posting would leave 15 pieces at
    // 2.33, so both figures would give it away.
    EXPECT_EQ(price("E1"), "2.00");
}

TEST_P(StockBillsTest, APostingOfManyLinesWritesTheItemsInAFewStatements)
{
    // 150 items; the bills name each item twice (lines 1-150, then 150-1 again),
    // so the item rows move by both lines and a write per line would cost 300.
    constexpr int items = 150;
    // Padded to three digits, M001 to M150, so that all the numbers have the same length.
    const auto no = [](int i) { return QString("M%1").arg(i, 3, 10, QChar('0')); };
    for (int i = 1; i <= items; ++i)
        addItem(StockModel::General, "IM" + QString::number(i), no(i), "S1", "100", "2.00");
    // Owns the characters that the LineCase pointers refer to. It is filled before the first bill
    // is built and must stay unchanged until the last one is saved.
    std::vector<QByteArray> names;
    for (int i = 1; i <= items; ++i)
        names.push_back(no(i).toLatin1());
    // The second half runs backwards, so the two lines of an item lie up to 299 places apart.
    // Joining only neighbouring lines of one item would not be enough to pass.
    const auto bill = [&](const char* firstQty, const char* firstPrice, const char* againQty, const char* againPrice) {
        std::vector<LineCase> lines;
        for (int i = 0; i < items; ++i)
            lines.push_back({names[size_t(i)].constData(), firstQty, firstPrice});
        for (int i = items - 1; i >= 0; --i)
            lines.push_back({names[size_t(i)].constData(), againQty, againPrice});
        return lines;
    };
    // The cases run in order on the same stock, so each one starts from the end of the one before:
    // 250 - 30.25 - 19.5 = 200.25, then 200.25 - 0.25 - 100 = 100, then 100 - 10 - 10 = 80.
    // Changing or moving one shifts the figures of those after it. Issue, scrap and count leave
    // the price alone.
    const struct {
        StockBillKind kind;
        const char *firstQty, *firstPrice, *againQty, *againPrice;
        const char *endQty, *endPrice;
    } cases[] = {
        // 100 @ 2.00, then 100 @ 3.00 (2.50), then 50 @ 5.00 (3.00).
        {StockBillKind::GoodsIn, "100", "3.00", "50", "5.00", "250", "3.00"},
        {StockBillKind::Issue, "30.25", "1", "19.5", "1", "200.25", "3.00"},
        {StockBillKind::Scrap, "0.25", "1", "100", "1", "100", "3.00"},
        // Counted at 90 against 100 when saved: the difference, twice, on the stock of now.
        {StockBillKind::Count, "90", "3.00", "90", "3.00", "80", "3.00"},
    };
    for (const auto& c : cases) {
        const QString id = saveBill(c.kind, bill(c.firstQty, c.firstPrice, c.againQty, c.againPrice));
        // Taken after the save, so that the statements that write the 300 lines are not counted
        // against the posting.
        const qint64 before = db().statementsSent();
        const PostResult r = post(c.kind, id);
        const qint64 sent = db().statementsSent() - before;
        ASSERT_EQ(r.outcome, PostOutcome::Posted) << int(c.kind) << r.message.toStdString();
        // The limit covers the whole posting. Even one write per item would take 150 statements,
        // so the item rows have to be written in groups.
        EXPECT_LE(sent, 10) << int(c.kind);
        // The first, a middle and the last item, so that a group cut short at either end is
        // noticed.
        for (int i : {1, 77, items}) {
            EXPECT_EQ(stock(no(i)), c.endQty) << int(c.kind) << " " << i;
            EXPECT_EQ(price(no(i)), c.endPrice) << int(c.kind) << " " << i;
        }
        EXPECT_EQ(stateOf(c.kind, id), "1");
    }
}

TEST_P(StockBillsTest, AFailureAtTheThirdLineRollsTheWholePostingBack)
{
    for (const char* no : {"E1", "E2", "E3"})
        addItem(StockModel::General, QString("I") + no, no, "S1", "5", "1.00");
    // The order matters for the figures: the issue takes the items from 5 to 4, and the goods-in
    // then brings them back to 5.
    for (StockBillKind kind : {StockBillKind::Issue, StockBillKind::GoodsIn}) {
        const QString id = saveBill(kind, {{"E1", "1", "1"}, {"E2", "1", "1"}, {"E3", "1", "1"}});
        // E1 and E2 start equal and move alike, so this one value serves for both checks below.
        const QString before = stock("E1");
        // Set after the save, and makes the database itself refuse the update of E3. The error
        // thus arises inside the posting, after its checks of the bill have passed.
        refuseUpdate("tExpendable", "fENo", "E3");
        const PostResult r = post(kind, id);
        EXPECT_EQ(r.outcome, PostOutcome::Failed);
        EXPECT_TRUE(r.message.contains("refused")) << r.message.toStdString();
        EXPECT_EQ(stateOf(kind, id), "0");
        EXPECT_EQ(stock("E1"), before);
        EXPECT_EQ(stock("E2"), before);
        // The block stays in the database until dropped, so it has to go before the second attempt
        // and before the next kind sets it again. On PostgreSQL, dropping the function with
        // CASCADE takes the trigger that uses it along.
        ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TRIGGER refuse_it" : "DROP FUNCTION refuse_it() CASCADE"));
        // The same bill on the same connection posts at the second attempt, so the failure left
        // neither a half-changed state nor an open transaction behind.
        EXPECT_EQ(post(kind, id).outcome, PostOutcome::Posted);
        EXPECT_EQ(stock("E3"), kind == StockBillKind::Issue ? "4" : "5");
    }
}

namespace {

// Another workstation: a process of this test program that posts one bill of the
// database the environment names, at the moment it names, and prints the outcome.
struct WorkstationPost {
    // Stays Failed when the process ends, hangs or crashes without printing a result line, so a
    // lost process is never taken for a posting.
    PostOutcome outcome = PostOutcome::Failed;
    QString message;
};

std::vector<WorkstationPost> postFromWorkstations(const ConnectionSettings& where, StockBillKind kind,
                                                  const QStringList& bills)
{
    // One common starting time, 1.5 seconds ahead, gives the processes time to start and connect.
    // Started without it, the first could be done before the second begins, and the two would
    // never meet.
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& bill : bills) {
        auto p = std::make_unique<QProcess>();
        // Begins with this process's own environment, so that library paths and server settings
        // reach the child as well.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMVORA_WORKSTATION_BILL", bill);
        env.insert("TEMVORA_WORKSTATION_KIND", QString::number(int(kind)));
        env.insert("TEMVORA_WORKSTATION_AT", QString::number(at));
        // The file for SQLite, the database name for PostgreSQL. The other server settings are not
        // passed on; the child takes them from PostgresServer.
        env.insert("TEMVORA_WORKSTATION_DB", where.engine == Engine::Sqlite ? where.sqliteFile : where.database);
        env.insert("TEMVORA_WORKSTATION_ENGINE", where.engine == Engine::Sqlite ? "sqlite" : "pg");
        p->setProcessEnvironment(env);
        // Runs this same executable, limited to the one test that plays the workstation. The
        // filter repeats that test's name, so the two must be renamed together.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StockBillWorkstation.PostsTheNamedBill"});
        runs.push_back(std::move(p));
    }
    std::vector<WorkstationPost> results;
    // All the processes are already running here, so waiting for them in turn does not put the
    // postings in sequence. The results keep the order of the bills.
    for (auto& p : runs) {
        p->waitForFinished(60000);
        WorkstationPost r;
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split('\n'))
            if (line.startsWith("POSTED:")) {
                // A line reads POSTED, the outcome as a number, then the message. The message is
                // taken from the second colon to the end, so colons inside it survive. Other
                // output of gtest is passed over.
                r.outcome = PostOutcome(line.section(':', 1, 1).toInt());
                r.message = line.section(':', 2);
            }
        results.push_back(r);
    }
    return results;
}

} // namespace

// The workstation side of TwoWorkstationsPostingAtOnce; skipped in a plain run.
TEST(StockBillWorkstation, PostsTheNamedBill)
{
    // The variable is set by postFromWorkstations; its absence marks an ordinary run of the test
    // program.
    const QString bill = qEnvironmentVariable("TEMVORA_WORKSTATION_BILL");
    if (bill.isEmpty())
        GTEST_SKIP() << "run by TwoWorkstationsPostingAtOnce";
    ConnectionSettings where;
    if (qEnvironmentVariable("TEMVORA_WORKSTATION_ENGINE") == "sqlite") {
        where.engine = Engine::Sqlite;
        where.sqliteFile = qEnvironmentVariable("TEMVORA_WORKSTATION_DB");
    } else {
        where = temvora::test::PostgresServer();
        where.database = qEnvironmentVariable("TEMVORA_WORKSTATION_DB");
    }
    QString error;
    // Connects before waiting for the starting time, so that differences in connection time do not
    // spread the postings apart.
    ConnectionPtr conn = Connection::open(where, &error);
    ASSERT_TRUE(conn) << error.toStdString();
    const qint64 at = qEnvironmentVariable("TEMVORA_WORKSTATION_AT").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    const auto kind = StockBillKind(qEnvironmentVariableIntValue("TEMVORA_WORKSTATION_KIND"));
    const PostResult r = PostStockBill(*conn, StockBillShapeOf(kind), bill, "admin");
    // The outcome is printed and not checked, because a refusal is the right result for one of the
    // two processes. The parent reads this format, so both sides must change together.
    std::printf("POSTED:%d:%s\n", int(r.outcome), r.message.toUtf8().constData());
    std::fflush(stdout);
}

TEST_P(StockBillsTest, TwoWorkstationsPostingAtOnce)
{
    addItem(StockModel::General, "I1", "E1", "S1", "5", "1.00");
    // Two issue bills of the last 5 units, posted at once by two processes.
    const QString a = saveBill(StockBillKind::Issue, {{"E1", "5", "1"}});
    const QString b = saveBill(StockBillKind::Issue, {{"E1", "5", "1"}});
    std::vector<WorkstationPost> r = postFromWorkstations(settings(), StockBillKind::Issue, {a, b});
    ASSERT_EQ(r.size(), 2u);
    // Which process wins is left to chance, so the test counts the winners: exactly one must have
    // posted. Two would mean that both had read the stock of 5 before either wrote.
    EXPECT_EQ((r[0].outcome == PostOutcome::Posted) + (r[1].outcome == PostOutcome::Posted), 1)
        << r[0].message.toStdString() << " / " << r[1].message.toStdString();
    const WorkstationPost& refused = r[0].outcome == PostOutcome::Posted ? r[1] : r[0];
    EXPECT_EQ(refused.outcome, PostOutcome::Shortage);
    EXPECT_EQ(refused.message, "物品E1的出库数量超过库存数量！");
    EXPECT_EQ(stock("E1"), "0");

    // One goods-in bill posted by both: the stock rises once.
    const QString in = saveBill(StockBillKind::GoodsIn, {{"E1", "3", "2"}});
    // The same number is given to both processes. This time the bill's state must stop the second
    // one, since goods-in cannot run short.
    r = postFromWorkstations(settings(), StockBillKind::GoodsIn, {in, in});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ((r[0].outcome == PostOutcome::Posted) + (r[1].outcome == PostOutcome::Posted), 1);
    EXPECT_TRUE(r[0].outcome == PostOutcome::AlreadyPosted || r[1].outcome == PostOutcome::AlreadyPosted);
    // The stock was 0, so posting twice would give 6 at the same price of 2.00. The quantity is
    // the check that shows a double posting, not the price.
    EXPECT_EQ(stock("E1"), "3");
    EXPECT_EQ(price("E1"), "2.00");
}

TEST_P(StockBillsTest, SavingWritesTheWholeBillOrNothing)
{
    addItem(StockModel::General, "I1", "E1", "S1", "5", "1.00");
    addItem(StockModel::General, "I2", "E2", "S1", "5", "1.00");
    const StockBillShape& s = shape(StockBillKind::GoodsIn);
    StockBillDraft draft;
    draft.date = "2026-12-05";
    draft.summary = "  首批  ";
    draft.userId = "admin";
    // The people of a bill are keyed by the column that holds them.
    draft.people["fEBuyerId"] = "K1";
    draft.lines = {{"", false, "E1", "物品E1", "1.5", "2"}, {"", false, "E2", "物品E2", "2", "1"}};
    BillSaveResult r = SaveStockBill(db(), s, draft);
    ASSERT_EQ(r.outcome, BillSave::Saved) << r.message.toStdString();
    // Line ids come back in the order of the draft's lines, which lets the next save address the
    // lines by position.
    ASSERT_EQ(r.lineIds.size(), 2);
    EXPECT_NE(r.lineIds[0], r.lineIds[1]);
    EXPECT_EQ(db().scalar("SELECT fESummary FROM tExpendableRuku").toString(), "首批");
    EXPECT_EQ(db().scalar("SELECT fERukuDate FROM tExpendableRuku").toString(), "2026-12-05");
    // 1.5 x 2 plus 2 x 1 = 5.00, summed by the view from the stored lines.
    EXPECT_EQ(db().scalar("SELECT sumfEMoney FROM v_ExpendableRuku").toDouble(), 5.0);

    // Again: the first line removed, a third added.
    draft.id = r.id;
    // A line with an id is one already stored, and removed asks for its deletion. A line with an
    // empty id is inserted. Two stored, one removed and one added leave two.
    draft.lines[0].lineId = r.lineIds[0];
    draft.lines[0].removed = true;
    draft.lines[1].lineId = r.lineIds[1];
    draft.lines.push_back({"", false, "E1", "物品E1", "3", "1"});
    r = SaveStockBill(db(), s, draft);
    ASSERT_EQ(r.outcome, BillSave::Saved);
    EXPECT_EQ(count("tExpendableRukuDet"), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableRukuDet WHERE fERukuDetID = ?", {draft.lines[0].lineId}).toInt(), 0);

    // Bad cells: nothing written, the line named.
    const struct {
        // In turn: no number, three places in a price, a negative price, five places in a
        // quantity, and no number as quantity.
        const char *price, *qty;
    } bad[] = {{"abc", "1"}, {"1.005", "1"}, {"-1", "1"}, {"1", "1.00001"}, {"1", "x"}};
    for (const auto& c : bad) {
        // Works on a copy, so the bad cells do not carry over to the next case or to the saves
        // further down.
        StockBillDraft d = draft;
        d.lines[1].price = c.price;
        d.lines[1].qty = c.qty;
        d.summary = "changed";
        const BillSaveResult refused = SaveStockBill(db(), s, d);
        EXPECT_EQ(refused.outcome, BillSave::Refused) << c.price << " " << c.qty;
        // The position counts from 0 in the draft's own list, the removed line included, so the
        // second line is 1 although it is the first one still on the bill.
        EXPECT_EQ(refused.line, 1);
        EXPECT_TRUE(refused.message.contains("物品E2"));
        // The changed summary was valid in itself, so finding the old one shows that the header is
        // not written when a line is refused.
        EXPECT_EQ(db().scalar("SELECT fESummary FROM tExpendableRuku").toString(), "首批");
    }
    StockBillDraft noDate = draft;
    noDate.date = " ";
    EXPECT_EQ(SaveStockBill(db(), s, noDate).message, "请选择入库日期！");
    // The draft still carries the number of the goods-in bill, which is no issue bill. The answer
    // is about the date all the same, so the date is checked before the bill is looked up.
    EXPECT_EQ(SaveStockBill(db(), shape(StockBillKind::Issue), noDate).message, "请选择出库日期！");
    EXPECT_EQ(SaveStockBill(db(), shape(StockBillKind::Scrap), noDate).message, "请选择报废日期！");

    // Posted by another workstation meanwhile: refused, nothing changes.
    ConnectionPtr other = openAnother();
    // Posted over a second connection while the draft in hand still dates from before. The save
    // must therefore read the state from the database and not rely on what the draft knew.
    ASSERT_EQ(PostStockBill(*other, s, r.id, "admin").outcome, PostOutcome::Posted);
    draft.summary = "late";
    r = SaveStockBill(db(), s, draft);
    // As a result of a save or a delete, Posted is a refusal: the bill has been posted and may no
    // longer be touched.
    EXPECT_EQ(r.outcome, BillSave::Posted);
    EXPECT_EQ(r.message, "已登帐，不可修改！");
    EXPECT_EQ(db().scalar("SELECT fESummary FROM tExpendableRuku").toString(), "首批");
    EXPECT_EQ(DeleteStockBill(db(), s, draft.id), BillDelete::Posted);
    EXPECT_EQ(count("tExpendableRukuDet"), 2);
}

TEST_P(StockBillsTest, ADatabaseFaultOfTheSaveOrThePostingIsToldInTheOperatorsLanguage)
{
    addItem(StockModel::General, "I1", "E1", "S1", "10", "2.00");
    // Saved before writes are refused, since the posting below needs a stored bill and none could
    // be written afterwards.
    const QString saved = saveBill(StockBillKind::GoodsIn, {{"E1", "1", "2.00"}});
    ASSERT_TRUE(test::RefuseWrites(db()));
    const BillSaveResult refused = SaveStockBill(db(), shape(StockBillKind::GoodsIn), oneLine("2026-12-02", "2", "2.00"));
    EXPECT_EQ(refused.outcome, BillSave::Failed);
    // The message must be the one for a read-only database, both here and for the posting, and not
    // just any failure text.
    EXPECT_TRUE(test::ToldAsDbFault(refused.message, DbFault::ReadOnly));
    const PostResult r = post(StockBillKind::GoodsIn, saved);
    EXPECT_EQ(r.outcome, PostOutcome::Failed);
    EXPECT_TRUE(test::ToldAsDbFault(r.message, DbFault::ReadOnly));
}

TEST_P(StockBillsTest, CountLinesNeedACountedQuantityAndDeleteTakesTheLines)
{
    addItem(StockModel::General, "I1", "E1", "S1", "10", "2.5");
    const StockBillShape& s = shape(StockBillKind::Count);
    StockBillDraft draft;
    draft.date = "2026-12-05";
    StockBillLine line;
    line.itemNo = "E1";
    line.itemName = "铅笔";
    line.price = "2.5";
    line.oldQty = "10";
    // A blank count is refused and not read as 0, which would record the loss of all 10 pieces.
    line.newQty = "";
    draft.lines.push_back(line);
    BillSaveResult r = SaveStockBill(db(), s, draft);
    EXPECT_EQ(r.outcome, BillSave::Refused);
    EXPECT_EQ(r.message, "物品“铅笔”的盘点数量不能为空！");
    EXPECT_EQ(count("tExpendablePandian"), 0);

    // The difference is counted minus recorded, and the money is that times the price, rounded to
    // the cent. -0.001 x 2.5 = -0.0025 becomes "0" without a sign, and 0.002 x 2.5 = 0.005 becomes
    // 0.01.
    const struct {
        const char *counted, *dif, *money;
    } cases[] = {{"7", "-3", "-7.5"}, {"12", "2", "5"}, {"9.999", "-0.001", "0"}, {"10.002", "0.002", "0.01"}};
    for (const auto& c : cases) {
        QString dif, money;
        ASSERT_TRUE(CountDifference("10", c.counted, "2.5", &dif, &money));
        EXPECT_EQ(dif, c.dif) << c.counted;
        EXPECT_EQ(money, c.money) << c.counted;
    }
    // The refused save gave the draft no number, so this one creates the bill.
    draft.lines[0].newQty = "7";
    r = SaveStockBill(db(), s, draft);
    ASSERT_EQ(r.outcome, BillSave::Saved);
    // The computed difference is handed back by line position, so the caller need not read the
    // bill again.
    EXPECT_EQ(r.difQty.value(0), "-3");
    EXPECT_EQ(DeleteStockBill(db(), s, r.id), BillDelete::Deleted);
    EXPECT_EQ(count("tExpendablePandian"), 0);
    EXPECT_EQ(count("tExpendablePandianDet"), 0);
    EXPECT_EQ(DeleteStockBill(db(), s, r.id), BillDelete::NotFound);
    // Saving a bill that is gone.
    draft.id = r.id;
    // A draft with a number is a change to an existing bill. When that bill is gone it is reported
    // and not silently created anew.
    EXPECT_EQ(SaveStockBill(db(), s, draft).outcome, BillSave::NotFound);
}

TEST_P(StockBillsTest, TheSearchTakesTheEndDayAndOrdersNewestFirst)
{
    // A day before the range, its first and last day, and a day after it. Inserted directly,
    // because only the number, date and state matter to the search.
    for (const char* date : {"2026-11-30", "2026-12-01", "2026-12-31", "2027-01-01"})
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableChuku (fEChukuID, fEChukuDate, fState) VALUES (?, ?, '0')",
                              {QString("B") + date, date}));
    const BoundStatement where =
        StockBillSearchCondition(shape(StockBillKind::Issue), QDate(2026, 12, 1), QDate(2026, 12, 31));
    // The condition's text is appended straight after the table name, so it brings its own WHERE
    // and also the ordering that the check on the first row relies on.
    const Recordset rs = db().query("SELECT fEChukuID FROM tExpendableChuku" + where.text, where.values);
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.textAt(0, 0), "B2026-12-31");
}

// Bills of one day, filed out of number order, keep their places by number in
// every list of both models: newest first where the list is, else oldest first.
TEST_P(StockBillsTest, BillsOfOneDayAreListedByNumber)
{
    AddBatchBillShapes();
    // The bill ending in 950 has the highest number but the earlier day, so it tells sorting by
    // day first from sorting by number alone. The other three share a day and are ordered by
    // number.
    const QStringList newestFirst{"2600000902", "2600000901", "2600000013", "2600000950"};
    const QStringList oldestFirst{"2600000950", "2600000013", "2600000901", "2600000902"};
    for (StockModel model : {StockModel::General, StockModel::Batch})
        for (StockBillKind kind : {StockBillKind::GoodsIn, StockBillKind::Issue, StockBillKind::Scrap, StockBillKind::Count}) {
            const StockBillShape& s = StockBillShapeOf(kind, model);
            // Names the table in each failure message; without it the eight passes through the
            // loop could not be told apart.
            SCOPED_TRACE(s.headerTable.toStdString());
            for (const auto& [id, date] : {std::pair{"2600000902", "2026-12-02"}, std::pair{"2600000013", "2026-12-02"},
                                           std::pair{"2600000950", "2026-12-01"}, std::pair{"2600000901", "2026-12-02"}})
                ASSERT_TRUE(db().exec(QString("INSERT INTO %1 (%2, %3, fState) VALUES (?, ?, '0')")
                                          .arg(s.headerTable, s.idColumn, s.dateColumn),
                                      {QString::fromLatin1(id), db().dialect().dateParam(QDate::fromString(date, Qt::ISODate))}))
                    << db().lastError().toStdString();
            // Null dates leave the period open, and the second pair spans both days. Either way
            // all four bills match, so the order must be the same.
            for (const auto& [from, to] : {std::pair{QDate(), QDate()}, std::pair{QDate(2026, 12, 1), QDate(2026, 12, 2)}}) {
                const BoundStatement where = StockBillSearchCondition(s, from, to);
                const Recordset rs = db().query(QString("SELECT %1 FROM %2").arg(s.idColumn, s.headerView) + where.text,
                                                where.values);
                QStringList ids;
                // Trimmed so that blanks around a stored number do not affect the comparison.
                for (int r = 0; r < rs.recordCount(); ++r)
                    ids << rs.textAt(r, 0).trimmed();
                EXPECT_EQ(ids, s.listNewestFirst ? newestFirst : oldestFirst);
            }
        }
}

// TEST_P bodies are only templates; without this line none of the tests of this fixture would run.
TEMVORA_INSTANTIATE_DB_TEST(StockBillsTest);

namespace {

// A fixture of its own because the kind of database is chosen per class, and the demonstration
// data would upset the exact row counts of the tests above.
class SampleStockBillsTest : public ConsumablesTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

} // namespace

// A year of posted bills of every kind, whose sum is every item's stock, and two to post.
TEST_P(SampleStockBillsTest, TheDemonstrationStockIsWhatItsPostedBillsMade)
{
    for (const char* table : {"tExpendableRuku", "tExpendableChuku", "tExpendableBaofei", "tExpendablePandian"})
        EXPECT_GE(db().scalar(QString("SELECT COUNT(*) FROM %1 WHERE fState = '1'").arg(table)).toInt(), 2) << table;
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableRuku WHERE fState = '0'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableChuku WHERE fState = '0'").toInt(), 1);
    // For each item: goods-in minus issue minus scrap plus count differences, from posted bills
    // alone. COALESCE is needed because SUM over no rows is NULL, and one NULL term would make the
    // whole sum NULL for an item that was never scrapped, say.
    const QString moved =
        "SELECT e.fENo, e.fEQty, "
        "COALESCE((SELECT SUM(d.fEQty) FROM tExpendableRukuDet d JOIN tExpendableRuku h ON h.fERukuID = d.fERukuID "
        "  WHERE d.fENo = e.fENo AND h.fState = '1'), 0) "
        "- COALESCE((SELECT SUM(d.fEQty) FROM tExpendableChukuDet d JOIN tExpendableChuku h ON h.fEChukuID = d.fEChukuID "
        "  WHERE d.fENo = e.fENo AND h.fState = '1'), 0) "
        "- COALESCE((SELECT SUM(d.fEQty) FROM tExpendableBaofeiDet d JOIN tExpendableBaofei h ON h.fEBaofeiID = d.fEBaofeiID "
        "  WHERE d.fENo = e.fENo AND h.fState = '1'), 0) "
        "+ COALESCE((SELECT SUM(d.fEDifQty) FROM tExpendablePandianDet d JOIN tExpendablePandian h "
        "  ON h.fEPandianID = d.fEPandianID WHERE d.fENo = e.fENo AND h.fState = '1'), 0) AS fromBills "
        "FROM tExpendable e";
    const Recordset rs = db().query(moved);
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    int stocked = 0;
    for (int i = 0; i < rs.recordCount(); ++i) {
        // Compared as Quantity, in whole ten-thousandths, so that tiny remainders in sums of
        // doubles on SQLite do not count as differences.
        const Quantity stock = Quantity::fromValue(rs.valueAt(i, 1));
        EXPECT_EQ(stock, Quantity::fromValue(rs.valueAt(i, 2))) << rs.textAt(i, 0).toStdString();
        EXPECT_GE(stock, Quantity());
        stocked += stock > Quantity();
    }
    // Guards against an empty pass: with no items, or none in stock, the loop above would have
    // found nothing wrong.
    EXPECT_GT(stocked, 20);
    // The unposted bills post.
    const QString open = db().scalar("SELECT fEChukuID FROM tExpendableChuku WHERE fState = '0'").toString();
    // There is exactly one open issue bill, as checked above, so the query is unambiguous. That it
    // posts also shows that the demonstration stock covers it.
    EXPECT_EQ(PostStockBill(db(), StockBillShapeOf(StockBillKind::Issue), open, "admin").outcome, PostOutcome::Posted);
}

TEMVORA_INSTANTIATE_DB_TEST(SampleStockBillsTest);
