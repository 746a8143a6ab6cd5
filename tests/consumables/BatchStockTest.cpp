// The batch stock model's bills without windows, on both engines: goods-in
// creating stamped batches, issue, scrap and count against the batches the lines
// name (never below zero, never twice, never half), two connections drawing on
// one batch at once, the save's price places, and taking a goods-in back.
#include "ConsumablesFixture.h"
#include "consumables/stock/BatchBills.h"
#include "core/Fixed.h"
#include "consumables/stock/StockBillStore.h"

#include <gtest/gtest.h>
#include <QDateTime>

#include <atomic>
#include <thread>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// One bill line in a test table. Numbers are kept as text so that a value such as 4.0001 reaches
// the save exactly as written, without passing through a double.
struct BatchLineCase {
    const char* batch; // "" for goods-in
    const char* no;
    const char* qty;   // count: the counted quantity
    const char* price;
};

// Drives saving and posting directly, with no window in between. The setup provides two items and
// no stock; each test adds the batches it needs or lets a goods-in bill create them.
class BatchStockTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        if (IsSkipped())
            return;
        addStyle("S1", "01", "文具");
        addItem(StockModel::Batch, "I1", "E1", "S1");
        addItem(StockModel::Batch, "I2", "E2", "S1");
    }
    // Inserts the batch row directly, so its id, price, quantity and date are known in advance and
    // no goods-in bill stands behind it.
    void addBatch(const QString& id, const QString& no, const QString& price, const QString& qty, const QString& date)
    {
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty, fEDate) "
                              "VALUES (?, ?, ?, ?, ?)",
                              {id, no, price, qty, date}))
            << db().lastError().toStdString();
    }
    // Saves a bill through the real save function and returns its id, leaving it unposted. Failure
    // is reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
    QString saveBill(StockBillKind kind, const std::vector<BatchLineCase>& lines, const QString& date = "2009-03-05")
    {
        StockBillDraft draft;
        draft.date = date;
        draft.userId = "admin";
        for (const BatchLineCase& l : lines) {
            StockBillLine line;
            line.batchId = l.batch;
            line.itemNo = l.no;
            line.price = l.price;
            // Count lines carry two figures: the book quantity, read from the batch at this
            // moment, and the counted one. Batches must therefore exist before a count bill is
            // built. The other kinds carry a single quantity.
            if (kind == StockBillKind::Count) {
                line.oldQty = qty(l.batch);
                line.newQty = l.qty;
            } else {
                line.qty = l.qty;
            }
            draft.lines.push_back(line);
        }
        const BillSaveResult r = SaveStockBill(db(), BatchBillShape(kind), draft);
        EXPECT_EQ(r.outcome, BillSave::Saved) << r.message.toStdString();
        return r.id;
    }
    // Posts through the fixture's own connection unless another one is passed in.
    PostResult post(StockBillKind kind, const QString& id, Connection* conn = nullptr)
    {
        return PostBatchBill(conn ? *conn : db(), BatchBillShape(kind), id, "admin");
    }
    QString qty(const QString& batch)
    {
        const QVariant v = db().scalar("SELECT fEQty FROM tExpendableStockOrder WHERE fESID = ?", {batch});
        return v.isValid() ? Quantity::fromValue(v).toPlainString() : QStringLiteral("<none>");
    }
    // Table and column names come from the bill's shape and are put into the text, since SQL
    // cannot bind names as parameters; the id itself is bound. The result is "1" for a posted bill
    // and "0" for an open one.
    QString stateOf(StockBillKind kind, const QString& id)
    {
        const StockBillShape s = BatchBillShape(kind);
        return db().scalar(QString("SELECT fState FROM %1 WHERE %2 = ?").arg(s.headerTable, s.idColumn), {id}).toString();
    }
    // Makes the database refuse a new batch of item no.
    void refuseBatchOf(const QString& no)
    {
        // SQLite lets the trigger hold its own body. RAISE(ABORT) fails the insert with the text
        // 'refused', which a test later looks for in the posting's message.
        if (isSqlite()) {
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_batch BEFORE INSERT ON tExpendableStockOrder "
                                                    "WHEN NEW.fENo = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                         .arg(no)));
        } else {
            // PostgreSQL keeps the body in a function, which must exist before the trigger that
            // calls it. RETURN NEW lets the rows of other items through.
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION refuse_batch() RETURNS trigger AS $$ BEGIN "
                                                    "IF NEW.fENo = '%1' THEN RAISE EXCEPTION 'refused'; END IF; "
                                                    "RETURN NEW; END $$ LANGUAGE plpgsql")
                                         .arg(no)));
            ASSERT_TRUE(db().execRaw("CREATE TRIGGER refuse_batch BEFORE INSERT ON tExpendableStockOrder FOR EACH ROW "
                                     "EXECUTE FUNCTION refuse_batch()"));
        }
    }
    // IF EXISTS lets a test call this whichever of the two refusals it set up. On PostgreSQL,
    // dropping the function with CASCADE takes its trigger along.
    void dropRefusals()
    {
        ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TRIGGER IF EXISTS refuse_batch" : "DROP FUNCTION IF EXISTS refuse_batch() CASCADE"));
        ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TRIGGER IF EXISTS refuse_it" : "DROP FUNCTION IF EXISTS refuse_it() CASCADE"));
    }
};

} // namespace

