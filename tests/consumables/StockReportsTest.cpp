// Stock movement over a date range, worked back from the present stock, in both
// stock models and on both engines: the figures per item and per category, which
// bills count where, matching by key rather than by text, and the cell texts.
#include "ConsumablesFixture.h"
#include "consumables/reports/stock/StockMovement.h"
#include "core/Fixed.h"

#include <gtest/gtest.h>

namespace temvora::test {
namespace {

// Checks stock figures that start from the present stock and undo posted bills: those after the
// end date give the closing, and those inside the range then give the opening. The main fixture
// writes items, batches and bills into the tables, runs the per-item or per-category report, and
// the tests compare a row's eight cells as one joined string. addBill does not adjust the stock it
// is given, so the quantity passed to addStocked is the stock as it stands after the bills. A
// second fixture runs the same reports over the demonstration data and compares them with the item
// view.
struct MovedLine {
    QString no;
    QString price;
    QString qty;
};

// The order is fixed by the names array in addBill, which is indexed by the enumerator's value; a
// kind added or moved here has to move there too.
enum class MovedBill { In, Out, Scrap, Count };

class StockReportsTest : public ConsumablesTest {
protected:
    // The default range, both days included. Cases place bills relative to these two dates, so a
    // changed range keeps their meaning.
    const QDate S{2026, 3, 1};
    const QDate E{2026, 3, 31};
    // One counter for bill, line and batch ids, and for the style and item keys of the first test,
    // so no two rows of a test share a generated id.
    int nextId = 1;

    // Ending of the batch model's bill tables. It goes on the table names only; the columns are
    // named alike in both models.
    QString sfx(StockModel m) const { return m == StockModel::Batch ? QStringLiteral("Order") : QString(); }

    // Writes one bill head and its lines. For a goods-in in the batch model the names become
    // tExpendableRukuOrder and tExpendableRukuDetOrder, with fERukuID linking the two. A failed
    // insert ends only this helper, not the calling test, though the test is still marked as
    // failed.
    void addBill(StockModel m, MovedBill kind, const QDate& day, const std::vector<MovedLine>& lines, bool posted = true)
    {
        static const char* names[] = {"Ruku", "Chuku", "Baofei", "Pandian"};
        const QString k = QString::fromLatin1(names[int(kind)]);
        const QString id = QStringLiteral("B%1").arg(nextId++);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tExpendable%1%2 (fE%1ID, fE%1Date, fState) VALUES (?, ?, ?)")
                                  .arg(k, sfx(m)),
                              {id, day.toString("yyyy-MM-dd"), posted ? "1" : "0"}))
            << db().lastError().toStdString();
        // A count line stores a signed difference in fEDifQty, so a loss is negative; the other
        // kinds store a plain quantity in fEQty.
        for (const MovedLine& l : lines)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tExpendable%1Det%2 (fE%1DetID, fE%1ID, fENo, fEPrice, %3) "
                                                 "VALUES (?, ?, ?, ?, ?)")
                                      .arg(k, sfx(m), kind == MovedBill::Count ? "fEDifQty" : "fEQty"),
                                  {QStringLiteral("L%1").arg(nextId++), id, l.no, l.price, l.qty}))
                << db().lastError().toStdString();
    }
    // An item with present stock: the item's figure (general) or one batch (batch).
    void addStocked(StockModel m, const QString& no, const QString& style, const QString& qty, const QString& price)
    {
        // The item's id gets an "I" in front so that it differs from its number. Bills and batches
        // refer to the number, and a report that joined on the id would find nothing.
        addItem(m, "I" + no, no, style, qty, price);
        if (m == StockModel::Batch)
            addBatch(no, qty, price);
    }
    // Adds one batch row. Calling it again for the same item at another price gives that item a
    // second batch, not a larger first one.
    void addBatch(const QString& no, const QString& qty, const QString& price)
    {
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty) VALUES (?, ?, ?, ?)",
                              {QStringLiteral("S%1").arg(nextId++), no, price, qty}))
            << db().lastError().toStdString();
    }
    // An invalid date stands for the fixture's own S or E, since a default argument cannot name a
    // non-static member.
    StockMovementResult detail(StockModel m, const QString& path = {}, QDate start = {}, QDate end = {})
    {
        return ComputeExpendableStockDetail(db(), {m, path, start.isValid() ? start : S, end.isValid() ? end : E});
    }
    StockMovementResult summary(StockModel m, const QString& path = {})
    {
        return ComputeExpendableStockSummary(db(), {m, path, S, E});
    }
};

