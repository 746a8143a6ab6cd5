// The scrapping bill's save on both engines: the asset state follows the ticks
// (scrap, nothing, restore), an asset is never scrapped twice across
// workstations, a closed or failing bill writes nothing, the list's delete and
// date condition, and a fully depreciated asset scrapped leaves the year's
// closing balance for its disposals.
#include "BillsSupport.h"

#include "core/Database.h"
#include "depreciation/TreeReports.h"
#include "transactions/scrap/ScrapBill.h"

using namespace temvora;

namespace {

// header() puts Mode1 on every bill. Mode2 is written straight to an asset, so that a save which
// set the mode again would show as a change back to Mode1.
const QString Mode1 = QStringLiteral("0000000001");
const QString Mode2 = QStringLiteral("0000000002");

// GoogleTest's IsSkipped() is true once the fixture has skipped, so each test returns on it before
// it uses db().
class ScrapBillTest : public test::BillsDbTest {
protected:
    // An empty id makes SaveScrapBill store a new bill and hand its id back in billId; passing
    // that id saves over the stored bill. isOver is not set here, so a test that closes a bill
    // sets it itself.
    ScrapBillHeader header(const QString& id = QString())
    {
        ScrapBillHeader h;
        h.id = id;
        h.quitId = Mode1;
        h.date = QStringLiteral("2026-12-01");
        h.userId = QStringLiteral("admin");
        h.userName = QStringLiteral("系统管理员");
        h.auditorId = QStringLiteral("admin");
        return h;
    }
    // An empty key stands for a row not stored yet. The save returns one key per input row at the
    // same index, and a row sent again with its key is the stored row, not a second one. The
    // barcode is "B" plus the asset id, as the tests pass it to addAsset, so A1 carries BA1.
    static ScrapBillRow row(const QString& asset, bool tick, const QString& key = QString())
    {
        ScrapBillRow r;
        r.key = key;
        r.assetId = asset;
        r.barcode = QStringLiteral("B") + asset;
        r.cost = QStringLiteral("0");
        r.tick = tick;
        r.memo = QStringLiteral("新增");
        return r;
    }
};

} // namespace

TEST_P(ScrapBillTest, AssetStateFollowsTheTicks)
{
    if (IsSkipped())
        return;
    // overState to otherBillTicks set a case up, the rest is what the asset must hold afterwards.
    // Every case first saves a new ticked row; storedTick only decides whether a second save with
    // newTick follows, so newTick has no effect where storedTick is false.
    struct Case {
        const char* name;
        int overState;
        bool storedTick;   // saved once with this tick first
        bool newTick;
        bool otherBillTicks;
        const char* useStatus;
        const char* over;
        bool modeSet;
        bool quitDate;
    };
    // An asset starting at fOverState 0 goes to 2 when scrapped and back to 0 when unticked. One
    // starting at 1 stays at 1 both ways, so there only fUseStatus, the mode and the quit date
    // tell scrapped from restored.
    const Case cases[] = {
        {"new ticked row scraps", 0, false, true, false, "3", "2", true, true},
        {"new ticked row at over state 1 keeps it and is dated", 1, false, true, false, "3", "1", true, true},
        {"untick at over state 2 restores", 0, true, false, false, "1", "0", false, false},
        {"untick at over state 1 restores", 1, true, false, false, "1", "1", false, false},
        {"untick while another bill scraps keeps it", 0, true, false, true, "3", "2", true, true},
    };
    // Each case gets an asset of its own, A1 to A5, so a tick left by an earlier case cannot pass
    // for another bill's tick.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("A%1").arg(++n);
        addAsset(id, QStringLiteral("B") + id, QStringLiteral("D1"), c.overState);
        ScrapSaveResult first = SaveScrapBill(db(), header(), {row(id, true)});
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        if (c.otherBillTicks) { // a stock check's closed bill names it too
            // Written by SQL because SaveScrapBill refuses to tick an asset that is already
            // scrapped. The untick that follows must find this fIsExit = 1 row under bill X and
            // leave the asset at 3 and 2, with its mode and date.
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fIsExit) VALUES (?, 'X', ?, 1)"),
                                  {QStringLiteral("X") + id, id}));
        }
        ScrapSaveResult second;
        // Without a second save the result keeps its default values, which is why the check below
        // looks at second.ok only when storedTick is set.
        if (c.storedTick)
            second = SaveScrapBill(db(), header(first.billId), {row(id, c.newTick, first.keys[0])});
        EXPECT_TRUE(!c.storedTick || second.ok) << second.error.toStdString();
        const auto a = asset(id);
        EXPECT_EQ(a[QStringLiteral("fUseStatus")], QLatin1String(c.useStatus));
        EXPECT_EQ(a[QStringLiteral("fOverState")], QLatin1String(c.over));
        // A restore has to clear the mode and the date together; an asset back in use with either
        // one left would still look partly scrapped.
        EXPECT_EQ(a[QStringLiteral("fQuitId")], c.modeSet ? Mode1 : QString());
        EXPECT_EQ(!a[QStringLiteral("fQuitDate")].isEmpty(), c.quitDate);
    }

    // Saving again without a change of tick leaves the asset alone: a mode set
    // meanwhile stays.
    addAsset(QStringLiteral("U1"), QStringLiteral("BU1"));
    const ScrapSaveResult saved = SaveScrapBill(db(), header(), {row(QStringLiteral("U1"), true)});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // Only the asset changes here; the bill still says Mode1. If the next save acted on the tick
    // itself and not on a change of tick, it would put Mode1 back.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fQuitId = ? WHERE fAssetId = 'U1'"), {Mode2}));
    ScrapBillHeader h = header(saved.billId);
    ASSERT_TRUE(SaveScrapBill(db(), h, {row(QStringLiteral("U1"), true, saved.keys[0])}).ok);
    EXPECT_EQ(asset(QStringLiteral("U1"))[QStringLiteral("fQuitId")], Mode2);
}

