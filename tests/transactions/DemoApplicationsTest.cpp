// The demonstration database's applications: every kind in every state, the
// executed ones naming their bills, and the audited ones ready to execute.
#include "TestDb.h"

#include "core/Globals.h"
#include "core/Recordset.h"
#include "transactions/applications/ApplyStore.h"

using namespace temvora;

namespace {

// Checks that the applications in the demonstration database are consistent with the bills they
// led to. The first test counts the applications of each kind by state, follows the executed one
// to its bill and then executes the audited one for real. The second changes nothing: it compares
// the dates, assets and header fields of each executed application with those of its bill. Both
// walk a table with one entry per kind, so the kinds share the same checks and differ only in
// their SQL.
class DemoApplicationsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toLongLong(); }
    // The signed-in user is held in globals that outlive the fixture, so what the first test sets
    // is cleared here before the next test starts.
    void TearDown() override
    {
        CurrentUserId.clear();
        CurrentUserName.clear();
        DbTest::TearDown();
    }
};

} // namespace

TEST_P(DemoApplicationsTest, EveryKindInEveryStateAndTheExecutedNameTheirBills)
{
    if (IsSkipped())
        return;
    const struct {
        ApplyKind kind;
        // Each query is bound to the bill's number and then the application's. Only the scrapping
        // bill is matched on the second, through fMemo; the lending and transfer queries use it up
        // with a test for not being empty, so one call fits all three.
        const char* bill; // "" for repair: its rows name the records
    } kinds[] = {{ApplyKind::Quit, "SELECT COUNT(*) FROM tAssetQuit WHERE fID = ? AND fMemo = ?"},
                 {ApplyKind::Lend, "SELECT COUNT(*) FROM tLendList WHERE fLendID = ? AND ? <> ''"},
                 {ApplyKind::Move, "SELECT COUNT(*) FROM tAssetMove WHERE fID = ? AND ? <> ''"},
                 {ApplyKind::Repair, ""}};
    // ExecuteApplication takes no user argument, so the operator is signed in before the loop
    // reaches it.
    CurrentUserId = QStringLiteral("admin");
    CurrentUserName = QStringLiteral("系统管理员");
    for (const auto& k : kinds) {
        const ApplyTables& t = ApplyTablesOf(k.kind);
        SCOPED_TRACE(t.header);
        for (const char* state : {"0", "1", "2"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fState = ?").arg(QLatin1String(t.header)),
                            {QLatin1String(state)}),
                      1);
        // State 2 is the executed one. It is read before ExecuteApplication runs below, while
        // there is still exactly one.
        const Recordset done = db().query(QStringLiteral("SELECT fID, fBillId FROM %1 WHERE fState = '2'").arg(QLatin1String(t.header)));
        ASSERT_EQ(done.recordCount(), 1);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                        {done.textAt(0, 0)}),
                  0);
        // The empty string stands for repair, where each row names its own record. The left join
        // leaves r.fID NULL for a row whose record does not exist, so a count of 0 means every row
        // found one; the check above has already ruled out an application without rows.
        if (*k.bill)
            EXPECT_EQ(count(QLatin1String(k.bill), {done.textAt(0, 1), done.textAt(0, 0)}), 1);
        else
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetRepairApplyDet d LEFT JOIN tRepair r ON r.fID = d.fBillId "
                                           "WHERE d.fFID = ? AND r.fID IS NULL"),
                            {done.textAt(0, 0)}),
                      0);
        // The audited one executes into a bill of its own, nothing passed over.
        const QString audited =
            db().scalar(QStringLiteral("SELECT fID FROM %1 WHERE fState = '1'").arg(QLatin1String(t.header))).toString();
        const ApplyExecuteResult r = ExecuteApplication(db(), k.kind, audited);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(QLatin1Char(',')).toStdString();
    }
}

