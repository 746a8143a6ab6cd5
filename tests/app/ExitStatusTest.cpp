// Every executable of the project runs to its end and exits with status 0: the
// program itself through start-up, sign-in and the confirmed quit (answered by
// its test drive, TEMVORA_TEST_DRIVE), on the file database and on a server, and
// the database tool, the terminal simulator and a benchmark program. A process
// that tears Qt down before its connections crashes on the way out.
#include "TestDb.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace temvora;

namespace {

QString bin(const QString& name)
{
    return qEnvironmentVariable("TEMVORA_BUILD_DIR") + QStringLiteral("/bin/") + name;
}

struct Outcome {
    bool crashed = true;
    int code = -1;
    QString errors;
};

Outcome finish(QProcess& p, int waitMs)
{
    Outcome r;
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.errors = QStringLiteral("did not end: ");
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = r.crashed ? -1 : p.exitCode();
    r.errors += QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int waitMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return Outcome{true, -1, QStringLiteral("cannot start ") + program + QStringLiteral(": ") + p.errorString()};
    return finish(p, waitMs);
}

class ExitStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        home_ = dir_.filePath(QStringLiteral("home"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("TEMVORA_HOME"), home_);
        env_.insert(QStringLiteral("TEMVORA_KEYFILE"), dir_.filePath(QStringLiteral("machine.key")));
        const Outcome tool = run(bin(QStringLiteral("temvora-dbtool")),
                             {QStringLiteral("home"), home_, QStringLiteral("--source-dir"),
                              qEnvironmentVariable("TEMVORA_SOURCE_DIR")},
                             env_, 600000);
        ASSERT_FALSE(tool.crashed) << tool.errors.toStdString();
        ASSERT_EQ(tool.code, 0) << tool.errors.toStdString();
    }
    // The program from start-up to the confirmed quit, signed in as user.
    Outcome program(const QString& accountSet, const QString& user, const QString& steps = QString())
    {
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("TEMVORA_TEST_DRIVE"), accountSet + QLatin1Char(',') + user + QLatin1Char(',') + user
                                                            + (steps.isEmpty() ? QString() : QLatin1Char(',') + steps));
        return run(bin(QStringLiteral("Temvora")), {}, env);
    }
    QTemporaryDir dir_;
    QString home_;
    QProcessEnvironment env_;
};

void expectSignedInAndQuit(const Outcome& r)
{
    EXPECT_FALSE(r.crashed) << r.errors.toStdString();
    EXPECT_EQ(r.code, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QStringLiteral("window frmLogin"))) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QStringLiteral("box 是否退出Ardentis?"))) << r.errors.toStdString();
}

} // namespace

TEST_F(ExitStatusTest, TheProgramEndsCleanlyAfterSignInAndQuitOnBothEngines)
{
    for (const char* user : {"admin", "demo"}) {
        SCOPED_TRACE(user);
        expectSignedInAndQuit(program(QStringLiteral("demo"), QString::fromLatin1(user)));
    }

    if (!test::PostgresConfigured()) {
        if (test::PostgresRequired())
            FAIL() << "PostgreSQL is required but TEMVORA_TEST_PGHOST is not set";
        return;
    }
    // The formal account set on a server: a demonstration database of its own.
    test::FreshDatabase server;
    QString error;
    ASSERT_TRUE(test::MakeFreshDatabase(Engine::Postgres, dbsetup::DatabaseKind::Demo, dir_.path(), &server, &error))
        << error.toStdString();
    struct Drop {
        test::FreshDatabase db;
        ~Drop() { test::DropFreshDatabase(db); }
    } drop{server};
    const QString ini = home_ + QStringLiteral("/BarCode.INI");
    const QString wq = home_ + QStringLiteral("/BarCode.wq");
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, server.settings.database));
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini,
                               server.settings.host + QLatin1Char(':') + QString::number(server.settings.port)));
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::DbType, wq, Base64Encode(QStringLiteral("SQLServer"))));
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::UsrName, wq, Base64Encode(server.settings.user)));
    qputenv("TEMVORA_KEYFILE", env_.value(QStringLiteral("TEMVORA_KEYFILE")).toLocal8Bit());
    ASSERT_TRUE(WriteServerPassword(wq, server.settings.password));
    expectSignedInAndQuit(program(QStringLiteral("general"), QStringLiteral("admin")));
}

