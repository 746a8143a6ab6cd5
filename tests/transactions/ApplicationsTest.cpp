// Applications on both engines: filing, the state gate, audit and execution into
// the formal bills, once only, with the assets that can no longer take the action
// passed over.
#include "BillsSupport.h"

#include "transactions/applications/ApplyStore.h"
#include "transactions/scrap/ScrapBill.h"
#include "core/Fixed.h"

#include <atomic>
#include <thread>
#include <tuple>

namespace temvora::test {
namespace {

// Tests that loop over the kinds take them from here; a new kind left out of this list would go
// untested by them without any failure.
const ApplyKind AllApplyKinds[] = {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair};

// Repair leaves the switch by break and shares the last return, which also gives the function a
// value on every path. The names must match the tables ExecuteApplication() writes, since bills()
// counts their rows.
const char* billTableOf(ApplyKind kind)
{
    switch (kind) {
    case ApplyKind::Quit: return "tAssetQuit";
    case ApplyKind::Lend: return "tLendList";
    case ApplyKind::Move: return "tAssetMove";
    case ApplyKind::Repair: break;
    }
    return "tRepair";
}

// Gives each test three assets and the steps of an application's life: file() stores it in state
// "0", fileAudited() takes it on to "1", and ExecuteApplication() turns it into formal bills and
// marks it "2". Tests then compare the application's state, the bills and the assets, as the three
// must change together or not at all.
class ApplicationsTest : public BillsDbTest {
protected:
    // The base class sets up first. A skip there ends its own function and not this one, hence the
    // question before the database is used.
    void SetUp() override
    {
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        // The barcode is the id with "BC-" before it, the same rule rowsOf() follows; lists of
        // skipped assets are compared by barcode, so A2 is expected there as BC-A2.
        for (const char* id : {"A1", "A2", "A3"})
            addAsset(QLatin1String(id), QStringLiteral("BC-") + QLatin1String(id));
    }
    // Fills the fields of all kinds at once, so one header serves each of them. Only the scrapping
    // mode depends on the kind.
    static ApplyHeader header(ApplyKind kind)
    {
        ApplyHeader h;
        h.userId = QStringLiteral("admin");
        h.userName = QStringLiteral("系统管理员");
        h.date = QStringLiteral("2026-12-01");
        h.memo = QStringLiteral("申请");
        if (kind == ApplyKind::Quit)
            h.quitId = QStringLiteral("Q1");
        h.person = QStringLiteral("王五");
        h.departmentName = QStringLiteral("财务部");
        h.planDate = QStringLiteral("2026-12-31");
        // Department, site and keeper differ from the old ones in rowsOf() (D1, S1, K1), so a
        // transfer that did nothing would be noticed.
        h.departId = QStringLiteral("D2");
        h.siteId = QStringLiteral("S2");
        h.keeperId = QStringLiteral("K2");
        h.activeUserId = QStringLiteral("K1");
        h.shop = QStringLiteral("维修站");
        return h;
    }
    // The rows have no key, which marks them as new to a save. A test that wants to change stored
    // rows has to set the keys it got back.
    std::vector<ApplyRow> rowsOf(const QStringList& assets)
    {
        std::vector<ApplyRow> rows;
        for (const QString& a : assets) {
            ApplyRow r;
            r.assetId = a;
            r.barcode = QStringLiteral("BC-") + a;
            r.cost = QStringLiteral("12.5");
            r.oldDepartId = QStringLiteral("D1");
            r.oldSiteId = QStringLiteral("S1");
            r.oldKeeperId = QStringLiteral("K1");
            r.oldActiveUserId = QStringLiteral("K2");
            rows.push_back(r);
        }
        return rows;
    }
    // Uses EXPECT since a function that returns a value can't use ASSERT; after a failed save the
    // test goes on with whatever id came back.
    QString file(ApplyKind kind, const QStringList& assets = {QStringLiteral("A1"), QStringLiteral("A2"),
                                                               QStringLiteral("A3")})
    {
        const ApplySaveResult saved = SaveApplication(db(), kind, header(kind), rowsOf(assets));
        EXPECT_TRUE(saved.ok) << saved.error.toStdString();
        return saved.id;
    }
    // The audit is the real one and not a state written into the table, so it also depends on the
    // rights of the current user.
    QString fileAudited(ApplyKind kind, const QStringList& assets = {QStringLiteral("A1"), QStringLiteral("A2"),
                                                                      QStringLiteral("A3")})
    {
        const QString id = file(kind, assets);
        QString error;
        EXPECT_TRUE(AuditApplication(db(), kind, id, &error)) << error.toStdString();
        return id;
    }
    QString state(ApplyKind kind, const QString& id) { return ReadApplyState(db(), kind, id); }
    // Counts the whole table, whoever wrote the rows. Tests therefore take the number before a
    // step and compare it with the one after.
    qint64 bills(ApplyKind kind) { return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(billTableOf(kind)))); }
    // Table and column names can't be bound as parameters, so they are put into the text from the
    // kind's own table description; the id is bound.
    qint64 rowsStored(ApplyKind kind, const QString& id)
    {
        const ApplyTables& t = ApplyTablesOf(kind);
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                     {id});
    }
    // Makes a group, a user in it and at most one rights row, then changes the current user for
    // the whole process. The ids are fixed, so a test that signs in more than once deletes the
    // rows first and sets the user back itself.
    void signInWithRights(const QString& rights, ApplyKind kind)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO usr_gp (usr_gp_id, Usr_Gp_Name, auth_flg, ReDepart, ReStyle) "
                                             "VALUES ('clerks', 'clerks', '1', '', '')")));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES ('clerk', 'clerks', '职员')")));
        // Empty rights leave out the row altogether, which is a different case from a row of
        // zeros. The select finds the number of the right by the kind's key.
        if (!rights.isEmpty())
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO UsrGp_Auth (Usr_Gp_Id, Auth_Flg_Id, OperateAuth_flg) "
                                                 "SELECT 'clerks', auth_flg_id, ? FROM auth_flg_dscp WHERE dscpmnu = ?"),
                                  {rights, QLatin1String(ApplyTablesOf(kind).rightsKey)}));
        CurrentUserId = QStringLiteral("clerk");
        CurrentUserName = QStringLiteral("职员");
    }
};

