// A PostgreSQL cluster of a test's own in a temporary folder, on a free port of
// the loopback address, that the test may stop and start again as a crash or a
// power cut would (never the shared server). The server refuses to run as root,
// so root runs its tools as the "postgres" user, as the CI script does.
#pragma once

#include "TestDb.h"

#include "core/Connection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace temvora::test {

inline const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// A free TCP port on the loopback address, as the system hands one out.
inline int FreeLoopbackPort()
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

// A test suite with a cluster of its own, made once for the suite; where none
// can be made here each test is skipped, or fails when PostgreSQL is required
// (TEMVORA_TEST_REQUIRE_PG=1).
class ClusterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        skipReason_ = ThrowawayCluster::unavailable();
        if (!skipReason_.isEmpty())
            return;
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
            if (PostgresRequired())
                FAIL() << "PostgreSQL is required (TEMVORA_TEST_REQUIRE_PG=1): " << skipReason_.toStdString();
            GTEST_SKIP() << skipReason_.toStdString();
        }
        ASSERT_TRUE(cluster_) << failure_.toStdString();
    }
    static ThrowawayCluster& cluster() { return *cluster_; }

    static inline ThrowawayCluster* cluster_ = nullptr;
    static inline QString skipReason_;
    static inline QString failure_;
};

} // namespace temvora::test