// The driven run says what it took: the memory at the signed-in window, and with
// the summary step the asset summary's query with the rows and text it showed.
TEST_F(ExitStatusTest, TheDrivenRunReportsTheSignedInWindowAndTheSummaryQuery)
{
    const Outcome r = program(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("summary"));
    expectSignedInAndQuit(r);
    const QRegularExpression signedIn(QStringLiteral("test drive: signed in: peak_kB (\\d+) resident_kB (\\d+) anon_kB \\d+ login_ms "));
    const QRegularExpressionMatch in = signedIn.match(r.errors);
    ASSERT_TRUE(in.hasMatch()) << r.errors.toStdString();
    EXPECT_GE(in.captured(1).toLongLong(), in.captured(2).toLongLong());
    const QRegularExpression summary(
        QStringLiteral("test drive: summary: rows (\\d+) text_bytes (\\d+) opened_kB \\d+ peak_kB \\d+ resident_kB \\d+ "
                       "anon_kB (\\d+) anon_peak_kB (\\d+) seconds "));
    const QRegularExpressionMatch query = summary.match(r.errors);
    ASSERT_TRUE(query.hasMatch()) << r.errors.toStdString();
    EXPECT_GT(query.captured(1).toInt(), 1); // the demonstration's assets and the totals row
    EXPECT_GT(query.captured(2).toLongLong(), 0);
    // The peak of the anonymous memory during the query is at least what it left.
    EXPECT_GE(query.captured(4).toLongLong(), query.captured(3).toLongLong());
    // The summary ran between the sign-in and the quit.
    EXPECT_LT(in.capturedStart(), query.capturedStart());
    EXPECT_LT(query.capturedStart(), r.errors.indexOf(QStringLiteral("box 是否退出Ardentis?")));
}

TEST_F(ExitStatusTest, TheToolsAndABenchmarkEndCleanly)
{
    // The database tool has just prepared the home (SetUp); it also builds a file.
    const Outcome tool = run(bin(QStringLiteral("temvora-dbtool")),
                         {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("formal"),
                          QStringLiteral("--sqlite"), dir_.filePath(QStringLiteral("formal.dat"))},
                         env_);
    EXPECT_FALSE(tool.crashed) << tool.errors.toStdString();
    EXPECT_EQ(tool.code, 0) << tool.errors.toStdString();

    // The simulator serves until it is told to stop.
    {
        QProcess sim;
        sim.setProcessEnvironment(env_);
        sim.start(bin(QStringLiteral("temvora-terminal-sim")), {QStringLiteral("--root"), dir_.path()});
        ASSERT_TRUE(sim.waitForStarted(10000));
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        EXPECT_TRUE(sim.readAllStandardOutput().startsWith("device: "));
        sim.terminate();
        const Outcome r = finish(sim, 10000);
        EXPECT_FALSE(r.crashed) << r.errors.toStdString();
        EXPECT_EQ(r.code, 0) << r.errors.toStdString();
    }

    // A benchmark program that keeps its databases open to the end of main.
    if (!QFileInfo::exists(bin(QStringLiteral("basedata_bench"))))
        GTEST_SKIP() << "the benchmarks are not built";
    const Outcome bench = run(bin(QStringLiteral("basedata_bench")),
                          {QStringLiteral("--benchmark_filter=BM_ReadCategoryRows"),
                           QStringLiteral("--benchmark_min_time=0.01")},
                          env_, 300000);
    EXPECT_FALSE(bench.crashed) << bench.errors.toStdString();
    EXPECT_EQ(bench.code, 0) << bench.errors.toStdString();
}