TEST_P(ApplicationsTest, GateLetsOnlyTheAllowedStepsWrite)
{
    struct Case {
        const char* state; // "" for an application deleted meanwhile
        ApplyStep step;
        const char* message;
    };
    // Four steps in four states make sixteen cases. An empty message means the step is allowed:
    // changing, deleting and auditing from "0", executing from "1".
    const Case cases[] = {
        {"0", ApplyStep::Update, ""},           {"1", ApplyStep::Update, "审核后不可修改！"},
        {"2", ApplyStep::Update, "审核后不可修改！"}, {"", ApplyStep::Update, "找到不到要修改的这条记录！请查看该条记录是否被删除！"},
        {"0", ApplyStep::Delete, ""},           {"1", ApplyStep::Delete, "审核后不可删除！"},
        {"2", ApplyStep::Delete, "审核后不可删除！"}, {"", ApplyStep::Delete, "审核后不可删除！"},
        {"0", ApplyStep::Check, ""},            {"1", ApplyStep::Check, "该申请单已被审核！"},
        {"2", ApplyStep::Check, "该申请单已被审核！"}, {"", ApplyStep::Check, "该申请单已被审核！"},
        {"0", ApplyStep::Execute, "请先审核！"},  {"1", ApplyStep::Execute, ""},
        {"2", ApplyStep::Execute, "该申请单已被生效！"}, {"", ApplyStep::Execute, "申请单没找到！"},
    };
    for (const Case& c : cases) {
        const QString st = QString::fromUtf8(c.state);
        SCOPED_TRACE(st.toStdString() + " step " + std::to_string(int(c.step)));
        const ApplyKind kind = ApplyKind::Quit;
        // Each case files an application of its own, as a step that succeeds changes or removes
        // the one it was tried on.
        const QString id = file(kind, {QStringLiteral("A1")});
        // Removes the header and leaves its row behind, which the delete case below relies on. The
        // other states are written straight into the table, so "2" is reached here without any
        // bill.
        if (st.isEmpty())
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetQuitApply WHERE fID = ?"), {id}));
        else
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetQuitApply SET fState = ? WHERE fID = ?"), {st, id}));
        const qint64 billsBefore = bills(kind);
        QString error;
        bool ok = false;
        switch (c.step) {
        case ApplyStep::Update: {
            ApplyHeader h = header(kind);
            h.id = id;
            h.memo = QStringLiteral("改过");
            // The save offers A2 under the id of an application filed for A1, so it would change
            // both the header and the rows if the gate let it through.
            const ApplySaveResult r = SaveApplication(db(), kind, h, rowsOf({QStringLiteral("A2")}));
            ok = r.ok;
            error = r.error;
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitApply WHERE fMemo = '改过'")), ok ? 1 : 0);
            // Clears the memo for the next case, because the count above goes over the whole
            // table. Where the header is gone the statement matches no row and still succeeds.
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetQuitApply SET fMemo = '' WHERE fID = ?"), {id}));
            break;
        }
        case ApplyStep::Delete:
            ok = DeleteApplication(db(), kind, id, &error);
            // A refused delete must leave the one row in place. That also holds for the vanished
            // header, whose row was not removed with it.
            EXPECT_EQ(rowsStored(kind, id), ok ? 0 : 1);
            break;
        case ApplyStep::Check:
            ok = AuditApplication(db(), kind, id, &error);
            break;
        case ApplyStep::Execute: {
            const ApplyExecuteResult r = ExecuteApplication(db(), kind, id);
            ok = r.ok;
            error = r.error;
            // Among the cases, execution succeeds from state "1" alone, and it is the first to
            // scrap A1, so its bill has a line. Refused executions must not add a bill.
            EXPECT_EQ(bills(kind), billsBefore + (ok ? 1 : 0));
            break;
        }
        }
        // The list's gate reads "" as not submitted; the save itself names the vanished record.
        EXPECT_EQ(ApplyGateMessage(c.step, st), c.step == ApplyStep::Update && st.isEmpty()
                                                    ? QStringLiteral("审核后不可修改！")
                                                    : QString::fromUtf8(c.message));
        // The message decides the expected result: its first character is the end of the string
        // exactly when the step is allowed.
        EXPECT_EQ(ok, *c.message == 0);
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        // A successful audit gives "1" and a successful execution "2"; a change or a refusal
        // leaves the state as it was. A vanished application reads as "" before and after. After a
        // successful delete there is nothing to compare.
        const QString after = state(kind, id);
        if (ok && c.step == ApplyStep::Check)
            EXPECT_EQ(after, QStringLiteral("1"));
        else if (ok && c.step == ApplyStep::Execute)
            EXPECT_EQ(after, QStringLiteral("2"));
        else if (!(ok && c.step == ApplyStep::Delete))
            EXPECT_EQ(after, st);
    }
}