TEST_P(ScrapBillTest, AFullyDepreciatedAssetScrappedIsAmongTheYearsDisposals)
{
    if (IsSkipped())
        return;
    // The category hangs under A with the path A.T1, so the report asked for node A below has this
    // one child to list.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) "
                                         "VALUES ('T1', 'T1', ?, 'A', 'A.T1')"),
                          {QStringLiteral("机器")}));
    // F1 starts at fOverState 1 and the scrap leaves it there, so that column alone cannot tell
    // the report that F1 was disposed of.
    addAsset(QStringLiteral("F1"), QStringLiteral("BF1"), QStringLiteral("D1"), 1); // depreciation ended
    addAsset(QStringLiteral("H1"), QStringLiteral("BH1"));                          // stays in hand
    // The update has no WHERE, so both assets join category T1. The account date of 2020 lies
    // before the report's year and puts them in the opening balance, not among the additions.
    // dateParam binds the date in the form the engine at hand takes.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fStyleId = 'T1', fAccountDate = ?"),
                          {db().dialect().dateParam(QDate(2020, 1, 1))}));
    const ScrapSaveResult saved = SaveScrapBill(db(), header(), {row(QStringLiteral("F1"), true)});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(asset(QStringLiteral("F1"))[QStringLiteral("fOverState")], QStringLiteral("1"));

    // The report of the month the database's clock scrapped it in.
    const std::optional<QDateTime> now = GetServerNow(db());
    ASSERT_TRUE(now);
    NodeReportTable t;
    QString error;
    ASSERT_TRUE(BuildAddDecReport(NodeReportEngine(db(), ReportDimension::Category, {}), now->date(), QStringLiteral("A"),
                                  false, &t, &error))
        << error.toStdString();
    ASSERT_EQ(t.rows.size(), 1u);
    const std::vector<QString>& value = t.rows[0].cells; // opening, -, additions, disposals, closing
    // The two assets open at 200, F1 leaves with 100 and H1 remains with 100. row() gives a cost
    // of "0", so the disposal of 100 does not come from the bill row.
    EXPECT_EQ(value[0], QStringLiteral("200"));
    EXPECT_EQ(value[3], QStringLiteral("100"));
    EXPECT_EQ(value[4], QStringLiteral("100"));
}

