// Two workstations whose saves meet on the same assets in the opposite order,
// or a save that meets the month's posting: the second waits for the first and
// both are done, where each used to hold some assets and wait for the other's
// until the server ended one of them as a deadlock.
#include "BillsSupport.h"

#include "depreciation/DepreciationRun.h"
#include "transactions/lending/LendBill.h"
#include "transactions/transfer/TransferBill.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace temvora;

namespace {

class SaveLockOrderTest : public test::BillsDbTest {
protected:
    // A transfer of the assets to D2/S2 on a workstation of its own.
    static TransferSaveResult moveToD2(Connection& conn, const QStringList& assets, const TransferSaveOptions& o = {})
    {
        TransferBillHeader h;
        h.departId = QStringLiteral("D2");
        h.siteId = QStringLiteral("S2");
        h.auditorId = QStringLiteral("admin");
        h.moveDate = h.today = QStringLiteral("2026-12-10");
        QStringList barcodes;
        for (const QString& a : assets)
            barcodes << QStringLiteral("B") + a;
        return SaveTransferBill(conn, h, assets, barcodes, o);
    }
};

TEST_P(SaveLockOrderTest, SavesMeetingOnTheSameAssetsInTheOppositeOrderBothComplete)
{
    addAsset(QStringLiteral("A"), QStringLiteral("BA"));
    addAsset(QStringLiteral("B"), QStringLiteral("BB"));
    std::atomic<bool> holding{false}, go{false};
    TransferSaveResult moved;
    LendSaveResult lent;
    QString openError;
    // The first workstation moves A and B and stops after its first row, as a
    // clerk's save that the network slows down.
    std::thread first([&] {
        ConnectionPtr conn = Connection::open(settings(), &openError);
        if (!conn)
            return;
        TransferSaveOptions o;
        o.faultHook = [&](size_t row) {
            if (row == 0) {
                holding = true;
                for (int i = 0; i < 300 && !go; ++i)
                    QThread::msleep(10);
            }
            return true;
        };
        moved = moveToD2(*conn, {QStringLiteral("A"), QStringLiteral("B")}, o);
        conn->close();
    });
    for (int i = 0; i < 500 && !holding; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(holding) << openError.toStdString();
    // The second lends B and A meanwhile.
    std::thread second([&] {
        ConnectionPtr conn = Connection::open(settings());
        if (!conn)
            return;
        LendBillHeader h;
        h.person = QStringLiteral("张三");
        h.departmentName = QStringLiteral("信息部");
        h.lendDate = QDate(2026, 12, 10);
        h.auditorId = QStringLiteral("admin");
        LendSaveOptions o;
        o.today = QDate(2026, 12, 10);
        lent = SaveLendBill(*conn, h,
                            {LendBillRow{QString(), QStringLiteral("B"), QStringLiteral("BB"), QStringLiteral("2026-12-10"), QString()},
                             LendBillRow{QString(), QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("2026-12-10"), QString()}},
                            o);
        conn->close();
    });
    // Once the second waits for a lock (on the file, its write lock, which it
    // cannot be seen waiting for: a moment), the first goes on.
    for (int i = 0; i < (isSqlite() ? 30 : 300); ++i) {
        if (!isSqlite()
            && db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"))
                       .toInt()
                   > 0)
            break;
        QThread::msleep(10);
    }
    go = true;
    first.join();
    second.join();
    EXPECT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_TRUE(lent.ok) << lent.error.toStdString();
    EXPECT_EQ(asset(QStringLiteral("A"))[QStringLiteral("fDepartId")], QStringLiteral("D2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 2);
}

// The posting moves every due asset in the order it reads them; a save takes its
// assets in id order. Stored B, C, A, the posting takes B, waits for C (held by a
// third workstation), and the save of A and B comes between.
TEST_P(SaveLockOrderTest, AMonthPostedWhileASaveMeetsItsAssetsIsNoDeadlock)
{
    if (isSqlite())
        GTEST_SKIP() << "the file's write lock lets one of them work at a time";
    for (const char* id : {"B", "C", "A"})
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fNextDepreciationTime, fMonthDepreciation, "
                                             "fTotalDepreciation, fNAV, fUseStatus, fDepreciationEnd, fFixYears, fMonths, fMoney, fRemain) "
                                             "VALUES (?, ?, '2026-11', 10, 50, 1000, '1', '0', 5, 60, 1100, 0)"),
                              {QLatin1String(id), QStringLiteral("B") + QLatin1String(id)}))
            << db().lastError().toStdString();
    ConnectionPtr holder = openAnother();
    ASSERT_TRUE(holder && holder->begin());
    ASSERT_TRUE(holder->exec(QStringLiteral("UPDATE tAssetsStock SET fRemark = 'held' WHERE fAssetId = 'C'")));
    const auto waiting = [this] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"))
            .toInt();
    };
    DepreciationPostResult posted;
    QString calculated;
    std::thread posting([&] {
        ConnectionPtr conn = Connection::open(settings());
        if (!conn)
            return;
        DepreciationRun run(*conn, DepreciationBasis::Months);
        if (!run.calculate(QStringLiteral("2026-11"), &calculated))
            return;
        posted = run.post(QStringLiteral("admin"), QStringLiteral("系统管理员"));
        conn->close();
    });
    for (int i = 0; i < 500 && waiting() < 1; ++i)
        QThread::msleep(10);
    TransferSaveResult moved;
    std::thread save([&] {
        ConnectionPtr conn = Connection::open(settings());
        if (!conn)
            return;
        moved = moveToD2(*conn, {QStringLiteral("A"), QStringLiteral("B")});
        conn->close();
    });
    for (int i = 0; i < 500 && waiting() < 2; ++i)
        QThread::msleep(10);
    holder->rollback();
    posting.join();
    save.join();
    EXPECT_EQ(posted.kind, DepreciationPostResult::Posted) << posted.error.toStdString() << calculated.toStdString();
    EXPECT_TRUE(moved.ok) << moved.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance WHERE fMonth = '2026-11'")), 3);
}

TEMVORA_INSTANTIATE_DB_TEST(SaveLockOrderTest);

} // namespace