TEST_P(ApplicationsTest, EachKindExecutesOnceIntoOneBillAlsoFromTwoWorkstations)
{
    // The second workstation takes its turn after the first here; two at the same moment are the
    // matter of the next test.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    for (ApplyKind kind : AllApplyKinds) {
        SCOPED_TRACE(int(kind));
        // Any of the three assets may be left from the kind before; fresh ones for each kind.
        const QString n = QString::number(int(kind));
        QStringList assets;
        for (int i = 0; i < 2; ++i) {
            assets << QStringLiteral("K%1-%2").arg(n).arg(i);
            addAsset(assets.back(), QStringLiteral("BK%1-%2").arg(n).arg(i));
        }
        const QString id = fileAudited(kind, assets);
        const qint64 before = bills(kind);

        // A fault after the bill was written: nothing stays, the application is still audited.
        ApplyExecuteOptions faulty;
        faulty.beforeMark = [] { return false; };
        EXPECT_FALSE(ExecuteApplication(db(), kind, id, faulty).ok);
        EXPECT_EQ(bills(kind), before);
        EXPECT_EQ(state(kind, id), QStringLiteral("1"));
        // The asset was changed in the same transaction as the bill, so it must be back in use as
        // well.
        EXPECT_EQ(asset(assets[0])[QStringLiteral("fUseStatus")], QStringLiteral("1"));

        // Executed elsewhere between the gate and the mark: the guarded update rolls it all back.
        ApplyExecuteOptions raced;
        // The hook writes through the execution's own connection, so its update is part of the
        // running transaction. The final mark then finds the application no longer at "1".
        raced.beforeMark = [&] {
            return db().exec(QStringLiteral("UPDATE %1 SET fState = '2' WHERE fID = ?")
                                 .arg(QLatin1String(ApplyTablesOf(kind).header)),
                             {id});
        };
        const ApplyExecuteResult lost = ExecuteApplication(db(), kind, id, raced);
        EXPECT_FALSE(lost.ok);
        EXPECT_EQ(lost.error, QStringLiteral("该申请单已被生效！"));
        EXPECT_EQ(bills(kind), before);
        // The rollback also takes back the "2" the hook wrote, which is why the application reads
        // as audited again and can be executed below.
        EXPECT_EQ(state(kind, id), QStringLiteral("1"));

        const ApplyExecuteResult first = ExecuteApplication(db(), kind, id);
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        // Asked over the other connection, so the refusal rests on what the first execution
        // committed and not on anything held by the first connection.
        const ApplyExecuteResult second = ExecuteApplication(*other, kind, id);
        EXPECT_FALSE(second.ok);
        EXPECT_EQ(second.error, QStringLiteral("该申请单已被生效！"));
        // Repair writes one tRepair row for each asset, two here, while the other kinds write one
        // bill with two lines.
        EXPECT_EQ(bills(kind), before + (kind == ApplyKind::Repair ? 2 : 1));
        EXPECT_EQ(state(kind, id), QStringLiteral("2"));
        const ApplyTables& t = ApplyTablesOf(kind);
        const Recordset head = db().query(
            QStringLiteral("SELECT fTransactorId, fBillId FROM %1 WHERE fID = ?").arg(QLatin1String(t.header)), {id});
        EXPECT_EQ(head.trimmed(QStringLiteral("fTransactorId")), QStringLiteral("admin"));
        // With one repair per asset there is no single bill to name, so the header's field stays
        // empty and each row of the application names its own repair instead.
        EXPECT_EQ(head.trimmed(QStringLiteral("fBillId")), kind == ApplyKind::Repair ? QString() : first.billId);
        switch (kind) {
        case ApplyKind::Quit:
            // The bill's memo holds the application's id, which leads back from the bill to what
            // it was made of; the memo typed in the header does not appear there.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fID = ? AND fMemo = ? AND fIsOver = 1 "
                                           "AND fQuitId = 'Q1' AND fAuditorId = 'admin'"),
                            {first.billId, id}),
                      1);
            // The amount is the 12.5 that rowsOf() gave each row, so the cost is shown to pass
            // from the application to the bill.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ? AND fIsExit = 1 AND fCost = 12.5"),
                            {first.billId}),
                      2);
            EXPECT_EQ(asset(assets[1])[QStringLiteral("fUseStatus")], QStringLiteral("3"));
            break;
        case ApplyKind::Lend:
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ? AND fPerson = '王五' "
                                           "AND fReturnFlag = 0"),
                            {first.billId}),
                      2);
            // Being lent is kept in fStatusFlag, while scrapping and repair are kept in
            // fUseStatus: a "2" means lent in the one and under repair in the other.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2' AND fAssetId = ?"),
                            {assets[1]}),
                      1);
            break;
        case ApplyKind::Move:
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fFID = ?"), {first.billId}), 2);
            EXPECT_EQ(asset(assets[1])[QStringLiteral("fDepartId")], QStringLiteral("D2"));
            EXPECT_EQ(asset(assets[1])[QStringLiteral("fStoreSiteId")], QStringLiteral("S2"));
            break;
        case ApplyKind::Repair:
            // The join goes through the bill number stored with each row, so a repair without a
            // row pointing to it would not be counted. Here the header's memo does reach the bill,
            // as its remark.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetRepairApplyDet d JOIN tRepair r ON r.fID = d.fBillId "
                                           "WHERE d.fFID = ? AND r.fShop = '维修站' AND r.fResult = '0' AND r.fRemark = '申请'"),
                            {id}),
                      2);
            EXPECT_EQ(asset(assets[1])[QStringLiteral("fUseStatus")], QStringLiteral("2"));
            break;
        }
    }
}