// Each executed application is what made its bill: filed no later than the bill
// (a transfer moves, and a repair is recorded, on the day it was filed), with
// the bill's assets, and what the execution takes from it (the disposal mode,
// the department) is the bill's.
TEST_P(DemoApplicationsTest, EachExecutedApplicationIsWhatMadeItsBill)
{
    if (IsSkipped())
        return;
    const struct {
        const char* header;
        // Two columns are needed in each query. Scrapping and transfer bills have a single date
        // and select it twice; lending and repair take MIN and MAX over their rows.
        const char* billDays;   // the first and last day of what the bill did, by application id
        const char* billAssets; // the bill's assets, by application id
        const char* appAssets;
        bool sameDay;           // the execution dates the bill with the application's day
        // Null for lending and repair, which skip this check. The repair asset query compares shop
        // and memo itself, so a record that disagrees drops out of the list and the asset
        // comparison fails.
        const char* agrees;     // one row when the header agrees with the bill
    } kinds[] = {
        {"tAssetQuitApply", "SELECT q.fDate, q.fDate FROM tAssetQuitApply a JOIN tAssetQuit q ON q.fID = a.fBillId WHERE a.fID = ?",
         "SELECT d.fAssetId FROM tAssetQuitApply a JOIN tAssetQuitDet d ON d.fFID = a.fBillId WHERE a.fID = ? ORDER BY 1",
         "SELECT fAssetId FROM tAssetQuitApplyDet WHERE fFID = ? ORDER BY 1", false,
         "SELECT COUNT(*) FROM tAssetQuitApply a JOIN tAssetQuit q ON q.fID = a.fBillId WHERE a.fID = ? "
         "AND q.fQuitId = a.fQuitId AND q.fMemo = a.fID AND q.fIsOver = 1"},
        {"tAssetLendApply",
         "SELECT MIN(r.fLendDate), MAX(r.fLendDate) FROM tAssetLendApply a JOIN tLendReport r ON r.fLendList = a.fBillId "
         "WHERE a.fID = ?",
         "SELECT r.fAssetId FROM tAssetLendApply a JOIN tLendReport r ON r.fLendList = a.fBillId WHERE a.fID = ? ORDER BY 1",
         "SELECT fAssetId FROM tAssetLendApplyDet WHERE fFID = ? ORDER BY 1", false, nullptr},
        {"tAssetMoveApply", "SELECT m.fMoveDate, m.fMoveDate FROM tAssetMoveApply a JOIN tAssetMove m ON m.fID = a.fBillId "
                            "WHERE a.fID = ?",
         "SELECT l.fAssetId FROM tAssetMoveApply a JOIN tMoveList l ON l.fFID = a.fBillId WHERE a.fID = ? ORDER BY 1",
         "SELECT fAssetId FROM tAssetMoveApplyDet WHERE fFid = ? ORDER BY 1", true,
         "SELECT COUNT(*) FROM tAssetMoveApply a JOIN tAssetMove m ON m.fID = a.fBillId WHERE a.fID = ? "
         "AND m.fDepartId = a.fDepartId"},
        {"tAssetRepairApply",
         "SELECT MIN(r.fRepairDate), MAX(r.fRepairDate) FROM tAssetRepairApplyDet d JOIN tRepair r ON r.fID = d.fBillId "
         "WHERE d.fFID = ?",
         "SELECT r.fAssetId FROM tAssetRepairApplyDet d JOIN tRepair r ON r.fID = d.fBillId WHERE d.fFID = ? "
         "AND r.fShop = d.fShop AND r.fRemark = d.fMemo ORDER BY 1",
         "SELECT fAssetId FROM tAssetRepairApplyDet WHERE fFID = ? ORDER BY 1", true, nullptr},
    };
    const auto column = [&](const char* sql, const QString& id) {
        QStringList out;
        const Recordset rs = db().query(QLatin1String(sql), {id});
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.textAt(r, 0);
        return out;
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.header);
        const Recordset done = db().query(QStringLiteral("SELECT fID, fDate FROM %1 WHERE fState = '2'").arg(QLatin1String(k.header)));
        ASSERT_EQ(done.recordCount(), 1);
        const QString id = done.textAt(0, 0);
        const QDate filed = Recordset::toDate(done.valueAt(0, 1));
        const Recordset days = db().query(QLatin1String(k.billDays), {id});
        // MIN and MAX without GROUP BY give one row even when nothing matches, so this count alone
        // does not show that a bill was found; the validity check on first is needed too.
        ASSERT_EQ(days.recordCount(), 1);
        const QDate first = Recordset::toDate(days.valueAt(0, 0)), last = Recordset::toDate(days.valueAt(0, 1));
        ASSERT_TRUE(filed.isValid() && first.isValid());
        const std::string shown = filed.toString(Qt::ISODate).toStdString() + " / " + first.toString(Qt::ISODate).toStdString()
                                  + " - " + last.toString(Qt::ISODate).toStdString();
        // With the earliest and the latest day both equal to the filing day, every row between
        // them is on that day as well.
        if (k.sameDay) {
            EXPECT_EQ(first, filed) << shown;
            EXPECT_EQ(last, filed) << shown;
        } else {
            // Testing the earliest day covers the later ones. Filed on 3 June with loans on 5 and
            // 8 June passes; a loan on 2 June would fail.
            EXPECT_LE(filed, first) << shown;
        }
        const QStringList assets = column(k.appAssets, id);
        // Two empty lists would compare equal below, so the application must have assets of its
        // own first.
        EXPECT_FALSE(assets.isEmpty());
        // Both queries sort by asset id, so the lists match position by position, and a missing,
        // extra or repeated asset on either side shows as a difference.
        EXPECT_EQ(column(k.billAssets, id), assets);
        if (k.agrees)
            EXPECT_EQ(count(QLatin1String(k.agrees), {id}), 1);
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DemoApplicationsTest);
