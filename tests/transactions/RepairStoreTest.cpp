// The repair records' writes on both engines: the asset's use status follows the
// last saved result and never leaves scrapping, a delete leaves it alone, and the
// terminal's send and return saves are whole (a fault part-way writes nothing).
#include "BillsSupport.h"

#include "core/Fixed.h"
#include "transactions/repair/RepairStore.h"

using namespace temvora;

namespace {

// Runs each test below against a real database on each engine the suite is instantiated for. The
// helpers build a standard record and read back what a save left: the asset's use status and the
// number of repair records. The tests write through the store's functions and check with plain
// SQL, so a wrong result from the store can't hide a wrong row.
class RepairStoreTest : public test::BillsDbTest {
protected:
    // An empty id is what the inserts pass; updates pass the id an earlier insert returned. The
    // repair date and the record date differ by a day, so a save that swapped the two columns
    // would be caught.
    static RepairRecord record(const QString& asset, bool repaired, const QString& id = QString())
    {
        RepairRecord r;
        r.id = id;
        r.assetId = asset;
        r.repairDate = QDateTime(QDate(2026, 11, 3), QTime(9, 30));
        r.shop = QStringLiteral("维修站");
        r.money = QStringLiteral("12.5");
        r.remark = QStringLiteral("屏幕不亮");
        r.repaired = repaired;
        r.userName = QStringLiteral("系统管理员");
        r.date = QDate(2026, 11, 4);
        return r;
    }
    QString state(const QString& asset) { return asset_(asset); }
    // The status is compared as text: '1' after a repaired save, '2' while under repair, '3' once
    // scrapped.
    QString asset_(const QString& id) { return asset(id).value(QStringLiteral("fUseStatus")); }
    qint64 records() { return count(QStringLiteral("SELECT COUNT(*) FROM tRepair")); }
};

} // namespace

// Each case gets an asset of its own, so one case's status can't carry into the next. The two
// scrapped cases differ only in the tick, which shows that the refusal doesn't depend on it.
TEST_P(RepairStoreTest, StateFollowsTheLastSavedResultAndNeverLeavesScrapping)
{
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        const char* startState;
        bool repaired;
        bool accepted;
        const char* state;
    };
    const Case cases[] = {
        {"new repair not ticked", "1", false, true, "2"},
        {"new repair ticked repaired", "2", true, true, "1"},
        {"asset scrapped after the picker listed it", "3", false, false, "3"},
        {"scrapped asset, ticked", "3", true, false, "3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("A%1").arg(++n);
        addAsset(id, QStringLiteral("B") + id, QStringLiteral("D1"), 0, QLatin1String(c.startState));
        // The table keeps the rows of earlier cases, so the check is on the growth: 0 to 1, 1 to
        // 2, then 2 stays 2 for both refused cases.
        const qint64 before = records();
        const RepairWriteResult w = InsertRepairRecord(db(), record(id, c.repaired));
        EXPECT_EQ(w.ok, c.accepted) << c.name << " " << w.error.toStdString();
        EXPECT_EQ(state(id), QLatin1String(c.state)) << c.name;
        EXPECT_EQ(records(), before + (c.accepted ? 1 : 0)) << c.name;
        // A refusal has to name the asset by its barcode, here BA3 or BA4, and not only fail.
        if (!c.accepted)
            EXPECT_TRUE(w.error.contains(QStringLiteral("B") + id)) << c.name;
    }
    // The stored record holds the bound values.
    const Recordset rs = db().query(QStringLiteral("SELECT fAssetId, fShop, fMoney, fResult, fDate, fRepairDate "
                                                   "FROM tRepair ORDER BY fID"));
    // Only the first two cases wrote a row. Ordered by fID, row 0 is the unticked one and row 1
    // the ticked one, which relies on later ids sorting after earlier ones.
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.textAt(0, rs.indexOf(QStringLiteral("fResult"))), QStringLiteral("0"));
    EXPECT_EQ(rs.textAt(1, rs.indexOf(QStringLiteral("fResult"))), QStringLiteral("1"));
    // Compared as a number because the column's type differs between the engines.
    EXPECT_DOUBLE_EQ(rs.valueAt(0, rs.indexOf(QStringLiteral("fMoney"))).toDouble(), 12.5);
    EXPECT_TRUE(rs.textAt(0, rs.indexOf(QStringLiteral("fDate"))).startsWith(QStringLiteral("2026-11-04")));
    EXPECT_TRUE(rs.textAt(0, rs.indexOf(QStringLiteral("fRepairDate"))).startsWith(QStringLiteral("2026-11-03")));
}

