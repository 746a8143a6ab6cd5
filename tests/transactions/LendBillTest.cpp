// Lending and return bills on both engines: an asset is never out on two bills
// (also across workstations), a scrapped one is never lent (also when the
// scrapping and the lending are saved together from two processes, and by a bill
// filled before the scrapping), returns close every lending bill they end, changes
// and deletes of either bill never free or re-lend an asset that another bill
// holds, failures write nothing, and the two lists' conditions (overdue,
// representative row, whole days).
#include "BillsSupport.h"
#include "ClaimRace.h"
#include "HelperProcess.h"

#include "transactions/lending/LendBill.h"
#include "transactions/lending/ReturnBill.h"

#include <QCoreApplication>
#include <QProcess>

using namespace temvora;

namespace {

const QDate Today(2026, 12, 10);

class LendBillTest : public test::BillsDbTest {
protected:
    static LendBillHeader lendHeader(const QString& id = QString(), const QDate& plan = Today.addDays(7))
    {
        LendBillHeader h;
        h.lendId = id;
        h.person = QStringLiteral("张三");
        h.departmentName = QStringLiteral("信息部");
        h.lendDate = Today.addDays(-1);
        h.planDate = plan;
        h.auditorId = QStringLiteral("admin");
        h.userName = QStringLiteral("系统管理员");
        return h;
    }
    static LendBillRow lendRow(const QString& asset, const QString& key = QString(), const QString& day = QStringLiteral("2026-12-09"))
    {
        return LendBillRow{key, asset, QStringLiteral("B") + asset, day, QString()};
    }
    // A new bill lending these assets; "" (and a test failure) when refused.
    QString lend(Connection& conn, const QStringList& assets, const QDate& plan = Today.addDays(7))
    {
        std::vector<LendBillRow> rows;
        for (const QString& a : assets)
            rows.push_back(lendRow(a));
        LendSaveOptions o;
        o.today = Today;
        const LendSaveResult r = SaveLendBill(conn, lendHeader(QString(), plan), rows, o);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.lendId;
    }
    ReturnSaveResult giveBack(const QStringList& assets, const QString& id = QString(), const QString& day = QStringLiteral("2026-12-10"))
    {
        ReturnBillHeader h{id, QStringLiteral("李四"), Today, QStringLiteral("admin"), QStringLiteral("系统管理员")};
        std::vector<ReturnBillRow> rows;
        for (const QString& a : assets)
            rows.push_back({a, QStringLiteral("B") + a, day});
        ReturnSaveOptions o;
        o.today = Today;
        return SaveReturnBill(db(), h, rows, o);
    }
    QString flag(const QString& asset)
    {
        return db().scalar(QStringLiteral("SELECT fStatusFlag FROM tAssetsStock WHERE fAssetId = ?"), {asset}).toString().trimmed();
    }
    qint64 billClosed(const QString& lendId)
    {
        return db().scalar(QStringLiteral("SELECT fReturnFlag FROM tLendList WHERE fLendID = ?"), {lendId}).toLongLong();
    }
    qint64 openRows(const QString& asset)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = ? AND fReturnFlag = 0"), {asset});
    }
    QString rowKey(const QString& lendId, const QString& asset)
    {
        return db().scalar(QStringLiteral("SELECT fID FROM tLendReport WHERE fLendList = ? AND fAssetId = ?"), {lendId, asset}).toString();
    }
    // Scraps the asset on a bill of its own, as the scrapping editor saves it.
    void scrap(Connection& conn, const QString& asset)
    {
        const ScrapSaveResult r = test::ScrapOneAsset(conn, asset, QStringLiteral("B") + asset);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    // Everything a lending save writes, as one text: bills, rows, counters, asset states.
    QString lendingState()
    {
        QStringList out;
        for (const char* sql : {"SELECT fLendID, fAssetId, fPerson, fReturnFlag FROM tLendList ORDER BY fLendID",
                                "SELECT fID, fLendList, fAssetId, fPerson, fReturnFlag FROM tLendReport ORDER BY fID",
                                "SELECT SN_TableName, Sn_Year, SN_Index FROM T_SysNo ORDER BY SN_TableName",
                                "SELECT fAssetId, fStatusFlag, fUseStatus FROM tAssetsStock ORDER BY fAssetId"}) {
            const Recordset rs = db().query(QLatin1String(sql));
            EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
            for (int r = 0; r < rs.recordCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < rs.fieldCount(); ++c)
                    cells << rs.textAt(r, c).trimmed();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }
    QStringList listed(const LendListTerms& terms)
    {
        const BoundStatement s = LendListStatement(terms);
        const Recordset rs = db().query(s.text, s.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.textAt(r, 2) + QLatin1Char('/') + rs.textAt(r, 3);
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(LendBillTest, AnAssetIsOutOnOneBillOnlyAcrossWorkstations)
{
    if (IsSkipped())
        return;
    for (const char* id : {"X", "Y", "Z"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    // Both editors were filled before either saved.
    const QString first = lend(db(), {QStringLiteral("X"), QStringLiteral("Y")});
    LendSaveOptions o;
    o.today = Today;
    const LendSaveResult second = SaveLendBill(*other, lendHeader(), {lendRow(QStringLiteral("Z")), lendRow(QStringLiteral("X"))}, o);
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.error.contains(QStringLiteral("BX"))) << second.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = 'X'")), 1);
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("1"));
    // One bill cannot hold an asset twice either.
    EXPECT_FALSE(SaveLendBill(db(), lendHeader(), {lendRow(QStringLiteral("Z")), lendRow(QStringLiteral("Z"))}, o).ok);

    // Returned, it may be lent again; the new bill is open, the old one closed.
    ASSERT_TRUE(giveBack({QStringLiteral("X")}).ok);
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("1"));
    const QString again = lend(*other, {QStringLiteral("X")});
    EXPECT_FALSE(again.isEmpty());
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("2"));
    EXPECT_EQ(billClosed(first), 0); // Y is still out on it
    EXPECT_EQ(openRows(QStringLiteral("X")), 1);
}

TEST_P(LendBillTest, ABillFilledBeforeItsAssetWasScrappedIsRefusedWhole)
{
    if (IsSkipped())
        return;
    for (const char* id : {"X", "Y", "Z"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    const QString stored = lend(db(), {QStringLiteral("Z")});
    // Both bills below were filled while Y was in use; another workstation then scraps it.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    scrap(*other, QStringLiteral("Y"));
    const QString before = lendingState();
    struct Case {
        const char* name;
        bool english;
        QString lendId;
        std::vector<LendBillRow> rows;
        QString expected;
    };
    const Case cases[] = {
        {"a new bill", false, QString(), {lendRow(QStringLiteral("X")), lendRow(QStringLiteral("Y"))},
         QStringLiteral("条码为“BY”的资产已被报废，本次保存已撤销！")},
        {"a row added to a stored bill", true, stored,
         {lendRow(QStringLiteral("Z"), rowKey(stored, QStringLiteral("Z"))), lendRow(QStringLiteral("Y"))},
         QStringLiteral("The asset with barcode \"BY\" is scrapped; nothing was saved!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsEnglish = c.english;
        LendSaveOptions o;
        o.today = Today;
        LendBillHeader h = lendHeader(c.lendId);
        h.person = QStringLiteral("王五");
        const LendSaveResult r = SaveLendBill(db(), h, c.rows, o);
        IsEnglish = false;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.expected);
        EXPECT_EQ(lendingState(), before);
    }

    // An asset scrapped while out still comes back, by a return bill and by the lending bill's own return.
    scrap(*other, QStringLiteral("Z"));
    const ReturnSaveResult back = giveBack({QStringLiteral("Z")});
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(openRows(QStringLiteral("Z")), 0);
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("1"));
    const QString x = lend(db(), {QStringLiteral("X")});
    scrap(*other, QStringLiteral("X"));
    QString error;
    ASSERT_TRUE(ReturnLendBill(db(), x, &error)) << error.toStdString();
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("1"));
    EXPECT_EQ(billClosed(x), 1);
}

TEST_P(LendBillTest, ScrapAndLendStartedTogetherNeverLendAScrappedAsset)
{
    if (IsSkipped())
        return;
    // Each trial: two processes, one scrapping and one lending the same asset, let go at once.
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/temvora-claimrace");
    const QStringList base = test::DatabaseArguments(settings());
    const auto linesOf = [](QProcess& p) {
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    int lentFirst = 0, scrappedFirst = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const QString id = QStringLiteral("R%1").arg(trial), code = QStringLiteral("B") + id;
        addAsset(id, code);
        const QString flagBefore = flag(id);
        // Most trials let both go together; every third gives one side a head start, so both orders occur.
        const int lendDelay = trial % 3 == 1 ? 200 : 0, scrapDelay = trial % 3 == 2 ? 200 : 0;
        QProcess lending, scrapping;
        lending.start(exe, base + QStringList{QStringLiteral("--lend"), QStringLiteral("--asset"), id, QStringLiteral("--barcode"),
                                              code, QStringLiteral("--delay-ms"), QString::number(lendDelay)});
        scrapping.start(exe, base + QStringList{QStringLiteral("--scrap"), QStringLiteral("--asset"), id, QStringLiteral("--barcode"),
                                                code, QStringLiteral("--delay-ms"), QString::number(scrapDelay)});
        for (QProcess* p : {&lending, &scrapping}) {
            while (!p->canReadLine())
                ASSERT_TRUE(p->waitForReadyRead(60000)) << p->readAllStandardError().toStdString();
            ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess* p : {&lending, &scrapping}) {
            p->write("go\n");
            ASSERT_TRUE(p->waitForBytesWritten(60000));
        }
        for (QProcess* p : {&lending, &scrapping}) {
            ASSERT_TRUE(p->waitForFinished(120000));
            ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        const QStringList lent = linesOf(lending), scrapped = linesOf(scrapping);
        ASSERT_EQ(scrapped.value(0), QStringLiteral("ok")) << scrapped.value(1).toStdString();
        if (lent.value(0) == QLatin1String("ok")) {
            // The lending claimed the asset first: the scrapping took out an asset already lent,
            // as a lost loan is scrapped; it comes back by a return.
            EXPECT_EQ(scrapped.value(1), QStringLiteral("1")) << "lent after the scrapping";
            EXPECT_EQ(openRows(id), 1);
            ++lentFirst;
        } else {
            EXPECT_EQ(lent.value(1), QStringLiteral("条码为“%1”的资产已被报废，本次保存已撤销！").arg(code));
            EXPECT_EQ(scrapped.value(1), QStringLiteral("0"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = ?"), {id}), 0);
            EXPECT_EQ(flag(id), flagBefore);
            ++scrappedFirst;
        }
        EXPECT_EQ(asset(id)[QStringLiteral("fUseStatus")], QStringLiteral("3"));
    }
    EXPECT_GT(scrappedFirst, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList")), lentFirst);
}

TEST_P(LendBillTest, AReturnClosesEveryLendingBillItEnds)
{
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        int bills;        // lending bills of one asset each ...
        bool shared;      // ... or rows of one asset on two bills (written by another subsystem)
    };
    for (const Case& c : {Case{"sixty bills", 60, false}, Case{"one asset on two bills", 2, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tLendReport")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tLendList")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        QStringList assets;
        for (int i = 0; i < c.bills; ++i) {
            const QString bill = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString asset = c.shared ? QStringLiteral("S") : QStringLiteral("A%1").arg(i);
            if (!c.shared || i == 0) {
                addAsset(asset, QStringLiteral("B") + asset);
                assets << asset;
            }
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId) VALUES (?, ?, ?)"), {bill, bill, asset}));
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fLendDate) VALUES (?, ?, ?, ?)"),
                                  {bill, bill, asset, db().dialect().dateParam(Today)}));
        }
        const ReturnSaveResult r = giveBack(assets);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.closedBills.size(), c.bills);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag = 0")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fReturnFlag = 0")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag <> '1'")), 0);
    }
    // A bill with a row still out stays open; an asset not lent cannot be returned.
    addAsset(QStringLiteral("P"), QStringLiteral("BP"));
    addAsset(QStringLiteral("Q"), QStringLiteral("BQ"));
    const QString bill = lend(db(), {QStringLiteral("P"), QStringLiteral("Q")});
    ASSERT_TRUE(giveBack({QStringLiteral("P")}).ok);
    EXPECT_EQ(billClosed(bill), 0);
    const ReturnSaveResult twice = giveBack({QStringLiteral("Q"), QStringLiteral("P")});
    EXPECT_FALSE(twice.ok);
    EXPECT_TRUE(twice.error.contains(QStringLiteral("BP"))) << twice.error.toStdString();
    EXPECT_EQ(openRows(QStringLiteral("Q")), 1);
}

TEST_P(LendBillTest, ChangesAndDeletesNeverFreeAnAssetLentElsewhere)
{
    if (IsSkipped())
        return;
    for (const char* id : {"X", "Y", "Z"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    const QString l1 = lend(db(), {QStringLiteral("X"), QStringLiteral("Y")});
    bool returned = false;
    QString error;
    ASSERT_TRUE(ReturnLendRow(db(), rowKey(l1, QStringLiteral("X")), &returned, &error)) << error.toStdString();
    EXPECT_TRUE(returned);
    EXPECT_EQ(billClosed(l1), 0); // a single return leaves the header open
    const QString l2 = lend(db(), {QStringLiteral("X")});
    ASSERT_FALSE(l2.isEmpty());

    // A change of the first bill: X's returned row stays as it is and X stays lent on
    // the second bill; Y's open row is rewritten with the new borrower; Z joins.
    LendBillHeader h = lendHeader(l1);
    h.person = QStringLiteral("王五");
    LendSaveOptions o;
    o.today = Today;
    const LendSaveResult changed = SaveLendBill(
        db(), h, {lendRow(QStringLiteral("X"), rowKey(l1, QStringLiteral("X"))), lendRow(QStringLiteral("Y"), rowKey(l1, QStringLiteral("Y"))),
                  lendRow(QStringLiteral("Z"))}, o);
    ASSERT_TRUE(changed.ok) << changed.error.toStdString();
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ? AND fPerson = ?"), {l1, h.person}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ? AND fReturnFlag <> 0"), {l1}), 1);
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("2"));

