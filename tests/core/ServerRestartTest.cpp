// A connection to a PostgreSQL server that is stopped and started again between
// two statements: the first one fails and says, in the run's language, that the
// connection was lost and restored (or could not be), and the connection works
// again without a restart of the program. The server is a throwaway cluster of
// this test, never the shared one.
#include "TestDb.h"
#include "ThrowawayCluster.h"

#include "core/Connection.h"
#include "core/DbFault.h"
#include "core/Globals.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <string_view>
#include <memory>
#include <vector>

using namespace temvora;

namespace {

class ServerRestartTest : public test::ClusterTest {
protected:
    void SetUp() override
    {
        ClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        conn = Connection::open(cluster().settings(), &error);
        ASSERT_TRUE(conn) << error.toStdString();
        ASSERT_TRUE(conn->execRaw(QStringLiteral("DROP TABLE IF EXISTS t_restart")));
        ASSERT_TRUE(conn->execRaw(QStringLiteral("CREATE TABLE t_restart (k INTEGER PRIMARY KEY, v TEXT)")));
    }
    void TearDown() override
    {
        IsEnglish = false;
        if (conn)
            conn->close();
    }
    int rows() { return conn->scalar(QStringLiteral("SELECT COUNT(*) FROM t_restart")).toInt(); }

    ConnectionPtr conn;
};

} // namespace

TEST_F(ServerRestartTest, TheStatementAfterARestartSaysTheConnectionWasRestoredAndTheNextOneRuns)
{
    const QString insert = QStringLiteral("INSERT INTO t_restart (k, v) VALUES (?, ?)");
    for (const bool english : {false, true}) {
        IsEnglish = english;
        const int k = english ? 10 : 20;
        // A statement the connection keeps prepared, before and after the restart.
        ASSERT_TRUE(conn->exec(insert, {k, QStringLiteral("before")})) << conn->lastError().toStdString();
        ASSERT_TRUE(cluster().restart());
        EXPECT_FALSE(conn->exec(insert, {k + 1, QStringLiteral("after")}));
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored) << conn->lastDriverError().toStdString();
        EXPECT_TRUE(test::ToldAsDbFault(conn->lastError(), DbFault::ConnectionRestored));
        EXPECT_TRUE(conn->isOpen());
        ASSERT_TRUE(conn->exec(insert, {k + 1, QStringLiteral("again")})) << conn->lastError().toStdString();
    }
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT v FROM t_restart WHERE k = ?"), {21}).toString(), QStringLiteral("again"));
    EXPECT_EQ(rows(), 4);
}

TEST_F(ServerRestartTest, AServerThatStaysDownIsReportedAndReachedAgainOnceItIsBack)
{
    ASSERT_TRUE(cluster().stopNow());
    const Recordset down = conn->query(QStringLiteral("SELECT COUNT(*) FROM t_restart"));
    const DbFault fault = conn->lastFault();
    const QString shown = conn->lastError();
    // Still down: the next statement says the same, not that nothing is open.
    EXPECT_FALSE(conn->exec(QStringLiteral("DELETE FROM t_restart")));
    const DbFault stillDown = conn->lastFault();
    ASSERT_TRUE(cluster().start());
    EXPECT_FALSE(down.isOpen());
    EXPECT_EQ(fault, DbFault::ConnectionLost);
    EXPECT_TRUE(test::ToldAsDbFault(shown, DbFault::ConnectionLost));
    EXPECT_EQ(stillDown, DbFault::ConnectionLost);
    // Back: the statement runs on a connection made again with the same settings.
    const Recordset back = conn->query(QStringLiteral("SELECT COUNT(*) FROM t_restart"));
    EXPECT_TRUE(back.isOpen()) << conn->lastError().toStdString();
    EXPECT_TRUE(conn->lastError().isEmpty());
}

TEST_F(ServerRestartTest, ATransactionCutOffByARestartFailsAsAWholeAndNoneOfItRunsAfterwards)
{
    const QString insert = QStringLiteral("INSERT INTO t_restart (k, v) VALUES (?, ?)");
    {
        Transaction tx(*conn);
        ASSERT_TRUE(tx.isActive());
        ASSERT_TRUE(conn->exec(insert, {1, QStringLiteral("one")}));
        ASSERT_TRUE(cluster().restart());
        EXPECT_FALSE(conn->exec(insert, {2, QStringLiteral("two")}));
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored);
        // The rest of the transaction does not run on the new connection.
        EXPECT_FALSE(conn->exec(insert, {3, QStringLiteral("three")}));
        EXPECT_FALSE(tx.commit());
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored);
    }
    EXPECT_EQ(rows(), 0) << conn->lastError().toStdString();
    // Cut off at its commit: the commit fails and the connection is not left waiting for an end.
    {
        Transaction tx(*conn);
        ASSERT_TRUE(conn->exec(insert, {5, QStringLiteral("five")}));
        ASSERT_TRUE(cluster().restart());
        EXPECT_FALSE(tx.commit());
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored);
    }
    EXPECT_EQ(rows(), 0) << conn->lastError().toStdString();
    // The connection takes new work.
    {
        Transaction tx(*conn);
        ASSERT_TRUE(conn->exec(insert, {4, QStringLiteral("four")}));
        ASSERT_TRUE(tx.commit()) << conn->lastError().toStdString();
    }
    EXPECT_EQ(rows(), 1);
}