TEST_P(ApplicationsTest, TwoWorkstationsExecutingAtOnceMakeOneBill)
{
    // Each workstation has its own connection on its own thread; both start together.
    for (ApplyKind kind : AllApplyKinds) {
        SCOPED_TRACE(int(kind));
        const QString n = QString::number(int(kind));
        // One asset per application, so that repair too makes one bill and the same count holds
        // for all kinds.
        const QString assetId = QStringLiteral("T") + n;
        addAsset(assetId, QStringLiteral("BT") + n);
        const QString id = fileAudited(kind, {assetId});
        const qint64 before = bills(kind);
        std::atomic<int> ready{0};
        // Each thread writes its own element and the test reads them after both joins, so no lock
        // is needed.
        ApplyExecuteResult results[2];
        auto workstation = [&](int i) {
            QString error;
            ConnectionPtr conn = Connection::open(settings(), &error);
            if (!conn) {
                results[i].error = error;
                return;
            }
            // Counted after the connection is open, so the time it takes to connect does not pull
            // the two executions apart.
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            results[i] = ExecuteApplication(*conn, kind, id);
            conn->close();
        };
        std::thread a(workstation, 0), b(workstation, 1);
        a.join();
        b.join();
        // One must succeed and one must fail; two successes would mean a doubled bill, two
        // failures an application nobody could execute.
        EXPECT_NE(results[0].ok, results[1].ok) << results[0].error.toStdString() << " / " << results[1].error.toStdString();
        const ApplyExecuteResult& lost = results[0].ok ? results[1] : results[0];
        // The loser must be told that the application was already executed, not be shown an error
        // of the database such as a lock that could not be had.
        EXPECT_EQ(lost.error, QStringLiteral("该申请单已被生效！"));
        EXPECT_EQ(bills(kind), before + 1);
        EXPECT_EQ(state(kind, id), QStringLiteral("2"));
    }
}