    // Taking X's returned row and Z's open row off: X stays "2", Z is free.
    ASSERT_TRUE(SaveLendBill(db(), h, {lendRow(QStringLiteral("Y"), rowKey(l1, QStringLiteral("Y")))}, o).ok);
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("2"));
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("1"));

    // Deleting either bill frees only its own open assets.
    EXPECT_EQ(DeleteLendBill(db(), l1, &error), LendDeleteOutcome::Deleted);
    EXPECT_EQ(flag(QStringLiteral("Y")), QStringLiteral("1"));
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("2"));
    EXPECT_EQ(DeleteLendBill(db(), l1, &error), LendDeleteOutcome::Gone);
    ASSERT_TRUE(ReturnLendBill(db(), l2, &error)) << error.toStdString();
    EXPECT_EQ(billClosed(l2), 1);
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("1"));

    // An asset open on two bills (as another subsystem may have written it): deleting one keeps it lent.
    const QString l3 = lend(db(), {QStringLiteral("Z")});
    const QString l4 = lend(db(), {QStringLiteral("Y")});
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fReturnFlag) VALUES ('extra', ?, 'Z', 0)"), {l4}));
    EXPECT_EQ(DeleteLendBill(db(), l3, &error), LendDeleteOutcome::Deleted);
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("2"));
    EXPECT_EQ(DeleteLendBill(db(), l4, &error), LendDeleteOutcome::Deleted);
    EXPECT_EQ(flag(QStringLiteral("Z")), QStringLiteral("1"));
}

