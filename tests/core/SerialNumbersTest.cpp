// Serial numbers and barcodes: the formatting rules, the draws on both engines,
// and several processes drawing from one counter without duplicates or gaps.
#include "HelperProcess.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "core/SerialNumbers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <atomic>
#include <thread>

using namespace temvora;

// Checks the two numbering schemes from the pure formatting functions up to draws by several
// processes at once. The formatting tests need no database; the fixture tests first put a counter
// row in a known state, then draw and compare both the text returned and the counter stored. The
// two counters differ in meaning: SN_Index holds the last number issued, while fBarCodeMaxID holds
// the next one to try. The process tests start the helper executable, gather its printed lines and
// look for duplicates.
TEST(SerialFormat, Rules)
{
    struct Case { QString prefix; int length; QString year; qint64 counter; QString expected; };
    // The counter fills what the prefix and year leave of the length: "AB" and "24" use 4 of 10,
    // so 1 becomes 000001. In the third case only two digits are left for 100, and the result
    // grows to six characters instead of losing a digit.
    const Case cases[] = {
        {QStringLiteral("AB"), 10, QStringLiteral("24"), 1, QStringLiteral("AB24000001")},
        {QString(), 0, QStringLiteral("24"), 7, QStringLiteral("2400000007")},      // 0 means 10
        {QStringLiteral("A"), 5, QStringLiteral("24"), 100, QStringLiteral("A24100")}, // never cut
        {QStringLiteral("AB"), 4, QStringLiteral("24"), 3, QStringLiteral("AB243")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSerialNo(c.prefix, c.length, c.year, c.counter), c.expected) << c.expected.toStdString();
    bool ok = true;
    // Prefix and year alone need five characters and the length allows four, so there is no number
    // to give: the result is empty and ok turns false.
    EXPECT_EQ(FormatSerialNo(QStringLiteral("ABC"), 4, QStringLiteral("24"), 1, &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(BarcodeFormat, Rules)
{
    struct Case { QString head; qint64 counter; bool standard; QString expected; };
    // The plain rule pads to ten characters in all, and a head that already has ten or more just
    // gets the bare counter. The standard flag gives the seven-letter head seven digits where the
    // plain rule leaves three. The "t-" and "T-" heads get six digits, with the flag off in one
    // case and on in the other. A counter too wide for its space is kept whole, so 123456789 after
    // "AB" makes eleven characters.
    const Case cases[] = {
        {QStringLiteral("AB"), 7, false, QStringLiteral("AB00000007")},
        {QString(), 7, false, QStringLiteral("0000000007")},
        {QStringLiteral("ABCDEFGHIJ"), 7, false, QStringLiteral("ABCDEFGHIJ7")},
        {QStringLiteral("ABCDEFGHIJKL"), 7, false, QStringLiteral("ABCDEFGHIJKL7")},
        {QStringLiteral("ABCDEFG"), 7, true, QStringLiteral("ABCDEFG0000007")},
        {QStringLiteral("t-"), 7, false, QStringLiteral("t-000007")},
        {QStringLiteral("T-"), 7, true, QStringLiteral("T-000007")},
        {QStringLiteral("AB"), 123456789, false, QStringLiteral("AB123456789")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBarcode(c.head, c.counter, c.standard), c.expected) << c.expected.toStdString();
}

class SerialNumbersTest : public test::DbTest {
protected:
    // Changes an existing row only; an UPDATE that matches no row still succeeds, so the key must
    // already be in T_SysNo. A failed assertion here leaves this helper, not the test that called
    // it.
    void setRow(const QString& key, const QVariant& head, const QVariant& length, const QVariant& year, const QVariant& index)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE T_SysNo SET SN_NoHead = ?, sn_long = ?, Sn_Year = ?, SN_Index = ? "
                                             "WHERE lower(SN_TableName) = lower(?)"),
                              {head, length, year, index, key}))
            << db().lastError().toStdString();
    }
    // The padding matters in the first decade of a century: 2105 gives 5, which must become "05".
    QString year2() const { return QString::number(QDate::currentDate().year() % 100).rightJustified(2, QLatin1Char('0')); }
    // The year is reduced before the remainder is taken, so 2100 gives 99 and not -1.
    QString lastYear2() const { return QString::number((QDate::currentDate().year() - 1) % 100).rightJustified(2, QLatin1Char('0')); }
    // The counter is the first code a draw will try, so a style added with 7 starts at 7, not 8.
    void addStyle(const QString& id, const QVariant& head, const QVariant& counter)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fBarCodeMaxID, fParentID, "
                                             "fParentIDPath) VALUES (?, ?, ?, ?, 'A', ?)"),
                              {id, QStringLiteral("分类") + id, head, counter, QStringLiteral("A.") + id}))
            << db().lastError().toStdString();
    }
    void addAsset(const QString& id, const QString& barcode)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode) VALUES (?, ?)"), {id, barcode}))
            << db().lastError().toStdString();
    }
    // A typed null, which is bound as SQL NULL, for columns that were never filled in.
    static QVariant null() { return QVariant(QMetaType::fromType<QString>()); }
};