TEST_P(ScrapBillTest, TwoWorkstationsTickingOneAssetScrapItOnce)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("A1"), QStringLiteral("BA1"));
    addAsset(QStringLiteral("A2"), QStringLiteral("BA2"));
    // A second connection to the same database plays the other workstation, so it sees the first
    // bill only through what was committed.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    const ScrapSaveResult a = SaveScrapBill(db(), header(), {row(QStringLiteral("A1"), true)});
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    // The second bill was filled before the first was saved.
    const ScrapSaveResult b =
        SaveScrapBill(*other, header(), {row(QStringLiteral("A2"), true), row(QStringLiteral("A1"), true)});
    // A2 could be scrapped and stands ahead of the refused A1. The counts of 1 and A2's status of
    // 1 below show that one refused row drops the whole bill, rows before it included.
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.error.contains(QStringLiteral("BA1"))) << b.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet")), 1);
    EXPECT_EQ(asset(QStringLiteral("A2"))[QStringLiteral("fUseStatus")], QStringLiteral("1"));
    // A scrapped asset may still stand unticked on another bill.
    EXPECT_TRUE(SaveScrapBill(*other, header(), {row(QStringLiteral("A1"), false)}).ok);
}

TEST_P(ScrapBillTest, ClosedElsewhereOrFailingSavesWriteNothing)
{
    if (IsSkipped())
        return;
    for (const char* id : {"A1", "A2", "A3", "A4"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    const ScrapSaveResult open = SaveScrapBill(db(), header(), {row(QStringLiteral("A1"), false)});
    ASSERT_TRUE(open.ok) << open.error.toStdString();

    // Workstation B closes it; the stale editor of A then tries to scrap A1.
    ConnectionPtr other = openAnother();
    // Closing is an ordinary save of the stored bill with isOver set; its row goes along with its
    // key and the same tick.
    ScrapBillHeader closing = header(open.billId);
    closing.isOver = true;
    ASSERT_TRUE(SaveScrapBill(*other, closing, {row(QStringLiteral("A1"), false, open.keys[0])}).ok);
    // The stale header does not say the bill is closed, so the refusal has to come from the state
    // stored in the database. The memo marks this save, so that a header written in spite of the
    // refusal would be seen.
    ScrapBillHeader stale = header(open.billId);
    stale.memo = QStringLiteral("stale");
    // One stored row changes its tick and one row is new, which covers both ways a refused save
    // could still write: A1 must stay at status 1 and the bill must keep its single row.
    const ScrapSaveResult refused =
        SaveScrapBill(db(), stale, {row(QStringLiteral("A1"), true, open.keys[0]), row(QStringLiteral("A2"), true)});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(open.billId)) << refused.error.toStdString();
    EXPECT_EQ(asset(QStringLiteral("A1"))[QStringLiteral("fUseStatus")], QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fMemo FROM tAssetQuit WHERE fID = ?"), {open.billId}).toString(), QString());

    // A header deleted meanwhile is not found.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetQuit")));
    // Even a save without rows must fail here: an id that matches no header is an error and does
    // not create a new bill.
    EXPECT_EQ(SaveScrapBill(db(), header(open.billId), {}).error, QStringLiteral("找到不到要修改的这条记录！请查看该条记录是否被删除！"));

    // A failure at the third row of a new bill leaves neither header, rows nor assets changed.
    ScrapSaveOptions options;
    // The hook gets the row's index from 0, and false makes the save fail there. Index 2 is A4, so
    // A2 and A3 come before the fault and have to be undone.
    options.faultHook = [](size_t i) { return i != 2; };
    const ScrapSaveResult failed = SaveScrapBill(
        db(), header(), {row(QStringLiteral("A2"), true), row(QStringLiteral("A3"), true), row(QStringLiteral("A4"), true)},
        options);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")), 0);
    // This counts over all assets, so 0 also confirms that the refused save above scrapped neither
    // A1 nor A2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus = '3'")), 0);
}

TEST_P(ScrapBillTest, RemovedRowsAreDeletedWithoutTouchingTheirAssets)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("A1"), QStringLiteral("BA1"));
    addAsset(QStringLiteral("A2"), QStringLiteral("BA2"));
    const ScrapSaveResult first =
        SaveScrapBill(db(), header(), {row(QStringLiteral("A1"), false), row(QStringLiteral("A2"), true)});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // A row taken off the bill is still sent, with its key and the removed flag, so that the save
    // knows which stored row to delete.
    ScrapBillRow gone = row(QStringLiteral("A1"), false, first.keys[0]);
    gone.removed = true;
    ScrapBillRow again = row(QStringLiteral("A1"), false); // removed, then added as a new row
    const ScrapSaveResult second =
        SaveScrapBill(db(), header(first.billId), {gone, row(QStringLiteral("A2"), true, first.keys[1]), again});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // Keys stay in step with the input even for a removed row, which gets an empty one. The
    // re-added A1 is therefore at index 2, under a key that differs from the deleted row's.
    EXPECT_TRUE(second.keys[0].isEmpty());
    EXPECT_NE(second.keys[2], first.keys[0]);
    // Two stored rows, less the deleted one, plus the re-added one make 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ?"), {first.billId}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fID = ?"), {first.keys[0]}), 0);
    EXPECT_EQ(asset(QStringLiteral("A2"))[QStringLiteral("fUseStatus")], QStringLiteral("3"));
}