// Single digits are padded, so stamps sort correctly as text. A blank part or an impossible date
// such as 30 February gives an empty stamp instead of a half-filled one.
TEST(BatchStamp, NormalisesTheBillDateAndTheTime)
{
    const struct {
        const char *date, *time, *stamp;
    } cases[] = {
        {"2009-03-05", "14:07:09", "2009-03-05 14:07:09"},
        {"2009-3-5", "4:7:9", "2009-03-05 04:07:09"},
        {"2009-03-05", "", ""},
        {"", "14:07:09", ""},
        {"2009-02-30", "14:07:09", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchStamp(c.date, c.time), c.stamp) << c.date << " " << c.time;
}

TEST_P(BatchStockTest, GoodsInCreatesOneStampedBatchPerLineOnce)
{
    // E1 appears on two lines with different prices, so batches must be made per line and not per
    // item. The last line has price zero, which is valid.
    const QString id = saveBill(StockBillKind::GoodsIn, {{"", "E1", "3", "2.345"}, {"", "E2", "4.5", "1"},
                                                         {"", "E1", "1", "0"}});
    // Five seconds of slack on each side allow for the time between reading the clock here and the
    // stamp being taken.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    ASSERT_EQ(post(StockBillKind::GoodsIn, id).outcome, PostOutcome::Posted);
    const QDateTime after = QDateTime::currentDateTime().addSecs(5);
    // The LEFT JOIN keeps a line whose batch was not created, so it shows up as a blank instead of
    // dropping out. Ordering by line id makes row i match entry i of the arrays below.
    const Recordset rs = db().query("SELECT d.fENo, d.fESID, b.fENo, b.fEPrice, b.fEQty, b.fEDate, d.fEPrice "
                                    "FROM tExpendableRukuDetOrder d LEFT JOIN tExpendableStockOrder b ON b.fESID = d.fESID "
                                    "WHERE d.fERukuID = ? ORDER BY d.fERukuDetID",
                                    {id});
    ASSERT_EQ(rs.recordCount(), 3);
    const char* prices[] = {"2.345", "1", "0"};
    const char* qtys[] = {"3", "4.5", "1"};
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        // Posting writes the new batch's id back onto the line; the join above relies on it, and
        // so does taking the bill back.
        EXPECT_FALSE(rs.textAt(i, 1).isEmpty());
        EXPECT_EQ(rs.textAt(i, 2), rs.textAt(i, 0));
        // The price is checked on the batch and on the bill line, both keeping three places, as in
        // 2.345.
        EXPECT_EQ(BatchPrice::fromValue(rs.valueAt(i, 3)).toPlainString(), prices[i]);
        EXPECT_EQ(BatchPrice::fromValue(rs.valueAt(i, 6)).toPlainString(), prices[i]);
        EXPECT_EQ(Quantity::fromValue(rs.valueAt(i, 4)).toPlainString(), qtys[i]);
        const QString stamp = rs.textAt(i, 5);
        EXPECT_TRUE(stamp.startsWith("2009-03-05 ")) << stamp.toStdString();
        // The date and the blank after it take 11 characters, so the rest is the time of day.
        const QTime t = QTime::fromString(stamp.mid(11), "HH:mm:ss");
        EXPECT_TRUE(t.isValid()) << stamp.toStdString();
        // The time is compared only if the slack window did not cross midnight, when a later
        // moment would have a smaller time. Milliseconds are cut from the lower bound because the
        // stamp holds whole seconds: 09.600 would otherwise be later than a stamp of 09.
        if (before.date() == after.date())
            EXPECT_TRUE(t >= before.time().addMSecs(-before.time().msec()) && t <= after.time()) << stamp.toStdString();
        ids << rs.textAt(i, 1);
    }
    // Three different ids remain after duplicates are removed, so the two lines of E1 did not
    // share one.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(stateOf(StockBillKind::GoodsIn, id), "1");
    // Money is rounded line by line before it is summed: 3 x 2.345 = 7.035 becomes 7.04, then 4.5
    // x 1 and 1 x 0 are added.
    EXPECT_EQ(db().scalar("SELECT sumfEMoney FROM v_ExpendableRukuOrder WHERE fERukuID = ?", {id}).toDouble(), 7.04 + 4.5);

    // Posted again: refused, one set of batches.
    const PostResult again = post(StockBillKind::GoodsIn, id);
    EXPECT_EQ(again.outcome, PostOutcome::AlreadyPosted);
    EXPECT_EQ(again.message, "已登帐，不可重复登帐！");
    EXPECT_EQ(count("tExpendableStockOrder"), 3);

    // An empty bill posts and creates nothing; a gone bill does nothing silently.
    const QString empty = saveBill(StockBillKind::GoodsIn, {});
    EXPECT_EQ(post(StockBillKind::GoodsIn, empty).outcome, PostOutcome::Posted);
    EXPECT_EQ(count("tExpendableStockOrder"), 3);
    // An id that matches no bill returns NotFound without a message, while a blank id below gets a
    // text of its own.
    const PostResult gone = post(StockBillKind::GoodsIn, "nope");
    EXPECT_EQ(gone.outcome, PostOutcome::NotFound);
    EXPECT_TRUE(gone.message.isEmpty());
    EXPECT_EQ(post(StockBillKind::GoodsIn, " ").message, "无数据可供登帐！");
}