TEST_P(SerialNumbersTest, NewYearStartsAtOneAndCountsOn)
{
    // The stored year differs from the current one, so the 57 is dropped and counting starts again
    // at 1.
    setRow(QStringLiteral("tRepair"), QStringLiteral("AB"), 10, lastYear2(), 57);
    const QString y = year2();
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), true), QStringLiteral("AB") + y + QStringLiteral("000001"));
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), true), QStringLiteral("AB") + y + QStringLiteral("000002"));
    // A peek returns the next draw without taking it.
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), false), QStringLiteral("AB") + y + QStringLiteral("000003"));
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), true), QStringLiteral("AB") + y + QStringLiteral("000003"));
    // Three draws and one peek leave 3: the peek did not move the counter.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tRepair'")).toInt(), 3);
}

TEST_P(SerialNumbersTest, EmptyYearLengthAndKeyCase)
{
    // With nothing filled in, the head is left out, the length falls back to 10 and the missing
    // year counts as a new one, which leaves eight digits after the year.
    setRow(QStringLiteral("tLendReport"), null(), null(), null(), null());
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tlendreport"), true), year2() + QStringLiteral("00000001"));
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tLendReport"), true), year2() + QStringLiteral("00000002"));
    // A peek in a new year stores the year with counter 0.
    setRow(QStringLiteral("tRepair"), QString(), 0, lastYear2(), 9);
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("TREPAIR"), false), year2() + QStringLiteral("00000001"));
    // Counter 0 with the current year means nothing has been issued yet, so the first real draw
    // still gets 1.
    const Recordset rs = db().query(QStringLiteral("SELECT Sn_Year, SN_Index FROM T_SysNo WHERE SN_TableName = 'tRepair'"));
    EXPECT_EQ(rs.text("Sn_Year"), year2());
    EXPECT_EQ(rs.integer("SN_Index"), 0);
}

TEST_P(SerialNumbersTest, FailuresAreReportedNeverEmptyIdsSilently)
{
    // Collects the messages a draw shows when the caller passes no error target.
    test::MessageRecorder boxes;
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tNoSuchTable"), true), QString());
    // Must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("tNoSuchTable")));

    // Nine letters and two year digits already exceed the length of 10, so formatting fails after
    // the row has been found.
    setRow(QStringLiteral("tRepair"), QStringLiteral("ABCDEFGHI"), 10, year2(), 1);
    QString error;
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), true, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(boxes.count(), 1) << "with an error target nothing is shown";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tRepair'")).toInt(), 1)
        << "nothing is stored when the draw fails";
}

TEST_P(SerialNumbersTest, BarcodesSkipTakenCodes)
{
    addStyle(QStringLiteral("S001"), QStringLiteral("AB"), 7);
    addAsset(QStringLiteral("x1"), QStringLiteral("AB00000007"));
    addAsset(QStringLiteral("x2"), QStringLiteral("AB00000008"));
    // The overload without a connection takes the standard from this global, which outlives the
    // test; it is therefore set before drawing and cleared again afterwards.
    AssetStyleStandard.clear();
    EXPECT_EQ(GetNextBarcode(QStringLiteral("S001")), QStringLiteral("AB00000009"));
    // 7 and 8 are taken and 9 was issued, so the stored counter moves past all three to 10.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = 'S001'")).toInt(), 10);
    EXPECT_EQ(GetNextBarcode(QStringLiteral("S001")), QStringLiteral("AB00000010"));

    addStyle(QStringLiteral("S002"), QStringLiteral("ABCDEFG"), 7);
    AssetStyleStandard = QStringLiteral("STANDARD");
    EXPECT_EQ(GetNextBarcode(QStringLiteral("S002")), QStringLiteral("ABCDEFG0000007"));
    AssetStyleStandard = QStringLiteral("standard"); // exact case only
    // The counter went on to 8 under the same head, now with the plain rule's three digits.
    EXPECT_EQ(GetNextBarcode(QStringLiteral("S002")), QStringLiteral("ABCDEFG008"));
    AssetStyleStandard.clear();

    test::MessageRecorder boxes;
    EXPECT_EQ(GetNextBarcode(QStringLiteral("NOPE")), QString());
    // A missing barcode counter is an error and does not start at 1; it adds the second message
    // after the one for the unknown style.
    addStyle(QStringLiteral("S003"), QStringLiteral("C"), null());
    EXPECT_EQ(GetNextBarcode(QStringLiteral("S003")), QString());
    EXPECT_EQ(boxes.count(), 2);
}