TEST_P(ApplicationsTest, AssetsThatCanNoLongerTakeTheActionArePassedOverAndListed)
{
    // Scrapping: A2 scrapped meanwhile keeps its own mode and date.
    const QString quit = fileAudited(ApplyKind::Quit);
    // Written after the audit and with its own mode and date, so an execution that touched A2 all
    // the same would show in either. The dialect gives the date the form its engine stores.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fQuitId = 'OLD', fOverState = 2, "
                                         "fQuitDate = ? WHERE fAssetId = 'A2'"),
                          {db().dialect().dateTimeParam(QDateTime(QDate(2025, 1, 2), QTime(8, 0)))}));
    const ApplyExecuteResult q = ExecuteApplication(db(), ApplyKind::Quit, quit);
    ASSERT_TRUE(q.ok) << q.error.toStdString();
    EXPECT_EQ(q.skipped, QStringList{QStringLiteral("BC-A2")});
    // Three rows were filed and A2 passed over, which leaves lines for A1 and A3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ?"), {q.billId}), 2);
    EXPECT_EQ(asset(QStringLiteral("A2"))[QStringLiteral("fQuitId")], QStringLiteral("OLD"));
    // Compares the date alone, so the way an engine writes out the time does not matter.
    EXPECT_TRUE(asset(QStringLiteral("A2"))[QStringLiteral("fQuitDate")].startsWith(QStringLiteral("2025-01-02")));
    EXPECT_EQ(asset(QStringLiteral("A3"))[QStringLiteral("fUseStatus")], QStringLiteral("3"));
    EXPECT_EQ(state(ApplyKind::Quit, quit), QStringLiteral("2"));
    // Every asset scrapped already: no bill without lines, the application still executed.
    const QString quitNone = fileAudited(ApplyKind::Quit, {QStringLiteral("A2"), QStringLiteral("A3")});
    const qint64 quitBills = bills(ApplyKind::Quit);
    const ApplyExecuteResult qn = ExecuteApplication(db(), ApplyKind::Quit, quitNone);
    ASSERT_TRUE(qn.ok) << qn.error.toStdString();
    EXPECT_EQ(qn.skipped, (QStringList{QStringLiteral("BC-A2"), QStringLiteral("BC-A3")}));
    EXPECT_TRUE(qn.billId.isEmpty());
    EXPECT_EQ(bills(ApplyKind::Quit), quitBills);
    EXPECT_EQ(state(ApplyKind::Quit, quitNone), QStringLiteral("2"));

    // Transfer: M1 scrapped since the audit stays where it was; the rest moves.
    for (const char* id : {"M1", "M2"})
        addAsset(QLatin1String(id), QStringLiteral("BC-") + QLatin1String(id));
    const QString move = fileAudited(ApplyKind::Move, {QStringLiteral("M1"), QStringLiteral("M2")});
    // M1 stands in two audited applications at once, both made before it is scrapped: one has
    // another asset to move, the other has none.
    const QString moveNone = fileAudited(ApplyKind::Move, {QStringLiteral("M1")});
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'M1'")));
    const ApplyExecuteResult m = ExecuteApplication(db(), ApplyKind::Move, move);
    ASSERT_TRUE(m.ok) << m.error.toStdString();
    EXPECT_EQ(m.skipped, QStringList{QStringLiteral("BC-M1")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fFID = ? AND fAssetId = 'M2'"), {m.billId}), 1);
    // Together with the line before, this shows that the bill holds M2 and nothing else.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fFID = ?"), {m.billId}), 1);
    EXPECT_EQ(asset(QStringLiteral("M1"))[QStringLiteral("fDepartId")], QStringLiteral("D1"));
    EXPECT_EQ(asset(QStringLiteral("M2"))[QStringLiteral("fDepartId")], QStringLiteral("D2"));
    EXPECT_EQ(state(ApplyKind::Move, move), QStringLiteral("2"));
    // Every asset scrapped: no bill, the application still executed.
    const qint64 moveBills = bills(ApplyKind::Move);
    const ApplyExecuteResult mn = ExecuteApplication(db(), ApplyKind::Move, moveNone);
    ASSERT_TRUE(mn.ok) << mn.error.toStdString();
    EXPECT_EQ(mn.skipped, QStringList{QStringLiteral("BC-M1")});
    EXPECT_TRUE(mn.billId.isEmpty());
    EXPECT_EQ(bills(ApplyKind::Move), moveBills);
    EXPECT_EQ(state(ApplyKind::Move, moveNone), QStringLiteral("2"));

    // Lending and repair on fresh assets: one lent meanwhile, one scrapped.
    for (const char* id : {"L1", "L2", "L3", "R1", "R2"})
        addAsset(QLatin1String(id), QStringLiteral("BC-") + QLatin1String(id));
    const QString lend = fileAudited(ApplyKind::Lend, {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")});
    // L2 is lent by really executing a second application, so it is in the state a lending leaves
    // behind; L3 is scrapped by a plain update.
    const QString other = fileAudited(ApplyKind::Lend, {QStringLiteral("L2")});
    ASSERT_TRUE(ExecuteApplication(db(), ApplyKind::Lend, other).ok);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'L3'")));
    const ApplyExecuteResult l = ExecuteApplication(db(), ApplyKind::Lend, lend);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.skipped, (QStringList{QStringLiteral("BC-L2"), QStringLiteral("BC-L3")}));
    // Of L1, L2 and L3 only L1 is still free, so the bill has one line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ?"), {l.billId}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = 'L3'")), 0);
    // Every asset lent: no bill, the application still executed.
    const QString none = fileAudited(ApplyKind::Lend, {QStringLiteral("L2")});
    const qint64 lendBills = bills(ApplyKind::Lend);
    const ApplyExecuteResult empty = ExecuteApplication(db(), ApplyKind::Lend, none);
    ASSERT_TRUE(empty.ok) << empty.error.toStdString();
    EXPECT_TRUE(empty.billId.isEmpty());
    EXPECT_EQ(bills(ApplyKind::Lend), lendBills);
    EXPECT_EQ(state(ApplyKind::Lend, none), QStringLiteral("2"));

    const QString repair = fileAudited(ApplyKind::Repair, {QStringLiteral("R1"), QStringLiteral("R2")});
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'R1'")));
    const ApplyExecuteResult r = ExecuteApplication(db(), ApplyKind::Repair, repair);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral("BC-R1")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fAssetId = 'R1'")), 0);
    // The scrapped asset must keep its "3"; a repair that went ahead would have set it to "2", as
    // it does for R2 below.
    EXPECT_EQ(asset(QStringLiteral("R1"))[QStringLiteral("fUseStatus")], QStringLiteral("3"));
    EXPECT_EQ(asset(QStringLiteral("R2"))[QStringLiteral("fUseStatus")], QStringLiteral("2"));

    // Repair without rows: nothing written, still audited.
    const QString bare = fileAudited(ApplyKind::Repair, {});
    const ApplyExecuteResult b = ExecuteApplication(db(), ApplyKind::Repair, bare);
    EXPECT_TRUE(b.ok);
    EXPECT_FALSE(b.executed);
    EXPECT_EQ(state(ApplyKind::Repair, bare), QStringLiteral("1"));
}

TEST_P(ApplicationsTest, AnAssetScrappedWhileAnExecutionRunsRefusesItWhole)
{
    // The scrapping lands after the execution has read its rows and before it
    // claims A1 (while it claims A2): the claim itself finds it scrapped.
    struct Case {
        ApplyKind kind;
        // A query that counts the lines or repairs of the kind, since a bill that was begun would
        // show there.
        const char* bills;
        const char* expected;
    };
    const Case cases[] = {
        {ApplyKind::Lend, "SELECT COUNT(*) FROM tLendReport", "条码为“BC-A1”的资产已被报废，本次保存已撤销！"},
        {ApplyKind::Move, "SELECT COUNT(*) FROM tMoveList", "条码为“BC-A1”的资产已报废，未转移任何资产！"},
        {ApplyKind::Repair, "SELECT COUNT(*) FROM tRepair", "资产“BC-A1”已报废（或已不存在），不能维修！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Puts every asset back in use and in hand, so each kind starts from the same stock.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1', fStatusFlag = '1'")));
        // A2 has to come first: claiming it is the write that sets off the scrapping of A1, which
        // is claimed next. In the other order A1 would be claimed before it is scrapped.
        const QString id = fileAudited(c.kind, {QStringLiteral("A2"), QStringLiteral("A1")});
        const qint64 before = count(QLatin1String(c.bills));
        // The whole row is kept, not just its status, so anything the undone claim left behind on
        // A2 shows in the comparison.
        const QMap<QString, QString> a2 = asset(QStringLiteral("A2"));
        scrapMidwayOnWriteTo(QStringLiteral("tAssetsStock"), QStringLiteral("A1"));
        const ApplyExecuteResult r = ExecuteApplication(db(), c.kind, id);
        // Removed before the next round, whose first statement writes to this same table and would
        // set the scrapping off again.
        dropScrapMidway(QStringLiteral("tAssetsStock"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromUtf8(c.expected));
        // The claim of A2 had succeeded by then, so an unchanged count shows that the refusal
        // covers the whole application and not the one asset.
        EXPECT_EQ(count(QLatin1String(c.bills)), before);
        EXPECT_EQ(asset(QStringLiteral("A2")), a2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 0);
        // Still audited and not executed, so it can be executed again later, when A1 would be
        // passed over like any asset scrapped beforehand.
        EXPECT_EQ(state(c.kind, id), QStringLiteral("1"));
    }
}

TEST_P(ApplicationsTest, TransferRecordsWhereTheAssetIsAtExecution)
{
    const QString id = fileAudited(ApplyKind::Move, {QStringLiteral("A1")});
    // Moves the asset after the audit, away from the D1, S1 and K1 its row was filed with. A
    // transfer that copied the old place from the application would record those and hide the move
    // in between.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fDepartId = 'D3', fStoreSiteId = 'S2', fKeeperId = 'K2' "
                                         "WHERE fAssetId = 'A1'")));
    const ApplyExecuteResult r = ExecuteApplication(db(), ApplyKind::Move, id);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const Recordset row = db().query(
        QStringLiteral("SELECT fOldDepartId, fOldSiteId, fOldKeeperId, fDepartId, fKeeperId FROM tMoveList WHERE fFID = ?"),
        {r.billId});
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.trimmed(QStringLiteral("fOldDepartId")), QStringLiteral("D3"));
    EXPECT_EQ(row.trimmed(QStringLiteral("fOldSiteId")), QStringLiteral("S2"));
    EXPECT_EQ(row.trimmed(QStringLiteral("fOldKeeperId")), QStringLiteral("K2"));
    // The destination does come from the application's header, unlike the old place.
    EXPECT_EQ(row.trimmed(QStringLiteral("fDepartId")), QStringLiteral("D2"));
    EXPECT_EQ(asset(QStringLiteral("A1"))[QStringLiteral("fKeeperId")], QStringLiteral("K2"));
}

