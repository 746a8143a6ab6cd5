// A connection to a PostgreSQL server that is stopped and started again between
// two statements: the first one fails and says, in the run's language, that the
// connection was lost and restored (or could not be), and the connection works
// again without a restart of the program. The server is a throwaway cluster of
// this test, never the shared one.
#include "TestDb.h"

#include "core/Connection.h"
#include "core/DbFault.h"
#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace temvora;

namespace {

const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// A free TCP port on the loopback address, as the system hands one out.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A cluster of its own in a temporary folder. The server refuses to run as root,
// so root runs its tools as the "postgres" user, as the CI script does.
class ThrowawayCluster {
public:
    // Why the cluster cannot be made here ("" when it can).
    static QString unavailable()
    {
        if (!QFile::exists(kPostgresBin + QStringLiteral("/initdb")))
            return QStringLiteral("no PostgreSQL 15 programs in ") + kPostgresBin;
        if (::geteuid() == 0 && !::getpwnam("postgres"))
            return QStringLiteral("running as root without a \"postgres\" user");
        return QString();
    }

    bool create(QString* error)
    {
        if (!dir_.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (::chown(QFile::encodeName(dir_.path()).constData(), pg->pw_uid, pg->pw_gid) != 0)
                return fail(error, QStringLiteral("cannot hand the folder to postgres"));
        }
        port_ = FreeLoopbackPort();
        if (port_ == 0)
            return fail(error, QStringLiteral("no free port"));
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("trust"),
                                            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                                            QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
                 error))
            return false;
        created_ = true;
        return start(error);
    }
    bool start(QString* error = nullptr)
    {
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-l"), dir_.filePath(QStringLiteral("log")), QStringLiteral("-w"),
                    QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                    QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port_).arg(dir_.path()),
                    QStringLiteral("start")},
                   error);
    }
    // Stops the server at once, as a crash or a power cut would.
    bool stopNow(QString* error = nullptr)
    {
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                               QStringLiteral("-w"), QStringLiteral("stop")},
                   error);
    }
    bool restart(QString* error = nullptr) { return stopNow(error) && start(error); }
    ~ThrowawayCluster()
    {
        if (created_)
            stopNow();
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.engine = Engine::Postgres;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port_;
        s.user = QStringLiteral("postgres");
        s.database = QStringLiteral("postgres");
        return s;
    }

private:
    QString data() const { return dir_.filePath(QStringLiteral("data")); }
    static bool fail(QString* error, const QString& why)
    {
        if (error)
            *error = why;
        return false;
    }
    bool run(const QString& tool, const QStringList& args, QString* error)
    {
        QProcess p;
        const QString program = kPostgresBin + QLatin1Char('/') + tool;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(error, tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()));
        return true;
    }

    QTemporaryDir dir_;
    int port_ = 0;
    bool created_ = false;
};

class ServerRestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString why = ThrowawayCluster::unavailable();
        if (!why.isEmpty()) {
            skipReason_ = why;
            return;
        }
        cluster_ = new ThrowawayCluster;
        if (!cluster_->create(&failure_)) {
            delete cluster_;
            cluster_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete cluster_;
        cluster_ = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason_.isEmpty()) {
            if (test::PostgresRequired())
                FAIL() << "PostgreSQL is required (TEMVORA_TEST_REQUIRE_PG=1): " << skipReason_.toStdString();
            GTEST_SKIP() << skipReason_.toStdString();
        }
        ASSERT_TRUE(cluster_) << failure_.toStdString();
        QString error;
        conn = Connection::open(cluster_->settings(), &error);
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
    static ThrowawayCluster& cluster() { return *cluster_; }
    int rows() { return conn->scalar(QStringLiteral("SELECT COUNT(*) FROM t_restart")).toInt(); }

    ConnectionPtr conn;
    static inline ThrowawayCluster* cluster_ = nullptr;
    static inline QString skipReason_;
    static inline QString failure_;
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