namespace {

// Every way the program reads, each with and without values: true when it read.
struct ReadPath {
    const char* name;
    std::function<bool(Connection&)> read;
};

std::vector<ReadPath> readPaths()
{
    const QString all = QStringLiteral("SELECT k, v FROM t_restart ORDER BY k");
    const QString some = QStringLiteral("SELECT k, v FROM t_restart WHERE k >= ? ORDER BY k");
    auto raw = [](Connection& c, const QString& sql, const QVariantList& values) {
        RawRowSink sink;
        sink.start = [](const QStringList&) {};
        sink.row = [](const RawCell*) {};
        return c.selectRaw(sql, values, sink) == RawRead::Done;
    };
    auto select = [](Connection& c, const QString& sql, const QVariantList& values) {
        return c.select(sql, values, [](QSqlQuery& q) {
            while (q.next()) {
            }
            return q.lastError().type() == QSqlError::NoError;
        });
    };
    return {
        {"query", [=](Connection& c) { return c.query(all).isOpen(); }},
        {"query with values", [=](Connection& c) { return c.query(some, {0}).isOpen(); }},
        {"scalar", [](Connection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM t_restart")).isValid(); }},
        {"scalar with values",
         [](Connection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM t_restart WHERE k >= ?"), {0}).isValid(); }},
        {"select", [=](Connection& c) { return select(c, all, {}); }},
        {"select with values", [=](Connection& c) { return select(c, some, {0}); }},
        {"direct read", [=](Connection& c) { return raw(c, all, {}); }},
        {"direct read with values", [=](Connection& c) { return raw(c, some, {0}); }},
    };
}

} // namespace

// The first read after a restart fails on every path and says the connection
// was restored (the server is up again), and the same read then runs.
TEST_F(ServerRestartTest, EveryReadAfterARestartSaysTheConnectionWasRestoredAndTheNextOneRuns)
{
    ASSERT_TRUE(conn->exec(QStringLiteral("INSERT INTO t_restart (k, v) VALUES (?, ?)"), {1, QStringLiteral("one")}));
    for (const ReadPath& path : readPaths()) {
        SCOPED_TRACE(path.name);
        ASSERT_TRUE(path.read(*conn)) << conn->lastError().toStdString();
        ASSERT_TRUE(cluster().restart());
        EXPECT_FALSE(path.read(*conn));
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored) << conn->lastError().toStdString();
        EXPECT_TRUE(test::ToldAsDbFault(conn->lastError(), DbFault::ConnectionRestored));
        EXPECT_TRUE(path.read(*conn)) << conn->lastError().toStdString();
        EXPECT_TRUE(conn->lastError().isEmpty()) << conn->lastError().toStdString();
    }
}

// With the server down every read fails and says the connection could not be
// restored, in the run's language; once it is up the same read runs.
TEST_F(ServerRestartTest, EveryReadWhileTheServerIsDownSaysItCouldNotReconnect)
{
    ASSERT_TRUE(cluster().stopNow());
    for (const bool english : {false, true}) {
        IsEnglish = english;
        for (const ReadPath& path : readPaths()) {
            SCOPED_TRACE(path.name);
            EXPECT_FALSE(path.read(*conn));
            EXPECT_EQ(conn->lastFault(), DbFault::ConnectionLost) << conn->lastError().toStdString();
            EXPECT_TRUE(conn->lastError().startsWith(DbFaultText(DbFault::ConnectionLost))) << conn->lastError().toStdString();
        }
    }
    ASSERT_TRUE(cluster().start());
    for (const ReadPath& path : readPaths())
        EXPECT_TRUE(path.read(*conn)) << path.name << ": " << conn->lastError().toStdString();
}

// A read whose session ends part way through its rows (an administrator ends
// it, the server restarts under it) says the connection was restored, and the
// same read then runs whole.
TEST_F(ServerRestartTest, AReadCutOffPartWaySaysTheConnectionWasRestored)
{
    ConnectionPtr admin = Connection::open(cluster().settings());
    ASSERT_TRUE(admin);
    // Half way the session that began the read waits, with the first half of
    // its rows sent, until it is ended; a session made afresh does not wait.
    const QString rows = QStringLiteral("SELECT g FROM generate_series(1, 20000) g WHERE g > %1 AND (g <> 10000 OR "
                                        "pg_sleep(CASE WHEN pg_backend_pid() = %2 THEN 60 ELSE 0 END) IS NULL)");
    // The rows read; the session is ended at the first.
    using Read = std::function<bool(const QString& sql, const QVariantList& values, const std::function<void()>& each)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"select", [&](const QString& sql, const QVariantList& values, const std::function<void()>& each) {
             return conn->select(sql, values, [&](QSqlQuery& q) {
                 while (q.next())
                     each();
                 return q.lastError().type() == QSqlError::NoError;
             });
         }},
        {"direct read with values", [&](const QString& sql, const QVariantList& values, const std::function<void()>& each) {
             RawRowSink sink;
             sink.start = [](const QStringList&) {};
             sink.row = [&](const RawCell*) { each(); };
             return conn->selectRaw(sql, values, sink) == RawRead::Done;
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        const QVariant pid = conn->scalar(QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_TRUE(pid.isValid());
        const bool withValues = name != std::string_view("select");
        const QString sql = withValues ? rows.arg(QStringLiteral("?"), QStringLiteral("?")) : rows.arg(0).arg(pid.toInt());
        const QVariantList values = withValues ? QVariantList{0, pid} : QVariantList{};
        int count = 0;
        EXPECT_FALSE(read(sql, values, [&] {
            if (++count == 1)
                admin->scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
        }));
        EXPECT_LT(count, 10000);
        EXPECT_EQ(conn->lastFault(), DbFault::ConnectionRestored) << conn->lastError().toStdString();
        count = 0;
        EXPECT_TRUE(read(sql, values, [&] { ++count; })) << conn->lastError().toStdString();
        EXPECT_EQ(count, 19999);
    }
}