TEST_P(RepairStoreTest, EditsAndDeletesKeepTheRule)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("A1"), QStringLiteral("B1"));
    const RepairWriteResult first = InsertRepairRecord(db(), record(QStringLiteral("A1"), false));
    const RepairWriteResult second = InsertRepairRecord(db(), record(QStringLiteral("A1"), false));
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_NE(first.id, second.id);
    // Two open repairs, the older one edited to repaired: the last save wins.
    RepairRecord edit = record(QStringLiteral("A1"), true, first.id);
    // A cleared cost must be stored as NULL, not as zero.
    edit.money.clear();
    edit.date = QDate(2026, 12, 1);
    ASSERT_TRUE(UpdateRepairRecord(db(), edit).ok);
    EXPECT_EQ(state(QStringLiteral("A1")), QStringLiteral("1"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT fMoney FROM tRepair WHERE fID = ?"), {first.id}).isNull());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT fDate FROM tRepair WHERE fID = ?"), {first.id})
                    .toString().startsWith(QStringLiteral("2026-12-01")));
    // A bad cost text and a record deleted meanwhile are refused and change nothing.
    RepairRecord bad = record(QStringLiteral("A1"), false, second.id);
    // This record is marked not repaired, so if it were saved the asset would go back to '2'. The
    // status still being '1' below shows that the refused save touched nothing.
    bad.money = QStringLiteral("12x");
    EXPECT_FALSE(UpdateRepairRecord(db(), bad).ok);
    EXPECT_FALSE(UpdateRepairRecord(db(), record(QStringLiteral("A1"), false, QStringLiteral("NOPE"))).ok);
    EXPECT_EQ(state(QStringLiteral("A1")), QStringLiteral("1"));
    // Deleting leaves the state: the asset stays as the last save put it.
    ASSERT_TRUE(UpdateRepairRecord(db(), record(QStringLiteral("A1"), false, second.id)).ok);
    QString error;
    EXPECT_TRUE(DeleteRepairRecord(db(), second.id, &error));
    EXPECT_TRUE(DeleteRepairRecord(db(), first.id, &error));
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(state(QStringLiteral("A1")), QStringLiteral("2"));
    // The record is already gone, and deleting nothing counts as a failure.
    EXPECT_FALSE(DeleteRepairRecord(db(), first.id, &error));
    // An old record of an asset scrapped since then is saved and the asset stays scrapped.
    addAsset(QStringLiteral("A2"), QStringLiteral("B2"));
    // Inserted before the scrapping, since a new record for a scrapped asset is refused; only an
    // edit of an existing one still goes through.
    const RepairWriteResult old = InsertRepairRecord(db(), record(QStringLiteral("A2"), false));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A2'")));
    const RepairWriteResult done = UpdateRepairRecord(db(), record(QStringLiteral("A2"), true, old.id));
    EXPECT_TRUE(done.ok);
    // Tells the caller that the record was saved but the asset's status was not changed.
    EXPECT_FALSE(done.stateSet);
    EXPECT_EQ(state(QStringLiteral("A2")), QStringLiteral("3"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fResult FROM tRepair WHERE fID = ?"), {old.id}).toString(),
              QStringLiteral("1"));
}

TEST_P(RepairStoreTest, ACostOfSeventeenDigitsIsStoredToTheCent)
{
    if (IsSkipped())
        return;
    // On the server an amount its column holds but no double does; on the file
    // database, whose column is a double, the largest of sixteen digits.
    const QString big = isSqlite() ? QStringLiteral("12345678901234.56") : QStringLiteral("900719925474099.37");
    addAsset(QStringLiteral("A1"), QStringLiteral("B1"));
    RepairRecord r = record(QStringLiteral("A1"), false);
    r.money = big;
    const RepairWriteResult saved = InsertRepairRecord(db(), r);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // The cast makes the server write the amount out itself, so no conversion to double on the way
    // back can blur the comparison.
    const QString column = isSqlite() ? QStringLiteral("fMoney") : QStringLiteral("CAST(fMoney AS TEXT)");
    const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM tRepair WHERE fID = ?").arg(column), {saved.id});
    EXPECT_EQ(isSqlite() ? Money::fromValue(v).toString() : v.toString(), big);
}