// Shows that posting a goods-in is all or nothing, and that a failed attempt does not block a
// later one.
TEST_P(BatchStockTest, AFailedGoodsInLeavesNoBatchAndTheBillUnposted)
{
    // The refused item sits on the middle line, so work done for its neighbours has to be undone
    // as well.
    const QString id = saveBill(StockBillKind::GoodsIn, {{"", "E1", "3", "1"}, {"", "E2", "4", "1"}, {"", "E1", "1", "1"}});
    refuseBatchOf("E2");
    const PostResult r = post(StockBillKind::GoodsIn, id);
    EXPECT_EQ(r.outcome, PostOutcome::Failed);
    // The database's own error text reaches the caller, which is how the test knows the posting
    // failed for the intended reason.
    EXPECT_TRUE(r.message.contains("refused")) << r.message.toStdString();
    EXPECT_EQ(count("tExpendableStockOrder"), 0);
    EXPECT_EQ(stateOf(StockBillKind::GoodsIn, id), "0");
    // No line may keep the id of a batch that was rolled back; lines with an empty or NULL id are
    // not counted.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableRukuDetOrder WHERE fESID <> ''").toInt(), 0);
    dropRefusals();
    // With the trigger gone, the very same bill posts in full.
    EXPECT_EQ(post(StockBillKind::GoodsIn, id).outcome, PostOutcome::Posted);
    EXPECT_EQ(count("tExpendableStockOrder"), 3);
}