TEST_P(ApplicationsTest, AuditAndExecutionNeedTheirRightsWhenTheyRun)
{
    struct Case {
        const char* rights; // "" for no rights row
        bool audit, execute;
    };
    // Read against the expected results, the seventh digit allows the audit and the eighth the
    // execution: "11111110" can audit and not execute, "11111100" neither, and no row at all
    // counts as no right.
    const Case cases[] = {{"", false, false}, {"11111100", false, false}, {"11111110", true, false}, {"11111111", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        // The round before left the clerk signed in, so the administrator is set again to file the
        // application.
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = QStringLiteral("系统管理员");
        const QString id = file(ApplyKind::Repair, {QStringLiteral("A1")});
        // Clears the rights, the user and the group of the round before, so the one row added next
        // is the only right in force.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM UsrGp_Auth")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM userid WHERE userid = 'clerk'")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM usr_gp WHERE usr_gp_id = 'clerks'")));
        signInWithRights(QString::fromLatin1(c.rights), ApplyKind::Repair);
        QString error;
        EXPECT_EQ(AuditApplication(db(), ApplyKind::Repair, id, &error), c.audit);
        // A refused audit must leave the state at "0" and not just return false.
        EXPECT_EQ(state(ApplyKind::Repair, id), c.audit ? QStringLiteral("1") : QStringLiteral("0"));
        // Set by hand, as the audit may have been refused. Without it, execution would be turned
        // away for the missing audit and the test would say nothing about its own right.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetRepairApply SET fState = '1' WHERE fID = ?"), {id}));
        const ApplyExecuteResult r = ExecuteApplication(db(), ApplyKind::Repair, id);
        EXPECT_EQ(r.ok, c.execute) << r.error.toStdString();
        EXPECT_EQ(state(ApplyKind::Repair, id), c.execute ? QStringLiteral("2") : QStringLiteral("1"));
        // The round that may execute leaves A1 under repair; this puts it back in use.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1'")));
    }
}

TEST_P(ApplicationsTest, AResidualValueOfSeventeenDigitsReachesTheScrappingBillToTheCent)
{
    // On the server an amount its column holds but no double does; on the file
    // database, whose column is a double, the largest of sixteen digits.
    const QString big = isSqlite() ? QStringLiteral("12345678901234.56") : QStringLiteral("900719925474099.37");
    // On the server the amount is cast to text in the query, so the test itself does not pass it
    // through a double on the way back. On the file database the double is read and written out by
    // Money.
    const auto stored = [&](const QString& table, const QString& link, const QString& id) {
        const QString column = isSqlite() ? QStringLiteral("fCost") : QStringLiteral("CAST(fCost AS TEXT)");
        const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, link), {id});
        return isSqlite() ? Money::fromValue(v).toString() : v.toString();
    };
    std::vector<ApplyRow> rows = rowsOf({QStringLiteral("A1")});
    rows[0].cost = big;
    const ApplySaveResult saved = SaveApplication(db(), ApplyKind::Quit, header(ApplyKind::Quit), rows);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    const ApplyTables& t = ApplyTablesOf(ApplyKind::Quit);
    // The amount is compared at each stop, first in the application's row and then in the bill's,
    // so a failure tells which of the two writes lost digits.
    EXPECT_EQ(stored(QLatin1String(t.rows), QLatin1String(t.rowLink), saved.id), big);
    QString error;
    ASSERT_TRUE(AuditApplication(db(), ApplyKind::Quit, saved.id, &error)) << error.toStdString();
    const ApplyExecuteResult done = ExecuteApplication(db(), ApplyKind::Quit, saved.id);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("tAssetQuitDet"), QStringLiteral("fFID"), done.billId), big);

    // The scrapping bill's own save of the row writes it as typed too.
    const ApplyHeader a = header(ApplyKind::Quit);
    ScrapBillHeader h;
    // Copies the four fields in one assignment, matched by position: both lists must name them in
    // the same order. All are strings, so a swapped pair would still compile.
    std::tie(h.quitId, h.date, h.userId, h.userName) = std::tie(a.quitId, a.date, a.userId, a.userName);
    ScrapBillRow r;
    // A2 is used because the execution above has already scrapped A1.
    std::tie(r.assetId, r.barcode, r.cost) = std::tuple(QStringLiteral("A2"), QStringLiteral("BC-A2"), big);
    const ScrapSaveResult bill = SaveScrapBill(db(), h, {r});
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("tAssetQuitDet"), QStringLiteral("fFID"), bill.billId), big);
}