TEST_P(ScrapBillTest, ListDeletesOnlyOpenBillsWithoutRowsAndFindsWholeDays)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("A1"), QStringLiteral("BA1"));
    // Q4 is both closed and has rows and must report Closed, so the closed state counts before the
    // rows.
    const struct { const char* id; const char* date; int over; bool rows; ScrapDeleteOutcome outcome; } bills[] = {
        {"Q1", "2026-11-30", 0, false, ScrapDeleteOutcome::Deleted},
        {"Q2", "2026-12-01", 1, false, ScrapDeleteOutcome::Closed},
        {"Q3", "2026-12-01", 0, true, ScrapDeleteOutcome::HasRows},
        {"Q4", "2026-12-02", 1, true, ScrapDeleteOutcome::Closed},
    };
    for (const auto& b : bills) {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserName, fIsOver) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {QLatin1String(b.id), Mode1, QLatin1String(b.date), QStringLiteral("王五"), b.over}));
        if (b.rows) {
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fIsExit) VALUES (?, ?, 'A1', 0)"),
                                  {QStringLiteral("R") + QLatin1String(b.id), QLatin1String(b.id)}));
        }
    }
    // Both ends of the range are included, and an invalid QDate leaves its end open: December 1 to
    // 1 finds Q2 and Q3, no start also finds Q1. In the last search the blank after the name
    // counts, so the bills stored without it are not found.
    const struct { QDate from, to; QString user; QStringList expected; } searches[] = {
        {QDate(2026, 12, 1), QDate(2026, 12, 1), QString(), {QStringLiteral("Q2"), QStringLiteral("Q3")}},
        {QDate(), QDate(2026, 12, 1), QString(), {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}},
        {QDate(2026, 12, 2), QDate(), QString(), {QStringLiteral("Q4")}},
        {QDate(), QDate(), QStringLiteral("王五 "), {}},
    };
    for (const auto& s : searches) {
        ScrapListTerms terms;
        terms.from = s.from;
        terms.to = s.to;
        terms.userName = s.user;
        const BoundStatement where = ScrapListCondition(terms);
        // The condition follows the alias x directly, so its text must bring its own leading blank
        // and WHERE and may name the table only as x.
        Recordset rs = db().query(QStringLiteral("SELECT x.fID FROM tAssetQuit x") + where.text + QStringLiteral(" ORDER BY x.fID"),
                                  where.values);
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList found;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            found << rs.text(0);
        EXPECT_EQ(found, s.expected);
    }
    for (const auto& b : bills) {
        QString error;
        EXPECT_EQ(DeleteScrapBill(db(), QLatin1String(b.id), &error), b.outcome) << b.id;
    }
    // Only Q1 was deleted, which leaves 3 of 4. Deleting it again must answer Gone and not
    // Deleted, as the list may show a bill that another workstation has removed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")), 3);
    QString error;
    EXPECT_EQ(DeleteScrapBill(db(), QStringLiteral("Q1"), &error), ScrapDeleteOutcome::Gone);
}

TEST_P(ScrapBillTest, ADatabaseFaultIsToldInTheOperatorsLanguage)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("Q1"), QStringLiteral("BQ1"));
    // The asset has to be added first, since addAsset itself writes to the database.
    ASSERT_TRUE(test::RefuseWrites(db()));
    const ScrapSaveResult r = SaveScrapBill(db(), header(), {row(QStringLiteral("Q1"), true)});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(test::ToldAsDbFault(r.error, DbFault::ReadOnly));
}

// GoogleTest runs TEST_P bodies only for an instantiated suite; without this line none of the
// tests above would run.
TEMVORA_INSTANTIATE_DB_TEST(ScrapBillTest);