// The texts of a row's eight value cells, joined for a readable comparison.
std::string figureCells(const StockFigures& f) { return StockFigureTexts(f).join('|').toStdString(); }

const StockModel kReportModels[] = {StockModel::General, StockModel::Batch};

// With 10 in stock at 2.00, goods-in of 4 after the range leaves a closing of 10 - 4 = 6, and an
// issue of 3 inside it gives an opening of 6 + 3 = 9. A count difference is shown on the decrease
// side with its sign turned: a gain of 5 reads -5, so the opening is 10 - 5 = 5.
TEST_P(StockReportsTest, WorksBackFromPresentStockInBothModels)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<MovedBill, QDate, QString>> bills; // kind, day, quantity
        const char* expected; // opening|money|increase|money|decrease|money|closing|money
    };
    const QDate after = E.addDays(1);
    const std::vector<Case> cases = {
        {"goods-in after, issue in range", {{MovedBill::In, after, "4"}, {MovedBill::Out, S.addDays(4), "3"}},
         "9|18|||3|6|6|12"},
        {"count gain in range", {{MovedBill::Count, S.addDays(4), "5"}}, "5|10|||-5|-10|10|20"},
        {"count loss in range", {{MovedBill::Count, S.addDays(4), "-5"}}, "15|30|||5|10|10|20"},
        {"start and end days in range", {{MovedBill::In, S, "2"}, {MovedBill::Scrap, E, "1.5"}}, "9.5|19|2|4|1.5|3|10|20"},
        {"before the range", {{MovedBill::Out, S.addDays(-1), "3"}}, "10|20|||||10|20"},
    };
    for (const StockModel m : kReportModels)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (m == StockModel::Batch ? " batch" : " general"));
            // Batches of the earlier cases are removed, so the stock of this case rests on the one
            // batch that addStocked writes.
            ASSERT_TRUE(db().execRaw("DELETE FROM tExpendableStockOrder"));
            // Must use the same counter value as the next line, which is why only that line
            // advances it; otherwise the item would point to a style that does not exist.
            addStyle("S" + QString::number(nextId), "01", "纸张");
            const QString style = "S" + QString::number(nextId++);
            const QString no = "N" + QString::number(nextId++);
            addStocked(m, no, style, "10", "2.00");
            for (const auto& [kind, day, qty] : c.bills)
                addBill(m, kind, day, {{no, "2.00", qty}});
            // Were this bill counted, the opening of the first case would be 16 instead of 9.
            addBill(m, MovedBill::Out, S.addDays(2), {{no, "2.00", "7"}}, false); // unposted: nowhere
            const StockMovementResult r = detail(m, pathOf(style));
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            // Stops here on a wrong row count, because the checks below index the first row.
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_EQ(figureCells(r.rows[0].figures), c.expected);
            EXPECT_EQ(r.total, r.rows[0].figures);
        }
}

// The start is E + 5 and the end is E. The goods-in on E + 3 lies between them and is still
// undone, 10 - 4 = 6, while the issue on E - 3 is before the end and changes nothing. With no
// movement in range, the opening equals the closing.
TEST_P(StockReportsTest, RangeStartingAfterItsEndMovesOnlyTheClosing)
{
    for (const StockModel m : kReportModels) {
        SCOPED_TRACE(m == StockModel::Batch ? "batch" : "general");
        // The model's suffix keeps the keys of the two passes apart: "T" and "X" first, then
        // "OrderT" and "OrderX".
        addStyle(sfx(m) + "T", "01", "纸张");
        const QString no = sfx(m) + "X";
        addStocked(m, no, sfx(m) + "T", "10", "1.00");
        addBill(m, MovedBill::In, E.addDays(3), {{no, "1.00", "4"}});
        addBill(m, MovedBill::Out, E.addDays(-3), {{no, "1.00", "1"}});
        // S after E: nothing in range, yet every bill after E still moves the closing back.
        const StockMovementResult r = detail(m, pathOf(sfx(m) + "T"), E.addDays(5), E);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(figureCells(r.rows.at(0).figures), "6|6|||||6|6");
    }
}

