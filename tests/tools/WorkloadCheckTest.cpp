// The books' check after a working day: the demonstration set holds every
// condition as it stands; each kind of fault a day could leave (a bill without
// lines, a counter behind its numbers, an asset lent without a lending, a save
// acknowledged but missing, one refused but half there ...) is found and named by
// its condition; and a short day of real workstations, one of them killed, leaves
// books the check finds whole.
#include "TestDb.h"

#include "tools/workload/Baseline.h"
#include "tools/workload/Checker.h"
#include "tools/workload/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

using namespace temvora;
using namespace temvora::workload;

namespace {

// Runs the check against the demonstration database. A test first has runFolder() write the
// baseline and the journals, then may plant a fault in the database, and last lets CheckRun()
// compare the two sides. A fault can lie in the journal alone, in the tables alone or in the
// disagreement of both.
class WorkloadCheckTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    // A run folder with the database's baseline and the given workstation journal.
    QString runFolder(const std::vector<Entry>& journal)
    {
        folders_.push_back(std::make_unique<QTemporaryDir>());
        const QString folder = folders_.back()->path();
        QString error;
        // The baseline records the books as they stand at this call, so a test plants its fault
        // afterwards; planted earlier, the fault would be part of what the books are measured
        // against.
        EXPECT_TRUE(TakeBaseline(db(), QDir(folder).filePath(QLatin1String(BaselineFileName)), &error)) << error.toStdString();
        JournalWriter station, run;
        // Both journals are created even for an empty list of entries. The entries go to station
        // 0, while the run's own journal gets none.
        EXPECT_TRUE(station.open(StationJournalPath(folder, 0), &error) && run.open(RunJournalPath(folder), &error));
        for (const Entry& e : journal)
            station.write(e);
        return folder;
    }

    // A save begun and answered.
    static std::vector<Entry> op(const QString& what, const QString& number, EntryKind answer, const QString& tag,
                                 const QString& id, const QStringList& assets, const QString& extra = QString())
    {
        // The answer is a copy of the beginning, so both carry the same operation, tag, assets and
        // extra text, and differ in kind, end time, id and text. Number "2" gives the operation
        // "1.2", which the tests pair with the tag "W00.1.2".
        Entry b;
        b.kind = EntryKind::Begin;
        b.station = 0;
        b.op = QStringLiteral("1.") + number;
        b.what = what;
        b.t0 = 1000;
        b.tag = tag;
        b.assets = assets;
        b.extra = extra;
        Entry a = b;
        a.kind = answer;
        a.t1 = 2000;
        a.id = id;
        // Every answer but an acknowledgement gets this text, a failed one included.
        a.text = answer == EntryKind::Ack ? QString() : QStringLiteral("refused");
        return {b, a};
    }

    // MIN or MAX over no rows gives NULL, which becomes an empty string here; callers can test for
    // that before they use the value.
    QString text(const QString& sql) { return db().scalar(sql).toString(); }

    // Keeps the run folders on disk until the fixture goes, since runFolder() hands out a mere
    // path and the check reads the files later.
    std::vector<std::unique_ptr<QTemporaryDir>> folders_;
};

TEST_P(WorkloadCheckTest, TheDemonstrationSetHoldsEveryCondition)
{
    // Nothing is written between the baseline and the check, so a violation here would come from
    // the demonstration set or from the check itself.
    const CheckReport report = CheckRun(db(), runFolder({}));
    ASSERT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    // The other tests reach a condition by its number less one, so the count and the order of this
    // list matter to them.
    ASSERT_EQ(report.conditions.size(), 12u);
    EXPECT_TRUE(report.clean()) << FormatReport(report).toStdString();
    // Every condition over the database looked at rows (the first and the tenth
    // look at journals, empty here).
    for (const ConditionResult& c : report.conditions)
        if (c.number != 1 && c.number != 10)
            EXPECT_GT(c.checked, 0) << c.number;
}