TEST_P(LendBillTest, TakingBackAReturnReopensItsLendingOrIsRefused)
{
    if (IsSkipped())
        return;
    for (const char* id : {"X", "Y", "Z"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    const QString l1 = lend(db(), {QStringLiteral("X"), QStringLiteral("Y")});
    const ReturnSaveResult r1 = giveBack({QStringLiteral("X"), QStringLiteral("Y")});
    ASSERT_TRUE(r1.ok) << r1.error.toStdString();
    EXPECT_EQ(billClosed(l1), 1);

    // A change that drops Y reopens Y's lending row and the bill.
    const ReturnSaveResult changed = giveBack({QStringLiteral("X")}, r1.returnId);
    ASSERT_TRUE(changed.ok) << changed.error.toStdString();
    EXPECT_EQ(billClosed(l1), 0);
    EXPECT_EQ(openRows(QStringLiteral("Y")), 1);
    EXPECT_EQ(flag(QStringLiteral("Y")), QStringLiteral("2"));

    // Deleting the bill reopens X as well.
    QString error;
    EXPECT_EQ(DeleteReturnBill(db(), r1.returnId, &error), ReturnDeleteOutcome::Deleted) << error.toStdString();
    EXPECT_EQ(openRows(QStringLiteral("X")), 1);
    EXPECT_EQ(flag(QStringLiteral("X")), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnList")), 0);

    // Returned again, then lent again (or scrapped): taking that return back is refused.
    struct Case {
        const char* name;
        bool scrap;
    };
    for (const Case& c : {Case{"lent again", false}, Case{"scrapped", true}}) {
        SCOPED_TRACE(c.name);
        const QString asset = c.scrap ? QStringLiteral("Y") : QStringLiteral("X");
        const ReturnSaveResult back = giveBack({asset});
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        if (c.scrap)
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = ?"), {asset}));
        else
            lend(db(), {asset});
        const QString before = flag(asset);
        EXPECT_EQ(DeleteReturnBill(db(), back.returnId, &error), ReturnDeleteOutcome::Refused);
        EXPECT_TRUE(error.contains(QStringLiteral("B") + asset)) << error.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnReport WHERE fReturnID = ?"), {back.returnId}), 1);
        EXPECT_EQ(flag(asset), before);
    }
}

TEST_P(LendBillTest, TakingBackAReturnPastAScrappingOrLendingLandedMidwayIsRefused)
{
    if (IsSkipped())
        return;
    struct Case {
        const char* asset;
        bool scrap;
        const char* message;
    };
    for (const Case& c : {Case{"X", true, "条码为“BX”的资产已报废，不能撤销它的归还！"},
                          Case{"Y", false, "条码为“BY”的资产在此后已再次借出，不能撤销它的归还！"}}) {
        const QString asset = QLatin1String(c.asset);
        SCOPED_TRACE(c.asset);
        addAsset(asset, QStringLiteral("B") + asset);
        lend(db(), {asset});
        const ReturnSaveResult back = giveBack({asset});
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        const QString before = lendingState();
        // The other save lands after the checks of the undo and before it puts the asset out again.
        if (c.scrap)
            scrapMidwayOnWriteTo(QStringLiteral("tLendList"), asset);
        else
            lendMidwayOnWriteTo(QStringLiteral("tLendList"), asset);
        QString error;
        EXPECT_EQ(DeleteReturnBill(db(), back.returnId, &error), ReturnDeleteOutcome::Refused);
        dropScrapMidway(QStringLiteral("tLendList"));
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_EQ(lendingState(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnReport WHERE fReturnID = ?"), {back.returnId}), 1);
    }
}

TEST_P(LendBillTest, FailedSavesWriteNothing)
{
    if (IsSkipped())
        return;
    for (const char* id : {"X", "Y", "Z"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    LendSaveOptions o;
    o.today = Today;
    o.faultHook = [](size_t i) { return i != 1; };
    EXPECT_FALSE(SaveLendBill(db(), lendHeader(), {lendRow(QStringLiteral("X")), lendRow(QStringLiteral("Y"))}, o).ok);
    o.faultHook = nullptr;
    // A scan's date that is no date is refused by name; a planned date that is empty is no date at all.
    const LendSaveResult odd = SaveLendBill(db(), lendHeader(), {lendRow(QStringLiteral("X"), QString(), QStringLiteral("12月9日"))}, o);
    EXPECT_FALSE(odd.ok);
    EXPECT_TRUE(odd.error.contains(QStringLiteral("BX"))) << odd.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 0);
    const QString bill = lend(db(), {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}, QDate());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnPlanDate IS NULL")), 1);

    ReturnBillHeader h{QString(), QStringLiteral("李四"), Today, QStringLiteral("admin"), QStringLiteral("系统管理员")};
    ReturnSaveOptions ro;
    ro.faultHook = [](size_t i) { return i != 2; };
    EXPECT_FALSE(SaveReturnBill(db(), h, {{QStringLiteral("X"), QStringLiteral("BX"), QStringLiteral("2026-12-10")},
                                          {QStringLiteral("Y"), QStringLiteral("BY"), QStringLiteral("2026/12/10")},
                                          {QStringLiteral("Z"), QStringLiteral("BZ"), QStringLiteral("2026-12-10")}},
                                 ro).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnList")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnReport")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fReturnFlag = 0")), 3);
    EXPECT_EQ(billClosed(bill), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 3);
}

TEST_P(LendBillTest, ListsTestEachBillsRepresentativeRow)
{
    if (IsSkipped())
        return;
    for (const char* id : {"A", "B", "C", "D", "E"})
        addAsset(QLatin1String(id), QStringLiteral("B") + QLatin1String(id));
    const QString yesterday = lend(db(), {QStringLiteral("A"), QStringLiteral("B")}, Today.addDays(-1));
    const QString today = lend(db(), {QStringLiteral("C")}, Today);
    const QString none = lend(db(), {QStringLiteral("D")}, QDate());
    const QString past = lend(db(), {QStringLiteral("E")}, Today.addDays(-5));
    ASSERT_TRUE(giveBack({QStringLiteral("E")}).ok);

    struct Case {
        const char* name;
        LendState state;
        QString barcode;
        QStringList expected;
    };
    const Case cases[] = {
        {"overdue: plan yesterday only", LendState::Overdue, {}, {yesterday + QStringLiteral("/BB")}},
        {"returned", LendState::Returned, {}, {past + QStringLiteral("/BE")}},
        {"out", LendState::Out, {}, {yesterday + QStringLiteral("/BB"), today + QStringLiteral("/BC"), none + QStringLiteral("/BD")}},
        {"another row's barcode does not find the bill", LendState::Any, QStringLiteral("BA"), {}},
        {"the representative row's barcode does", LendState::Any, QStringLiteral("BB"), {yesterday + QStringLiteral("/BB")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LendListTerms t;
        t.state = c.state;
        t.barcode = c.barcode;
        t.from = Today.addDays(-1);
        t.to = Today.addDays(-1);
        t.today = Today;
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(listed(t), expected);
    }
    LendListTerms days;
    days.from = Today;
    days.to = Today.addDays(3);
    EXPECT_TRUE(listed(days).isEmpty()); // lent the day before the from-date
    days.useDates = false;
    EXPECT_EQ(listed(days).size(), 4);

    // The return list: one row per bill, the date range always applied.
    ReturnListTerms r;
    r.from = Today;
    r.to = Today;
    const BoundStatement s = ReturnListStatement(r);
    const Recordset rs = db().query(s.text, s.values);
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    EXPECT_EQ(rs.recordCount(), 1);
    r.from = Today.addDays(1);
    r.to = QDate();
    const BoundStatement later = ReturnListStatement(r);
    EXPECT_EQ(db().query(later.text, later.values).recordCount(), 0);
    // The lending row's return date is the return that closed it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fReturnDate FROM v_lendlist WHERE fAssetId = 'E'")).toString().left(10),
              QStringLiteral("2026-12-10"));
}

TEMVORA_INSTANTIATE_DB_TEST(LendBillTest);

namespace {

class DemoLendingTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

} // namespace

TEST_P(DemoLendingTest, LentAssetsStandOnOpenBillsAndTheHistoryReturned)
{
    if (IsSkipped())
        return;
    const auto number = [&](const char* sql) { return db().scalar(QLatin1String(sql)).toLongLong(); };
    const qint64 lent = number("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'");
    EXPECT_GT(lent, 4);
    // Every lent asset is out on exactly one open row, and nothing else is out.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tLendReport WHERE fReturnFlag = 0"), lent);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tLendReport r JOIN tAssetsStock a ON a.fAssetId = r.fAssetId "
                     "WHERE r.fReturnFlag = 0 AND a.fStatusFlag = '2'"),
              lent);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag = 0 AND fReturnPlanDate IS NULL"), 1);
    LendListTerms overdue;
    overdue.useDates = false;
    overdue.state = LendState::Overdue;
    overdue.today = QDate::currentDate();
    const BoundStatement s = LendListStatement(overdue);
    EXPECT_EQ(db().query(s.text, s.values).recordCount(), 1);
    // The history: two closed bills, two return bills, one asset lent twice, each lending paired with its return.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag <> 0"), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tReturnList"), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM (SELECT fAssetId FROM tLendReport GROUP BY fAssetId HAVING COUNT(*) = 2) t"), 1);
    EXPECT_EQ(number("SELECT COUNT(DISTINCT fReturnDate) FROM v_lendlist WHERE fReturnFlag <> 0"), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM v_lendlist WHERE fReturnFlag <> 0 AND fReturnDate IS NULL"), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoLendingTest);