TEST_P(StockReportsTest, SummaryCountsEachCategoryOwnItemsAndMatchesByKey)
{
    for (const StockModel m : kReportModels) {
        SCOPED_TRACE(m == StockModel::Batch ? "batch" : "general");
        // Both passes use the style keys 1, 11 and 12, so those of the first pass are cleared
        // before the second adds them again.
        ASSERT_TRUE(db().execRaw("DELETE FROM tExpendableStyle"));
        ASSERT_TRUE(db().execRaw("DELETE FROM tExpendableStockOrder"));
        addStyle("1", "01", "父类");
        addStyle("11", "0101", "子类", "1");
        addStyle("12", "02", "邻类");
        addStocked(m, "1", "11", "20", "1.00");
        addStocked(m, "10", "12", "30", "1.00");
        // Two lines for one item at prices other than its stock price. Money is undone at the
        // line's own price: 10 x 1.10 + 3 x 2.00 = 17.00, which leaves 3.00 and not 7 x 1.00.
        addBill(m, MovedBill::In, E.addDays(1), {{"1", "1.10", "10"}, {"1", "2.00", "3"}});
        addBill(m, MovedBill::Out, S, {{"10", "1.00", "4"}});
        addBill(m, MovedBill::Out, S, {{"99", "1.00", "4"}}); // no such item: counts nowhere

        const StockMovementResult parent = summary(m, pathOf("1"));
        ASSERT_TRUE(parent.ok) << parent.error.toStdString();
        ASSERT_EQ(parent.rows.size(), 2u); // "12" (A.12) is no child of "1" (A.1)
        EXPECT_EQ(parent.rows[0].name, "父类");
        // The parent category has no items of its own, so its row stays blank. The child's figures
        // are not rolled up into it, or the total would count them twice.
        EXPECT_EQ(figureCells(parent.rows[0].figures), "|||||||");
        EXPECT_EQ(figureCells(parent.rows[1].figures), "7|3|||||7|3"); // present 20 less 13, money 20.00 less 17.00
        EXPECT_EQ(parent.total, parent.rows[1].figures);

        const StockMovementResult all = summary(m);
        ASSERT_TRUE(all.ok);
        ASSERT_EQ(all.rows.size(), 3u);
        // Item "10" has 30 now and issued 4 on the first day, so it opened at 34. The 4 issued of
        // the unknown item "99" would show up here or in the total if they were counted.
        EXPECT_EQ(figureCells(all.rows[2].figures), "34|34|||4|4|30|30");
        StockFigures sum;
        for (const auto& row : all.rows)
            sum.add(row.figures);
        EXPECT_EQ(all.total, sum);

        // Items "1" and "10": neither item's bills reach the other's row.
        const StockMovementResult items = detail(m);
        ASSERT_EQ(items.rows.size(), 2u);
        EXPECT_EQ(items.rows[0].key, "1");
        EXPECT_EQ(figureCells(items.rows[0].figures), "7|3|||||7|3");
        EXPECT_EQ(figureCells(items.rows[1].figures), "34|34|||4|4|30|30");
        EXPECT_TRUE(detail(m, pathOf("11")).rows.size() == 1u);
    }
}

TEST_P(StockReportsTest, BatchMovementOfAClickRoundsPerItemAndDay)
{
    addStyle("1", "01", "纸张");
    addItem(StockModel::Batch, "I1", "1", "1");
    addItem(StockModel::Batch, "I10", "10", "1");
    addItem(StockModel::Batch, "I2", "2", "1"); // never received: no batch row, not listed by a click
    addBatch("1", "1", "2.01");
    addBatch("1", "0", "3.00"); // used up: still listed
    addBatch("10", "5", "1.00");
    addBill(StockModel::Batch, MovedBill::Out, S.addDays(3), {{"1", "2.01", "0.5"}});
    // A second bill on the same day, not a repeated line: the rounding difference needs two
    // amounts for one item and day.
    addBill(StockModel::Batch, MovedBill::Out, S.addDays(3), {{"1", "2.01", "0.5"}});

    const StockMovementResult click = ComputeBatchStockMovement(db(), {StockModel::Batch, pathOf("1"), S, E});
    ASSERT_TRUE(click.ok) << click.error.toStdString();
    // Items "1" and "10" only. The two batches of item "1" share one row.
    ASSERT_EQ(click.rows.size(), 2u);
    EXPECT_EQ(figureCells(click.rows[0].figures), "2|4.02|||1|2.01|1|2.01"); // round(0.5 x 2.01 + 0.5 x 2.01)
    EXPECT_EQ(figureCells(click.rows[1].figures), "5|5|||||5|5");

    const StockMovementResult search = detail(StockModel::Batch, pathOf("1"));
    ASSERT_EQ(search.rows.size(), 3u);
    EXPECT_EQ(figureCells(search.rows[0].figures), "2|4.03|||1|2.02|1|2.01"); // 1.01 + 1.01 per line
    EXPECT_EQ(search.rows[2].key, "2");
    EXPECT_EQ(figureCells(search.rows[2].figures), "|||||||");
}