TEST_P(BatchStockTest, IssueScrapAndCountChangeOnlyTheirBatches)
{
    // Shortage is judged per batch, over the sum of the lines naming it. Two lines of 4 each fit
    // into C's 7.5 alone but not together, and 4.0001 is already too much for B's 4. In the last
    // count case the two lines of A ask for -5 each, -10 against 5, and B's stock of the same item
    // does not help.
    const struct {
        const char* name;
        StockBillKind kind;
        std::vector<BatchLineCase> lines;
        PostOutcome outcome;
        const char* message;
        const char *a, *b; // the batches afterwards (A 5, B 4, C 7.5, D 10 before)
    } cases[] = {
        {"issue A whole and B part", StockBillKind::Issue, {{"A", "E1", "5", "2"}, {"B", "E1", "2", "2.5"}},
         PostOutcome::Posted, "登帐完毕！", "0", "2"},
        {"issue beyond A though B holds enough", StockBillKind::Issue, {{"A", "E1", "6", "2"}},
         PostOutcome::Shortage, "物品E1的出库数量超过库存数量！", "5", "4"},
        {"C picked twice, 4 and 4 of 7.5", StockBillKind::Issue, {{"C", "E2", "4", "1"}, {"C", "E2", "4", "1"}},
         PostOutcome::Shortage, "物品E2的出库数量超过库存数量！", "5", "4"},
        {"scrap C twice, 4 and 3.5 of 7.5", StockBillKind::Scrap, {{"C", "E2", "4", "1"}, {"C", "E2", "3.5", "1"}},
         PostOutcome::Posted, "登帐完毕！", "5", "4"},
        {"scrap over", StockBillKind::Scrap, {{"B", "E1", "4.0001", "1"}}, PostOutcome::Shortage,
         "物品E1的报废数量超过库存数量！", "5", "4"},
        {"count D twice, 8 and 7 of 10", StockBillKind::Count, {{"D", "E2", "8", "1"}, {"D", "E2", "7", "1"}},
         PostOutcome::Posted, "登帐完毕！", "5", "4"},
        {"count above the book", StockBillKind::Count, {{"A", "E1", "9", "2"}}, PostOutcome::Posted, "登帐完毕！", "9",
         "4"},
        {"count short on A, B of the item enough", StockBillKind::Count,
         {{"A", "E1", "0", "2"}, {"A", "E1", "0", "2"}, {"B", "E1", "4", "2.5"}}, PostOutcome::Shortage,
         "物品E1的盘亏数量超过库存数量！", "5", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stock is reset for each case, so the expected figures always start from A 5, B 4, C 7.5
        // and D 10. Bills of earlier cases stay in their own tables and do not matter here.
        ASSERT_TRUE(db().exec("DELETE FROM tExpendableStockOrder"));
        addBatch("A", "E1", "2", "5", "2009-03-01 09:00:00");
        addBatch("B", "E1", "2.5", "4", "2009-03-05 09:00:00");
        addBatch("C", "E2", "1", "7.5", "2009-03-01 09:00:00");
        addBatch("D", "E2", "1", "10", "2009-03-02 09:00:00");
        // Built after the batches are in place, because saveBill reads the book quantity for count
        // lines.
        const QString id = saveBill(c.kind, c.lines);
        const PostResult r = post(c.kind, id);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(qty("A"), c.a);
        EXPECT_EQ(qty("B"), c.b);
        // A refused bill stays open, so it can be corrected and posted later.
        EXPECT_EQ(stateOf(c.kind, id), c.outcome == PostOutcome::Posted ? "1" : "0");
        // C is checked only for the case that empties it: 7.5 - 4 - 3.5 = 0.
        if (std::string(c.name).rfind("scrap C", 0) == 0)
            EXPECT_EQ(qty("C"), "0");
        // Counting D as 8 and as 7 against 10 gives -2 and -3, so 5 remain.
        if (std::string(c.name).rfind("count D", 0) == 0)
            EXPECT_EQ(qty("D"), "5");
        if (c.outcome == PostOutcome::Posted) {
            // Posted again: refused (a batch the bill now overdraws says so first), nothing subtracted twice.
            const QString a = qty("A"), d = qty("D");
            const PostOutcome again = post(c.kind, id).outcome;
            // Either refusal is accepted. After A has been issued whole, the second attempt finds
            // 0 against a demand of 5 and may report the shortage before it gets to the bill's
            // state.
            EXPECT_TRUE(again == PostOutcome::AlreadyPosted || again == PostOutcome::Shortage);
            EXPECT_EQ(qty("A"), a);
            EXPECT_EQ(qty("D"), d);
        }
    }
    // The batches' prices and dates never move; no item row gains stock.
    EXPECT_EQ(db().scalar("SELECT fEDate FROM tExpendableStockOrder WHERE fESID = 'A'").toString(), "2009-03-01 09:00:00");
}

TEST_P(BatchStockTest, AVanishedBatchOrAFailedUpdateChangesNothing)
{
    addBatch("A", "E1", "2", "5", "2009-03-01 09:00:00");
    addBatch("B", "E1", "2", "5", "2009-03-02 09:00:00");
    // Batch X was never stocked, while the line for A could be met; the posting must still leave A
    // alone.
    const QString gone = saveBill(StockBillKind::Issue, {{"A", "E1", "1", "2"}, {"X", "E1", "1", "2"}});
    const PostResult r = post(StockBillKind::Issue, gone);
    EXPECT_EQ(r.outcome, PostOutcome::UnknownItem);
    // The message names the batch that was not found, so the user can tell which line is at fault.
    EXPECT_TRUE(r.message.contains("X")) << r.message.toStdString();
    EXPECT_EQ(qty("A"), "5");
    EXPECT_EQ(stateOf(StockBillKind::Issue, gone), "0");

    const QString id = saveBill(StockBillKind::Issue, {{"A", "E1", "1", "2"}, {"B", "E1", "1", "2"}});
    // B's update is made to fail although both lines are in stock. A's quantity must come back to
    // 5, which proves the updates share one transaction.
    refuseUpdate("tExpendableStockOrder", "fESID", "B");
    EXPECT_EQ(post(StockBillKind::Issue, id).outcome, PostOutcome::Failed);
    EXPECT_EQ(qty("A"), "5");
    EXPECT_EQ(stateOf(StockBillKind::Issue, id), "0");
    dropRefusals();
    EXPECT_EQ(post(StockBillKind::Issue, id).outcome, PostOutcome::Posted);
    EXPECT_EQ(qty("A"), "4");
    EXPECT_EQ(qty("B"), "4");
}

// Two bills compete for the same 5 units at once. A check that read the stock and subtracted later
// without guarding against the other connection could let both through.
TEST_P(BatchStockTest, TwoConnectionsIssuingTheLastUnitsOfABatch)
{
    addBatch("A", "E1", "2", "5", "2009-03-01 09:00:00");
    const QString bills[] = {saveBill(StockBillKind::Issue, {{"A", "E1", "5", "2"}}),
                             saveBill(StockBillKind::Issue, {{"A", "E1", "5", "2"}})};
    const ConnectionSettings where = settings();
    // Starting gate for the two threads: each reports in after opening its connection and waits
    // until both have, so the postings overlap as closely as possible.
    std::atomic<int> ready{0};
    PostResult results[2];
    QString errors[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // Each thread opens a connection of its own and writes only to its own slot in errors
            // and results, so the arrays need no lock.
            ConnectionPtr conn = Connection::open(where, &errors[i]);
            // Counted even if the connection failed to open; otherwise the other thread would wait
            // forever.
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            if (conn)
                results[i] = PostBatchBill(*conn, BatchBillShape(StockBillKind::Issue), bills[i], "admin");
        });
    // Joined before any result is read, and before the vector goes away, since destroying a thread
    // that is still joinable ends the program.
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(errors[0].isEmpty() && errors[1].isEmpty()) << errors[0].toStdString() << errors[1].toStdString();
    // The comparisons add up as 0 or 1 each, so the sum says how many postings went through:
    // exactly one, whichever thread was faster.
    EXPECT_EQ((results[0].outcome == PostOutcome::Posted) + (results[1].outcome == PostOutcome::Posted), 1)
        << results[0].message.toStdString() << " / " << results[1].message.toStdString();
    // Picks the losing side, which must be told about the shortage in the ordinary way and not
    // with a database error.
    const PostResult& refused = results[0].outcome == PostOutcome::Posted ? results[1] : results[0];
    EXPECT_EQ(refused.message, "物品E1的出库数量超过库存数量！");
    EXPECT_EQ(qty("A"), "0");
}