TEST_P(SerialNumbersTest, BlockDrawsGiveWhatSingleDrawsWouldAndKeepNothingOnRollback)
{
    setRow(QStringLiteral("tRepair"), QStringLiteral("R"), 10, lastYear2(), 57);
    const QString y = year2();
    EXPECT_EQ(DrawSerialNos(db(), QStringLiteral("tRepair"), 3),
              (QStringList{QStringLiteral("R") + y + QStringLiteral("0000001"), QStringLiteral("R") + y + QStringLiteral("0000002"),
                           QStringLiteral("R") + y + QStringLiteral("0000003")}));
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), true), QStringLiteral("R") + y + QStringLiteral("0000004"));
    {
        // The block draw takes part in the caller's transaction. Leaving the scope without a
        // commit undoes the counter change, so numbers 5 to 54 are free again and the peek below
        // returns 5.
        Transaction tx(db(), Transaction::Immediate);
        EXPECT_EQ(DrawSerialNos(db(), QStringLiteral("tRepair"), 50).size(), 50);
    } // rolled back
    EXPECT_EQ(GetNextSerialNo(QStringLiteral("tRepair"), false), QStringLiteral("R") + y + QStringLiteral("0000005"));

    // Barcodes skip codes in the register, across the blocks the register is checked in.
    struct Case { int counter; QStringList taken; int count; QString first, last; int counterAfter; };
    // Case one issues 7, 9 and 10 and stores 11. Case two needs 600 codes from 1 on and skips 505
    // and 601, so it ends at 602 and stores 603. Case three starts on two taken codes and issues
    // 3.
    const Case cases[] = {
        {7, {QStringLiteral("BK00000008")}, 3, QStringLiteral("BK00000007"), QStringLiteral("BK00000010"), 11},
        {1, {QStringLiteral("BK00000505"), QStringLiteral("BK00000601")}, 600, QStringLiteral("BK00000001"),
         QStringLiteral("BK00000602"), 603},
        {1, {QStringLiteral("BK00000001"), QStringLiteral("BK00000002")}, 1, QStringLiteral("BK00000003"),
         QStringLiteral("BK00000003"), 4},
    };
    AssetStyleStandard.clear();
    int n = 0;
    for (const Case& c : cases) {
        const QString style = QStringLiteral("K%1").arg(++n);
        // All cases share the head "BK", so codes left from an earlier case would count as taken:
        // BK00000008 from the first would push the second case's last code to 603.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        addStyle(style, QStringLiteral("BK"), c.counter);
        for (const QString& code : c.taken)
            addAsset(code, code);
        const QStringList codes = DrawBarcodes(db(), style, QString(), c.count);
        // Stops the test on a short result, since first() and last() need a list that is not
        // empty.
        ASSERT_EQ(codes.size(), c.count) << n;
        EXPECT_EQ(codes.first(), c.first) << n;
        EXPECT_EQ(codes.last(), c.last) << n;
        EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), c.count) << n;
        for (const QString& code : c.taken)
            EXPECT_FALSE(codes.contains(code)) << n;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = ?"), {style}).toInt(),
                  c.counterAfter)
            << n;
    }
}