TEST_P(RepairStoreTest, SendSaveIsWholeAndNumbersRunOn)
{
    if (IsSkipped())
        return;
    QStringList ids;
    for (int i = 1; i <= 50; ++i) {
        // Padded to two digits, A01 to A50, so that text order and number order agree.
        ids << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
        addAsset(ids.last(), QStringLiteral("B") + ids.last());
    }
    RepairScanSaveOptions faulty;
    // A hook that returns false fails the save at that row. Rows count from 0, so 29 is the
    // thirtieth of fifty.
    faulty.faultHook = [](int row) { return row != 29; };
    EXPECT_FALSE(SaveRepairSends(db(), ids, faulty).ok);
    EXPECT_EQ(records(), 0);
    // The assets were added with status '1', so any other status would be left over from the
    // failed save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus <> '1'")), 0);

    // Scrapped between the load and the save: the whole save is refused, named.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A07'")));
    // Six valid assets come before A07 in the list, and none of them may keep a record.
    const RepairScanSaveResult refused = SaveRepairSends(db(), ids);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("BA07")));
    EXPECT_EQ(records(), 0);

    RepairScanSaveOptions at;
    // Fixes the save's clock, so the stored day and the time to the second can be checked.
    at.now = QDateTime(QDate(2026, 12, 2), QTime(8, 15, 7));
    const RepairScanSaveResult ok = SaveRepairSends(db(), {QStringLiteral("A01"), QStringLiteral("A02")}, at);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    const Recordset rs = db().query(QStringLiteral("SELECT fID, fMoney, fShop, fRemark, fAuditorId, fResult, fUserName, "
                                                   "fDate, fRepairDate FROM tRepair ORDER BY fID"));
    ASSERT_EQ(rs.recordCount(), 2);
    // The rolled-back saves gave their numbers back: the counter runs on from 1.
    EXPECT_EQ(rs.textAt(0, 0).right(2), QStringLiteral("01"));
    EXPECT_EQ(rs.textAt(1, 0).right(2), QStringLiteral("02"));
    for (int r = 0; r < 2; ++r) {
        // A send has no cost yet, so the column is NULL rather than zero.
        EXPECT_TRUE(rs.valueAt(r, rs.indexOf(QStringLiteral("fMoney"))).isNull());
        EXPECT_EQ(rs.textAt(r, rs.indexOf(QStringLiteral("fShop"))) + rs.textAt(r, rs.indexOf(QStringLiteral("fRemark"))) +
                      rs.textAt(r, rs.indexOf(QStringLiteral("fAuditorId"))),
                  QString());
        EXPECT_EQ(rs.textAt(r, rs.indexOf(QStringLiteral("fResult"))), QStringLiteral("0"));
        EXPECT_EQ(rs.textAt(r, rs.indexOf(QStringLiteral("fUserName"))), QStringLiteral("系统管理员"));
        EXPECT_TRUE(rs.textAt(r, rs.indexOf(QStringLiteral("fDate"))).startsWith(QStringLiteral("2026-12-02")));
        EXPECT_TRUE(rs.textAt(r, rs.indexOf(QStringLiteral("fRepairDate"))).contains(QStringLiteral("08:15:07")));
    }
    EXPECT_EQ(state(QStringLiteral("A01")), QStringLiteral("2"));
    // A03 was in both failed saves but not in this one, so it must still be '1'.
    EXPECT_EQ(state(QStringLiteral("A03")), QStringLiteral("1"));
}

TEST_P(RepairStoreTest, ReturnSaveBringsBackOnlyAssetsUnderRepair)
{
    if (IsSkipped())
        return;
    addAsset(QStringLiteral("A1"), QStringLiteral("B1")); // three records, two open
    addAsset(QStringLiteral("A2"), QStringLiteral("B2"), QStringLiteral("D1"), 0, QStringLiteral("2")); // no record
    addAsset(QStringLiteral("A3"), QStringLiteral("B3")); // open record, scrapped since
    // Leaves A1 with an open, a finished and another open record; the last insert puts it at '2'.
    for (bool done : {false, true, false})
        ASSERT_TRUE(InsertRepairRecord(db(), record(QStringLiteral("A1"), done)).ok);
    ASSERT_TRUE(InsertRepairRecord(db(), record(QStringLiteral("A3"), false)).ok);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A3'")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = 'A1'")));
    const QStringList ids{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};

    RepairScanSaveOptions faulty;
    // Fails at the second of the three assets, after the first has had its turn.
    faulty.faultHook = [](int row) { return row != 1; };
    EXPECT_FALSE(SaveRepairReturns(db(), ids, faulty).ok);
    // The one finished record is the one inserted as repaired. Had A1's return been kept, the
    // count would be 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fResult = '1'")), 1);

    const RepairScanSaveResult r = SaveRepairReturns(db(), ids);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Counts assets, not records: A1 is one, although two of its records are closed.
    EXPECT_EQ(r.written, 1);
    // Assets with nothing to bring back don't fail the save; they are listed for the caller. A2
    // has the status but no open record, A3 has an open record but is scrapped.
    EXPECT_EQ(r.unchanged, (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fAssetId = 'A1' AND fResult = '1'")), 3);
    EXPECT_EQ(state(QStringLiteral("A1")), QStringLiteral("1"));
    EXPECT_EQ(state(QStringLiteral("A2")), QStringLiteral("2"));
    EXPECT_EQ(state(QStringLiteral("A3")), QStringLiteral("3"));
}

// GoogleTest runs TEST_P bodies only through an instantiation, so without this line none of the
// tests above would run on any engine.
TEMVORA_INSTANTIATE_DB_TEST(RepairStoreTest);