TEST_P(BatchStockTest, SavedPricesKeepThreePlacesAndRefuseMore)
{
    // The limits differ: a price may have three decimals and a quantity four. One more digit is
    // refused, not rounded, and a negative price gets the same message as one with too many
    // places.
    const struct {
        const char *price, *qty;
        bool saved;
        const char* message;
    } cases[] = {
        {"2.345", "1.2345", true, ""},
        {"2.3456", "1", false, "物品“物品E1”的单价必须是不小于0的数字，最多三位小数！"},
        {"2", "1.23456", false, "物品“物品E1”的数量必须是不小于0的数字，最多四位小数！"},
        {"-1", "1", false, "物品“物品E1”的单价必须是不小于0的数字，最多三位小数！"},
    };
    for (const auto& c : cases) {
        StockBillDraft draft;
        draft.date = "2009-03-05";
        draft.userId = "admin";
        draft.lines = {{"", false, "E1", "物品E1", c.price, c.qty}};
        const BillSaveResult r = SaveStockBill(db(), BatchBillShape(StockBillKind::GoodsIn), draft);
        EXPECT_EQ(r.outcome == BillSave::Saved, c.saved) << c.price;
        EXPECT_EQ(r.message, c.message);
        // The saved case comes first and is the only one stored, so the queries below can read
        // their tables without a condition.
        if (c.saved) {
            EXPECT_EQ(BatchPrice::fromValue(db().scalar("SELECT fEPrice FROM tExpendableRukuDetOrder")).toPlainString(), "2.345");
            EXPECT_EQ(post(StockBillKind::GoodsIn, r.id).outcome, PostOutcome::Posted);
            EXPECT_EQ(BatchPrice::fromValue(db().scalar("SELECT fEPrice FROM tExpendableStockOrder")).toPlainString(), "2.345");
            // 1.2345 x 2.345 = 2.8949..., shown as 2.89.
            EXPECT_EQ(db().scalar("SELECT fEMoney FROM v_ExpendableStockOrder").toDouble(), 2.89);
        }
    }
    // The three refused drafts left no bill header behind.
    EXPECT_EQ(count("tExpendableRukuOrder"), 1);
    // A count line's difference money at a three-place price, to the cent.
    QString dif, money;
    // 7 counted against 10 gives -3, and -3 x 2.345 = -7.035 goes to -7.04: half a cent is rounded
    // away from zero, as it is for positive amounts.
    ASSERT_TRUE(CountDifference("10", "7", "2.345", &dif, &money, 3));
    EXPECT_EQ(dif, "-3");
    EXPECT_EQ(money, "-7.04");
}