// Another workstation holds the counter's lock for a while: the draw waits and
// goes on, or (SQLite, held past every retry) fails with a message that says why.
TEST_P(SerialNumbersTest, ADrawWaitsForAnotherWorkstationsLockOrSaysTheDatabaseIsBusy)
{
    setRow(QStringLiteral("tRepair"), QStringLiteral("R"), 10, year2(), 0);
    ConnectionSettings s = settings();
    s.busyTimeoutMs = 100; // so that a test can hold the lock past it
    ConnectionPtr mine = Connection::open(s);
    ASSERT_TRUE(mine);
    struct Case { int holdMs; bool drawnOnSqlite; };
    // Both times exceed the 100 ms busy timeout, so on SQLite the first case succeeds only because
    // the draw tries again; the second outlasts those tries.
    const Case cases[] = {{200, true}, {2500, false}};
    for (const Case& c : cases) {
        std::atomic<bool> holding {false};
        // The connection is opened, used and closed inside the thread, because a Qt database
        // connection may only be used in the thread that created it.
        std::thread other([&] {
            ConnectionPtr conn = Connection::open(s);
            if (!conn)
                return;
            {
                // On SQLite an immediate transaction takes the write lock at its start; on the
                // server the row lock comes from the locking select that follows.
                Transaction tx(*conn, Transaction::Immediate);
                conn->query(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tRepair'") +
                            conn->dialect().forUpdate());
                // Set only once the lock is held, so the draw below cannot start before there is
                // something to wait for.
                holding = true;
                QThread::msleep(c.holdMs);
                tx.commit();
            }
            conn->close();
        });
        while (!holding)
            QThread::msleep(5);
        QString error;
        const QString number = GetNextSerialNo(*mine, QStringLiteral("tRepair"), true, &error);
        // Joined before the checks, so the lock is released and the other connection closed before
        // the next case begins.
        other.join();
        if (isSqlite() && !c.drawnOnSqlite) {
            EXPECT_TRUE(number.isEmpty()) << c.holdMs;
            EXPECT_TRUE(error.contains(QStringLiteral("其他工作站占用"))) << error.toStdString();
        } else {
            EXPECT_FALSE(number.isEmpty()) << c.holdMs << " " << error.toStdString();
        }
    }
    mine->close();
}

namespace {
// Returns the printed numbers grouped by process, not in the order they were drawn. It uses EXPECT
// throughout because ASSERT works only in functions that return void.
QStringList drawInProcesses(const ConnectionSettings& s, const QStringList& what, int processes, int count)
{
    // Built beside the test executable.
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/temvora-serialdraw");
    const QStringList base = test::DatabaseArguments(s);
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        // start() does not wait for the process to end, and waiting begins in a second loop, so
        // the processes overlap and compete for the counter.
        p->start(exe, base + what + QStringList{QStringLiteral("--count"), QString::number(count)});
        procs.push_back(std::move(p));
    }
    QStringList all;
    for (auto& p : procs) {
        EXPECT_TRUE(p->waitForFinished(240000));
        // The helper exits with 2 when it cannot open the database and 3 when a draw fails, with
        // the reason on its error output.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        all += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return all;
}
} // namespace

TEST_P(SerialNumbersTest, ConcurrentProcessesNeverShareANumber)
{
    setRow(QStringLiteral("tRepair"), QStringLiteral("R"), 10, year2(), 0);
    // Disk syncing as the program leaves it: a slower commit holds the lock longer.
    const int processes = 8, count = 500;
    MainConnection.reset(); // the fixture's connection stays out of the way
    const QStringList numbers = drawInProcesses(settings(), {QStringLiteral("--key"), QStringLiteral("tRepair")}, processes, count);
    // Checked first, because a missing line would otherwise surface only as a gap in the counters
    // below.
    ASSERT_EQ(numbers.size(), processes * count);
    const QSet<QString> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), numbers.size()) << "a number was issued twice";
    // No gaps: exactly the counters 1..4000 of this year.
    for (int i = 1; i <= processes * count; ++i)
        ASSERT_TRUE(unique.contains(FormatSerialNo(QStringLiteral("R"), 10, year2(), i))) << i;
}

TEST_P(SerialNumbersTest, ConcurrentBarcodeDrawsAreUnique)
{
    addStyle(QStringLiteral("S010"), QStringLiteral("BG"), 1);
    // The three processes need 600 codes, so together they run from 1 to 601 and must step over
    // this one early on.
    addAsset(QStringLiteral("y1"), QStringLiteral("BG00000005")); // a taken code in the middle
    const int processes = 3, count = 200;
    MainConnection.reset();
    const QStringList codes = drawInProcesses(settings(), {QStringLiteral("--barcode"), QStringLiteral("S010")}, processes, count);
    ASSERT_EQ(codes.size(), processes * count);
    const QSet<QString> unique(codes.begin(), codes.end());
    EXPECT_EQ(unique.size(), codes.size());
    EXPECT_FALSE(unique.contains(QStringLiteral("BG00000005")));
}

// TEST_P bodies run only for the parameters they are instantiated with, so the suite depends on
// this line.
TEMVORA_INSTANTIATE_DB_TEST(SerialNumbersTest);