TEST_P(WorkloadCheckTest, EachFaultIsFoundByItsConditionAndNamesItsRows)
{
    const QString lendBill = text(QStringLiteral("SELECT MIN(fLendID) FROM tLendList"));
    // A line whose return flag is 0 is an open lending; a second such line for this asset makes
    // the fault of two open lendings.
    const QString lent = text(QStringLiteral("SELECT MIN(fAssetId) FROM tLendReport WHERE fReturnFlag = 0"));
    // The asset must be in hand and have no lending line at all, not even a returned one, so that
    // a planted line or status is the sole thing said about its lending.
    const QString inHand = text(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock WHERE fStatusFlag = '1' "
                                               "AND fUseStatus = '1' AND fAssetId NOT IN (SELECT fAssetId FROM tLendReport)"));
    // Taken from the upper end of the ids, while inHand comes from the lower: the shared barcode
    // case needs two different assets.
    const QString other = text(QStringLiteral("SELECT MAX(fAssetId) FROM tAssetsStock WHERE fUseStatus = '1'"));
    const QString item = text(QStringLiteral("SELECT MIN(fENo) FROM tExpendable WHERE fEQty > 0"));
    // With an empty id the planted statements would match no row, and the test would then blame
    // the check for a fault that was never there.
    ASSERT_FALSE(lendBill.isEmpty() || lent.isEmpty() || inHand.isEmpty() || other.isEmpty() || item.isEmpty());
    // A subquery, not a value: it is set into the UPDATE of the last case, so the database itself
    // copies the barcode from one asset to the other.
    const QString barcodeOf = QStringLiteral("(SELECT fBarCode FROM tAssetsStock WHERE fAssetId = '%1')").arg(other);
    const struct Case {
        // Counts from 1, as the report numbers its conditions.
        int condition;
        const char* what;
        // Empty where the fault lies in the tables alone. In the refused lending, the bill L-HALF
        // carries the journal's tag W00.1.2 in fPerson, which is how the row can be traced to the
        // refused save.
        std::vector<Entry> journal;
        // Empty where the journal alone makes the fault: the lending L-GONE is acknowledged and no
        // such bill was ever written.
        QStringList plant;   // statements that leave the fault
        // Mostly the id of the row at fault, so a violation found for some other row does not
        // satisfy the case.
        QString named;       // a text the violation must hold
    } cases[] = {
        {1, "an acknowledged lending that is not there",
         op(QStringLiteral("lend"), QStringLiteral("1"), EntryKind::Ack, QStringLiteral("W00.1.1"), QStringLiteral("L-GONE"), {inHand}),
         {}, QStringLiteral("L-GONE")},
        {1, "a refused lending whose bill is there",
         op(QStringLiteral("lend"), QStringLiteral("2"), EntryKind::Refused, QStringLiteral("W00.1.2"), QString(), {inHand}),
         {QStringLiteral("INSERT INTO tLendList (fLendID, fPerson) VALUES ('L-HALF', 'W00.1.2')"),
          QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fReturnFlag) VALUES ('R-HALF', 'L-HALF', '%1', 1)").arg(inHand)},
         QStringLiteral("L-HALF")},
        {2, "a lending bill without lines", {}, {QStringLiteral("DELETE FROM tLendReport WHERE fLendList = '%1'").arg(lendBill)}, lendBill},
        {2, "a scrapping line without its bill", {},
         {QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId) VALUES ('Q-ORPHAN', 'Q-NONE', '%1')").arg(other)},
         QStringLiteral("Q-ORPHAN")},
        {3, "a counter behind the numbers drawn from it", {},
         {QStringLiteral("UPDATE T_SysNo SET SN_Index = 0 WHERE LOWER(SN_TableName) = 'tlendlist'")}, QStringLiteral("tlendlist")},
        {4, "an asset lent without a lending", {},
         {QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = '%1'").arg(inHand)}, inHand},
        {4, "an asset with two open lendings", {},
         {QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fReturnFlag) VALUES ('R-TWICE', '%1', '%2', 0)").arg(lendBill, lent)},
         lent},
        {5, "a lending dated after the asset's scrapping", {},
         {QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fQuitDate = '2020-01-01' WHERE fAssetId = '%1'").arg(lent)},
         lent},
        {6, "an asset moved without a transfer", {},
         {QStringLiteral("UPDATE tAssetsStock SET fDepartId = 'NOWHERE' WHERE fAssetId = '%1'").arg(other)}, other},
        {7, "an application executed by no workstation", {},
         {QStringLiteral("INSERT INTO tAssetMoveApply (fID, fState, fBillId) VALUES ('A-RUN', '2', '')")}, QStringLiteral("A-RUN")},
        {8, "accumulated and net value that no longer add up", {},
         {QStringLiteral("UPDATE tAssetsStock SET fNAV = fNAV + 1 WHERE fAssetId = '%1' AND fMonthDepreciation > 0").arg(
              text(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock WHERE fMonthDepreciation > 0 AND fNAV > 0")))},
         QStringLiteral("x (1 -")},
        {8, "a month posted by nobody", {}, {QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES ('2099-01')")},
         QStringLiteral("2099-01")},
        {9, "a stock changed without a bill", {},
         {QStringLiteral("UPDATE tExpendable SET fEQty = fEQty + 1 WHERE fENo = '%1'").arg(item)}, item},
        {10, "a refused import that left a row",
         op(QStringLiteral("import"), QStringLiteral("3"), EntryKind::Refused, QStringLiteral("W00.1.3"), QString(), {},
            QStringLiteral("rows=2")),
         {QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fSerial) VALUES ('X-IMP', 'X-IMP', 'W00.1.3-0001')")},
         QStringLiteral("W00.1.3")},
        {11, "an asset gone", {}, {QStringLiteral("DELETE FROM tAssetsStock WHERE fAssetId = '%1'").arg(other)}, other},
        {11, "a barcode held twice", {},
         {QStringLiteral("UPDATE tAssetsStock SET fBarCode = %1 WHERE fAssetId = '%2'").arg(barcodeOf, inHand)}, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the transaction begins, so the baseline holds the books without the fault.
        const QString folder = runFolder(c.journal);
        // The fault is planted inside a transaction the check reads through, and
        // rolled back after it, so each case starts from the same books.
        ASSERT_TRUE(db().begin());
        for (const QString& sql : c.plant)
            ASSERT_TRUE(db().execRaw(sql)) << sql.toStdString() << ": " << db().lastError().toStdString();
        // The check must use this same connection, as the planted rows are not committed and
        // another connection would not see them.
        const CheckReport report = CheckRun(db(), folder);
        // Rolled back ahead of the assertions, because a failed ASSERT returns at once and would
        // leave the transaction open.
        db().rollback();
        ASSERT_TRUE(report.error.isEmpty()) << report.error.toStdString();
        const ConditionResult& found = report.conditions[size_t(c.condition - 1)];
        // Other conditions may be broken by the same fault and are not looked at; the case asks
        // that its own condition finds it.
        ASSERT_FALSE(found.violations.isEmpty()) << FormatReport(report).toStdString();
        EXPECT_TRUE(found.violations.join(QLatin1Char('\n')).contains(c.named))
            << found.violations.join(QLatin1Char('\n')).toStdString();
    }
}

// A save the program could not tell done or not (the server went away during its
// commit) may be there or not, but only whole.
TEST_P(WorkloadCheckTest, ASaveOfUnknownOutcomeMayBeThereButOnlyWhole)
{
    // An asset without any lending line, so the line planted below is its first.
    const QString asset = text(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock WHERE fStatusFlag = '1' AND fUseStatus = '1' "
                                              "AND fAssetId NOT IN (SELECT fAssetId FROM tLendReport)"));
    // The id is empty, as a save with no known outcome could not report the number of its bill.
    std::vector<Entry> journal = op(QStringLiteral("lend"), QStringLiteral("1"), EntryKind::Failed, QStringLiteral("W00.1.1"),
                                    QString(), {asset});
    // The last entry is the answer; the beginning keeps its empty extra text.
    journal.back().extra = QStringLiteral("fault=outcome-unknown");
    // The bill is planted in both rounds and its line in the first alone. With the line, the first
    // condition must report nothing; without it, the bill stands half done and must be reported.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "half");
        const QString folder = runFolder(journal);
        ASSERT_TRUE(db().begin());
        ASSERT_TRUE(db().execRaw(QStringLiteral("INSERT INTO tLendList (fLendID, fPerson) VALUES ('L-UNKNOWN', 'W00.1.1')")));
        if (whole)
            ASSERT_TRUE(db().execRaw(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fReturnFlag) "
                                                    "VALUES ('R-UNKNOWN', 'L-UNKNOWN', '%1', 1)").arg(asset)));
        const CheckReport report = CheckRun(db(), folder);
        db().rollback();
        EXPECT_EQ(report.conditions.at(0).violations.isEmpty(), whole) << FormatReport(report).toStdString();
    }
}

TEST_P(WorkloadCheckTest, AnOpenTransactionLeftOnTheServerIsFound)
{
    if (isSqlite())
        GTEST_SKIP() << "the file's lock is tried by the check itself";
    ConnectionPtr other = openAnother();
    // The transaction has to write something and stay open while the check runs. Setting the name
    // to itself does that without changing a value.
    ASSERT_TRUE(other && other->begin());
    ASSERT_TRUE(other->exec(QStringLiteral("UPDATE tKeeper SET fKeeperName = fKeeperName WHERE fKeepID = ?"),
                            {text(QStringLiteral("SELECT MIN(fKeepID) FROM tKeeper"))}));
    const CheckReport report = CheckRun(db(), runFolder({}), 0);
    // Ended after the check, not before it, or there would be nothing left to find.
    other->rollback();
    // Index 11 is the twelfth condition.
    EXPECT_FALSE(report.conditions.at(11).violations.isEmpty()) << FormatReport(report).toStdString();
}

// The tool itself, as CI runs it: a few workstations of real saves, one of them
// killed, then the check of every condition.
TEST_P(WorkloadCheckTest, AShortDayWithAKilledWorkstationLeavesTheBooksWhole)
{
    QTemporaryDir run;
    QString tool = qEnvironmentVariable("TEMVORA_BUILD_DIR");
    // With a build folder given, the tool is taken from its bin folder; otherwise it is expected
    // beside the test program.
    tool = (tool.isEmpty() ? QCoreApplication::applicationDirPath() : tool + QStringLiteral("/bin")) + QStringLiteral("/temvora-workload");
    QStringList args{QStringLiteral("run"), QStringLiteral("--stations"), QStringLiteral("3"), QStringLiteral("--seconds"),
                     QStringLiteral("8"), QStringLiteral("--kills"), QStringLiteral("1"), QStringLiteral("--think-ms"),
                     QStringLiteral("20"), QStringLiteral("--folder"), run.filePath(QStringLiteral("day"))};
    if (isSqlite())
        args << QStringLiteral("--sqlite") << settings().sqliteFile;
    else
        args << QStringLiteral("--pg-host") << settings().host << QStringLiteral("--pg-port") << QString::number(settings().port)
             << QStringLiteral("--pg-user") << settings().user << QStringLiteral("--pg-db") << settings().database;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment of the child process and not among its arguments,
    // where a list of processes would show it.
    env.insert(QStringLiteral("TEMVORA_WORKLOAD_PGPASSWORD"), settings().password);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    ASSERT_TRUE(p.waitForStarted(10000)) << tool.toStdString();
    // The day itself takes 8 seconds; the limit of three minutes leaves room for what the tool
    // does before and after it.
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    // These texts are read from the tool's report, so a change of its wording has to be made here
    // too.
    EXPECT_TRUE(out.contains(QStringLiteral("violations in all: 0"))) << out.toStdString();
    // Shows that the kill did take place; without it, a day in which nobody was killed would pass
    // as well.
    EXPECT_TRUE(out.contains(QStringLiteral("1 workstations killed"))) << out.toStdString();
    // The leading space matters: "10 saves acknowledged" contains "0 saves acknowledged", but not
    // with a space before the 0. A day that saved nothing would otherwise pass with whole books.
    EXPECT_FALSE(out.contains(QStringLiteral(" 0 saves acknowledged"))) << out.toStdString();
}

// Cases written with TEST_P run once they are instantiated, so this line must stay for the tests
// above to run at all.
TEMVORA_INSTANTIATE_DB_TEST(WorkloadCheckTest);

} // namespace