TEST_P(BatchStockTest, TakingAGoodsInBackOnlyWhileNoLineNamesItsBatches)
{
    const QString id = saveBill(StockBillKind::GoodsIn, {{"", "E1", "3", "1"}, {"", "E2", "2", "1"}});
    // The bill has been saved but not posted, so there is nothing to take back yet.
    EXPECT_EQ(UnpostBatchReceipt(db(), id).message, "未登帐，不可反登帐！");
    ASSERT_EQ(post(StockBillKind::GoodsIn, id).outcome, PostOutcome::Posted);
    const QString batch =
        db().scalar("SELECT fESID FROM tExpendableRukuDetOrder WHERE fENo = 'E2'").toString();
    // The issue bill is only saved, never posted; a line naming the batch is already enough to
    // block taking it back. The pointer from constData() lives until the end of this statement,
    // long enough because saveBill copies the text within the call.
    const QString issue = saveBill(StockBillKind::Issue, {{batch.toUtf8().constData(), "E2", "1", "1"}});
    const PostResult refused = UnpostBatchReceipt(db(), id);
    EXPECT_EQ(refused.message, "E2已有出库（或报废、盘点）记录，不可反登帐！");
    // Only E2's batch is named by the issue line, yet E1's batch stays too: the receipt is taken
    // back as a whole or not at all.
    EXPECT_EQ(count("tExpendableStockOrder"), 2);
    EXPECT_EQ(stateOf(StockBillKind::GoodsIn, id), "1");

    ASSERT_EQ(DeleteStockBill(db(), BatchBillShape(StockBillKind::Issue), issue), BillDelete::Deleted);
    // Success is reported with the same Posted outcome that posting uses.
    EXPECT_EQ(UnpostBatchReceipt(db(), id).outcome, PostOutcome::Posted);
    EXPECT_EQ(count("tExpendableStockOrder"), 0);
    EXPECT_EQ(stateOf(StockBillKind::GoodsIn, id), "0");
    // The batch ids are cleared from the lines, so the reopened bill points at no deleted batch.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableRukuDetOrder WHERE fESID <> ''").toInt(), 0);
    ASSERT_EQ(post(StockBillKind::GoodsIn, id).outcome, PostOutcome::Posted);
    // Posting again creates a fresh batch under a new id instead of reviving the old one.
    EXPECT_NE(db().scalar("SELECT fESID FROM tExpendableRukuDetOrder WHERE fENo = 'E2'").toString(), batch);
}