TEST_P(ApplicationsTest, SavesFileOnceAndRefuseWhatCannotBeStored)
{
    for (ApplyKind kind : AllApplyKinds) {
        SCOPED_TRACE(int(kind));
        const ApplyTables& t = ApplyTablesOf(kind);
        const QString headers = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.header));
        const qint64 before = count(headers);
        std::vector<ApplyRow> rows = rowsOf({QStringLiteral("A1"), QStringLiteral("A2")});
        ApplySaveResult saved = SaveApplication(db(), kind, header(kind), rows);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        // The second save changes the same header and rows; a removed row is deleted.
        ApplyHeader h = header(kind);
        // The id makes the save change the stored application instead of filing a new one; the
        // count of headers below shows it.
        h.id = saved.id;
        // The keys come back in the order of the rows, so key and row share an index. With its key
        // a row is changed in place; without it, it would be a new row again.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].key = saved.keys[i];
        // A removed row is still passed to the save, which needs its key to know what to delete.
        // Two rows less this one leave the single row expected below.
        rows[1].removed = true;
        saved = SaveApplication(db(), kind, h, rows);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        EXPECT_EQ(count(headers), before + 1);
        EXPECT_EQ(rowsStored(kind, saved.id), 1);
        EXPECT_EQ(state(kind, saved.id), QStringLiteral("0"));

        // Audited on another workstation, then saved here: refused, unchanged.
        QString error;
        // The temporary connection lives until the end of the whole statement, so it is open for
        // as long as the audit runs.
        ASSERT_TRUE(AuditApplication(*openAnother(), kind, saved.id, &error)) << error.toStdString();
        h.memo = QStringLiteral("晚了");
        const ApplySaveResult late = SaveApplication(db(), kind, h, {rows[0]});
        EXPECT_FALSE(late.ok);
        EXPECT_EQ(late.error, QStringLiteral("审核后不可修改！"));
        // The memo is searched in the whole table, so it would be found even if the late save had
        // made a new application.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fMemo = '晚了'").arg(QLatin1String(t.header))), 0);

        // A row fails: nothing of a new application stays.
        const qint64 numbered = count(headers);
        ApplySaveOptions fault;
        // The hook answers true for the row that is to fail, here the first. The unchanged count
        // of headers shows that the header was undone along with it.
        fault.faultHook = [](size_t row) { return row == 0; };
        EXPECT_FALSE(SaveApplication(db(), kind, header(kind), rowsOf({QStringLiteral("A1"), QStringLiteral("A2")}), fault).ok);
        EXPECT_EQ(count(headers), numbered);

        // Dates that are none are refused.
        ApplyHeader wrong = header(kind);
        wrong.date = QStringLiteral("2024-13-40");
        const ApplySaveResult refused = SaveApplication(db(), kind, wrong, rowsOf({QStringLiteral("A1")}));
        EXPECT_FALSE(refused.ok);
        // The message must repeat the date as it was typed, month 13 and day 40, so the user can
        // see which field is meant.
        EXPECT_TRUE(refused.error.contains(QStringLiteral("2024-13-40")));
        EXPECT_EQ(count(headers), numbered);
    }
    ApplyHeader noMode = header(ApplyKind::Quit);
    noMode.quitId.clear();
    // Asked of scrapping alone, the one kind header() gives a mode. The list of rows is empty, and
    // the missing mode is what gets reported.
    EXPECT_EQ(SaveApplication(db(), ApplyKind::Quit, noMode, {}).error, QStringLiteral("请选择一种报废方式"));
    std::vector<ApplyRow> badCost = rowsOf({QStringLiteral("A1")});
    // Text that is no number must refuse the save; stored as nothing or as zero, it would change
    // an amount without anyone noticing.
    badCost[0].cost = QStringLiteral("十元");
    EXPECT_FALSE(SaveApplication(db(), ApplyKind::Quit, header(ApplyKind::Quit), badCost).ok);
}

} // namespace

TEMVORA_INSTANTIATE_DB_TEST(ApplicationsTest);

} // namespace temvora::test