// Missing stock figures count as zero and print as blanks, a category without items gives no rows,
// and a database error comes back as a result with ok unset and an error text.
TEST_P(StockReportsTest, NullStockEmptyCategoryAndFailure)
{
    addStyle("1", "01", "纸张");
    addStyle("2", "02", "空类");
    // Written by hand so that quantity and price are really NULL.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendable (fEID, fENo, fEName, fEStyleID, fEQty, fEPrice) "
                          "VALUES ('I1', '1', 'x', '1', NULL, NULL)"));
    const StockMovementResult r = detail(StockModel::General);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(figureCells(r.rows.at(0).figures), "|||||||");
    EXPECT_TRUE(detail(StockModel::General, pathOf("2")).rows.empty());

    // Comes last, since the reports cannot run once the table is gone. PostgreSQL needs CASCADE to
    // drop a table that views depend on; SQLite does not know the word.
    ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TABLE tExpendablePandianDet" : "DROP TABLE tExpendablePandianDet CASCADE"));
    const StockMovementResult failed = detail(StockModel::General);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_FALSE(summary(StockModel::General).ok);
}

// Quantities hold ten-thousandths, so 15000 units print as 1.5, and money holds cents, so -201
// prints as -2.01. Zero prints as nothing and trailing zeros are dropped. A date after today
// becomes today; an earlier one is kept.
TEST(StockReportCells, TextsAndDateRule)
{
    EXPECT_EQ(StockQtyText(Quantity()), "");
    EXPECT_EQ(StockQtyText(Quantity::fromUnits(15000)), "1.5");
    EXPECT_EQ(StockQtyText(Quantity::fromUnits(-50000)), "-5");
    EXPECT_EQ(StockMoneyText(Money::fromCents(1700)), "17");
    EXPECT_EQ(StockMoneyText(Money::fromCents(-201)), "-2.01");
    // A fixed day, so the result does not depend on the clock.
    const QDate today(2026, 12, 17);
    EXPECT_EQ(ClampToToday(QDate(2027, 1, 2), today), today);
    EXPECT_EQ(ClampToToday(QDate(2026, 12, 1), today), QDate(2026, 12, 1));
}

// A TEST_P suite runs no tests until it is instantiated.
TEMVORA_INSTANTIATE_DB_TEST(StockReportsTest);

} // namespace
} // namespace temvora::test

namespace temvora::test {
namespace {

class SampleStockReportsTest : public ConsumablesTest {
protected:
    // Selects the database that already holds demonstration items and bills; the test below adds
    // none.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

// From before the first demonstration bill to today every opening is nothing and
// every closing the present stock, per item and per category.
TEST_P(SampleStockReportsTest, TheDemonstrationHistoryReconciles)
{
    const QDate today = QDate::currentDate();
    // The empty path asks for all categories. The detail and the summary share this query, so
    // their totals can be compared.
    const StockMovementQuery q{StockModel::General, QString(), today.addYears(-3), today};
    const StockMovementResult items = ComputeExpendableStockDetail(db(), q);
    ASSERT_TRUE(items.ok) << items.error.toStdString();
    // Reads the present stock from the view, apart from the report. Rows are matched by position
    // below, so this order has to be the report's own.
    const Recordset present = db().query("SELECT fENo, fEQty, ROUND(fEPrice * fEQty, 2) FROM v_Expendable "
                                         "WHERE fEStyleIDPath IS NOT NULL ORDER BY fEStyleNo, fENo");
    ASSERT_EQ(size_t(present.recordCount()), items.rows.size());
    int moved = 0;
    for (size_t i = 0; i < items.rows.size(); ++i) {
        const StockFigures& f = items.rows[i].figures;
        SCOPED_TRACE(items.rows[i].key.toStdString());
        EXPECT_EQ(items.rows[i].key, present.textAt(int(i), 0));
        EXPECT_EQ(f.openQty, Quantity());
        EXPECT_EQ(f.closeQty, Quantity::fromValue(present.valueAt(int(i), 1)));
        EXPECT_EQ(f.closeMoney, Money::fromValue(present.valueAt(int(i), 2)));
        // Counts items with goods-in during the range. Without the check on this number, the loop
        // would also pass on data with no movement at all.
        moved += f.inQty != Quantity();
    }
    EXPECT_GT(moved, 20);
    const StockMovementResult styles = ComputeExpendableStockSummary(db(), q);
    ASSERT_TRUE(styles.ok) << styles.error.toStdString();
    EXPECT_EQ(styles.total, items.total);
}

TEMVORA_INSTANTIATE_DB_TEST(SampleStockReportsTest);

} // namespace
} // namespace temvora::test