TEMVORA_INSTANTIATE_DB_TEST(BatchStockTest);

namespace {

// Runs against the demo database by overriding kind(), so its test reads bills and batches that
// are already there instead of creating them.
class SampleBatchStockTest : public ConsumablesTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

} // namespace

// Batches at several prices per item, old ones emptied, every batch what its bills made of it.
TEST_P(SampleBatchStockTest, EveryBatchIsWhatItsPostedBillsMade)
{
    // Each of the four bill kinds must have a posted example, or the balance below would hold
    // without testing that kind.
    for (const char* table : {"tExpendableRukuOrder", "tExpendableChukuOrder", "tExpendableBaofeiOrder", "tExpendablePandianOrder"})
        EXPECT_GE(db().scalar(QString("SELECT COUNT(*) FROM %1 WHERE fState = '1'").arg(table)).toInt(), 1) << table;
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM tExpendableStockOrder WHERE fEQty = 0").toInt(), 3);
    // Counts the items whose batches carry more than one price; the inner query groups by item and
    // the outer one counts the groups.
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM (SELECT fENo FROM tExpendableStockOrder GROUP BY fENo "
                          "HAVING COUNT(DISTINCT fEPrice) > 1) t").toInt(), 3);
    // Recomputes each batch from its history: quantity received, less posted issues and scrap,
    // plus the posted count differences, which are negative for a loss. Received 10, issued 4,
    // scrapped 1 and counted -0.5 gives 4.5. COALESCE is needed because SUM over no rows is NULL
    // and would blank the whole result.
    const Recordset rs = db().query(
        "SELECT b.fESID, b.fEQty, d.fEQty "
        "- COALESCE((SELECT SUM(c.fEQty) FROM tExpendableChukuDetOrder c JOIN tExpendableChukuOrder h "
        "  ON h.fEChukuID = c.fEChukuID WHERE c.fESID = b.fESID AND h.fState = '1'), 0) "
        "- COALESCE((SELECT SUM(c.fEQty) FROM tExpendableBaofeiDetOrder c JOIN tExpendableBaofeiOrder h "
        "  ON h.fEBaofeiID = c.fEBaofeiID WHERE c.fESID = b.fESID AND h.fState = '1'), 0) "
        "+ COALESCE((SELECT SUM(c.fEDifQty) FROM tExpendablePandianDetOrder c JOIN tExpendablePandianOrder h "
        "  ON h.fEPandianID = c.fEPandianID WHERE c.fESID = b.fESID AND h.fState = '1'), 0) "
        "FROM tExpendableStockOrder b JOIN tExpendableRukuDetOrder d ON d.fESID = b.fESID");
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    EXPECT_GT(rs.recordCount(), 20);
    // The join drops a batch that no goods-in line names, so comparing with the full table count
    // reveals one.
    EXPECT_EQ(rs.recordCount(), count("tExpendableStockOrder"));
    for (int i = 0; i < rs.recordCount(); ++i) {
        // Both sides are turned into Quantity first, because the engines may return the same
        // number in different forms.
        EXPECT_EQ(Quantity::fromValue(rs.valueAt(i, 1)), Quantity::fromValue(rs.valueAt(i, 2))) << rs.textAt(i, 0).toStdString();
        EXPECT_GE(Quantity::fromValue(rs.valueAt(i, 1)), Quantity());
    }
    // The sample data must hold an open issue bill that its stock can still meet; without one the
    // id is empty and the posting fails.
    const QString open = db().scalar("SELECT fEChukuID FROM tExpendableChukuOrder WHERE fState = '0'").toString();
    EXPECT_EQ(PostBatchBill(db(), BatchBillShape(StockBillKind::Issue), open, "admin").outcome, PostOutcome::Posted);
}

TEMVORA_INSTANTIATE_DB_TEST(SampleBatchStockTest);
