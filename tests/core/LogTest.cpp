// The program's log: where it lies for each kind of home, what reaches it (the
// boxes the operator was shown with their detail, database failures with their
// code on both engines), that it stays owner-only and small as it turns over,
// and that a secret the program was told of never reaches a line.
#include "FileMode.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/Log.h"
#include "core/MessageHook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A log of its own for a test, removed with it.
struct TestLog {
    QTemporaryDir dir;
    QString file;
    explicit TestLog(qint64 maxBytes = 1024 * 1024, int keep = 3)
    {
        file = dir.filePath(QStringLiteral("state/temvora/temvora.log"));
        LogOptions o;
        o.file = file;
        o.maxBytes = maxBytes;
        o.keep = keep;
        o.toStandardError = false;
        EXPECT_TRUE(InstallLog(QStringLiteral("LogTest"), o));
    }
    ~TestLog() { RemoveLog(); }
    QString text() const { return readAll(file); }
};

// Restores an environment variable as it was.
struct EnvSet {
    QByteArray name, old;
    bool had;
    EnvSet(const char* n, const QString& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        value.isNull() ? qunsetenv(n) : qputenv(n, value.toLocal8Bit());
    }
    ~EnvSet() { had ? qputenv(name.constData(), old) : qunsetenv(name.constData()); }
};

} // namespace

TEST(Log, LiesInTheStateFolderOrInAHomeNamedByTheEnvironment)
{
    QTemporaryDir dir;
    const EnvSet state("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")));
    {
        const EnvSet home("TEMVORA_HOME", QString());
        EXPECT_EQ(LogFilePath(), dir.filePath(QStringLiteral("state/temvora/temvora.log")));
    }
    {
        const EnvSet home("TEMVORA_HOME", dir.filePath(QStringLiteral("shared")));
        EXPECT_EQ(LogFilePath(), dir.filePath(QStringLiteral("shared/log/temvora.log")));
    }
    // A relative state folder is no folder of the standard: the home's default.
    const EnvSet relative("XDG_STATE_HOME", QStringLiteral("relative/state"));
    const EnvSet home("TEMVORA_HOME", QString());
    EXPECT_EQ(LogFilePath(), QDir::homePath() + QStringLiteral("/.local/state/temvora/temvora.log"));
}

TEST(Log, BoxesAndMessagesReachTheOwnerOnlyFileWithTheirDetail)
{
    TestLog log;
    test::MessageRecorder boxes;
    MessageRequest r;
    r.text = QStringLiteral("缺少打印配置文件！");
    r.detail = QStringLiteral("/home/u/.local/share/temvora/PrinterSelect.ini");
    r.lines = {QStringLiteral("BJ00000001"), QStringLiteral("BJ00000002")};
    ShowMessage(r);
    qCWarning(lcImport) << "two lines\nof one message";
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("temvora.ui: box [Ardentis] 缺少打印配置文件！\n    "
                                             "/home/u/.local/share/temvora/PrinterSelect.ini\n    BJ00000001")))
        << text.toStdString();
    // A message of several lines stays one entry: its later lines are indented.
    EXPECT_TRUE(text.contains(QStringLiteral("warning temvora.import: two lines\n    of one message"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LogTest["))) << "the program heads each line";
    EXPECT_EQ(test::FileMode(log.file), 0600u);
    EXPECT_EQ(test::FileMode(QFileInfo(log.file).absolutePath()), 0700u);
    // Detail stays out unless asked for.
    qCDebug(lcDb) << "detail";
    EXPECT_FALSE(log.text().contains(QStringLiteral("detail")));
}

TEST(Log, TurnsOverWhenFullKeepingAFewFiles)
{
    TestLog log(4096, 2);
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i)
        qCWarning(lcPrint).noquote() << i << line;
    // 100 lines of about 260 bytes fill about six files: two are kept besides the
    // current one, each no larger than the limit and one line.
    EXPECT_TRUE(QFile::exists(log.file + QStringLiteral(".1")));
    EXPECT_TRUE(QFile::exists(log.file + QStringLiteral(".2")));
    EXPECT_FALSE(QFile::exists(log.file + QStringLiteral(".3")));
    for (const QString& f : {log.file, log.file + QStringLiteral(".1"), log.file + QStringLiteral(".2")}) {
        EXPECT_LE(QFileInfo(f).size(), 4096 + 400) << f.toStdString();
        EXPECT_EQ(test::FileMode(f), 0600u) << f.toStdString();
    }
    // The newest line is in the current file, the oldest ones are gone.
    EXPECT_TRUE(log.text().contains(QStringLiteral(" 99 ")));
    const QString kept = readAll(log.file + QStringLiteral(".2")) + readAll(log.file + QStringLiteral(".1")) + log.text();
    EXPECT_FALSE(kept.contains(QStringLiteral("temvora.print: 0 ")));
}

TEST(Log, ASecretNeverReachesALine)
{
    TestLog log;
    AddLogSecret(QStringLiteral("s3cr;et'pw"));
    AddLogSecret(QStringLiteral("VFZQMQ==sealedvalue"));
    test::MessageRecorder boxes;
    ShowMessage(QStringLiteral("password authentication failed for s3cr;et'pw"));
    qCWarning(lcDb) << "USRPWD=VFZQMQ==sealedvalue";
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral("s3cr;et'pw"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("sealedvalue"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("***")), 2) << text.toStdString();
}

// A refused statement is logged with the engine's code of it.
class LogDbTest : public test::DbTest {};

TEST_P(LogDbTest, AFailedStatementIsLoggedWithItsCode)
{
    TestLog log;
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartId, fDepartName) VALUES ('L1', 'a')")));
    EXPECT_FALSE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartId, fDepartName) VALUES ('L1', 'b')")));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(isSqlite() ? QStringLiteral("temvora.db: statement failed (SQLite code ")
                                         : QStringLiteral("temvora.db: statement failed (SQLSTATE 23505)")))
        << text.toStdString();
}

TEMVORA_INSTANTIATE_DB_TEST(LogDbTest);
