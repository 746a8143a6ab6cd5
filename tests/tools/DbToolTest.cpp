// The database tool as operators and scripts run it: the built executable, its
// exit codes and messages, the application home it prepares, and databases on
// both engines that it builds without overwriting what exists.
#include "TestDb.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace temvora;

namespace {

// The code stays -1 when the tool cannot be started or crashes; a normal exit on Unix gives 0 to
// 255, so the two cannot be confused.
struct Outcome {
    int code = -1;
    QString messages;
};

// Runs the executable from the build folder and waits for it. Only standard error is collected, so
// the usage text, progress lines and errors that the tests look for must all appear there.
Outcome runTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                const QString& workingDirectory = QString())
{
    QProcess p;
    // This replaces the whole environment rather than adding to it, so callers start from a copy
    // of the system's and change that.
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(qEnvironmentVariable("TEMVORA_BUILD_DIR") + QStringLiteral("/bin/temvora-dbtool"), args);
    Outcome o;
    if (!p.waitForStarted(10000)) {
        o.messages = QStringLiteral("cannot start the tool: ") + p.errorString();
        return o;
    }
    p.waitForFinished(300000);
    // An exit code has a meaning only after a normal exit, hence the -1 for a crash.
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.messages = QString::fromLocal8Bit(p.readAllStandardError());
    return o;
}

// Counts the rows through a connection of its own. When the database does not open, the failure is
// recorded and -1 returned, which no expected count matches. The table name goes into the SQL as
// plain text, so pass only fixed names.
int countIn(const QString& file, const QString& table)
{
    ConnectionSettings s;
    s.sqliteFile = file;
    QString error;
    ConnectionPtr conn = Connection::open(s, &error);
    // EXPECT and not ASSERT, because the fatal macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(conn) << error.toStdString();
    return conn ? conn->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt() : -1;
}

// Creates missing parent folders, so a test can write into a home that does not exist yet. Opening
// for writing alone truncates, and the file is closed on return, before the tool reads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives empty bytes for a missing file, so comparisons with expected content fail by themselves.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the read and write bits of group and others: mode 0600 passes, while 0644 leaves two
// bits standing and fails. Execute bits are not considered. A missing file has no bits and passes
// too, so the callers also check each file's content or size.
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    return (QFile::permissions(path) & others) == QFileDevice::Permissions();
}

} // namespace

// Gives each test a small source tree of its own under a temporary folder. home_ is only a path at
// first: the tool, or a test that wants an earlier home, has to create it.
class DbToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        source_ = dir_.filePath(QStringLiteral("src"));
        home_ = dir_.filePath(QStringLiteral("home"));
        writeFile(source_ + QStringLiteral("/dist/home/BarCode.INI"), "[DBSERVER]\r\nDBNAME=KOVRAN\r\n");
        writeFile(source_ + QStringLiteral("/dist/home/PrinterSelect.ini"), "[PRINTER]\r\n");
        // Present only so that a test can show it is left out of the home.
        writeFile(source_ + QStringLiteral("/dist/home/.gitattributes"), "* binary\n");
    }
    QTemporaryDir dir_;
    QString source_;
    QString home_;
};

TEST_F(DbToolTest, HomeHoldsTheShippedFilesFoldersDatabasesAndLoadScripts)
{
    const Outcome o = runTool({QStringLiteral("home"), home_, QStringLiteral("--source-dir"), source_});
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    EXPECT_TRUE(o.messages.contains(QLatin1String("Temvora.dat"))) << "progress lines name what is built";
    for (const char* sub : {"database", "backup", "cache", "HT470Cache", "images", "sql"})
        EXPECT_TRUE(QFileInfo(home_ + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
    EXPECT_EQ(readFile(home_ + QStringLiteral("/BarCode.INI")), QByteArray("[DBSERVER]\r\nDBNAME=KOVRAN\r\n"));
    EXPECT_TRUE(QFile::exists(home_ + QStringLiteral("/PrinterSelect.ini")));
    EXPECT_FALSE(QFile::exists(home_ + QStringLiteral("/.gitattributes"))) << "repository files stay out";

    // The three databases differ in what they start with: the formal one has no assets, classes or
    // users, the demo has 315 assets, and the standard one has 12 classes but no assets.
    const QString formal = home_ + QStringLiteral("/database/Temvora.dat");
    const QString demo = home_ + QStringLiteral("/database/QorDemo.dat");
    const QString standard = home_ + QStringLiteral("/database/TemvoraStandard.dat");
    EXPECT_EQ(countIn(formal, QStringLiteral("tAssetsStock")), 0);
    EXPECT_EQ(countIn(formal, QStringLiteral("tStyle")), 0);
    EXPECT_EQ(countIn(formal, QStringLiteral("userid")), 0) << "the first formal start creates the administrators";
    EXPECT_EQ(countIn(demo, QStringLiteral("tAssetsStock")), 315);
    EXPECT_EQ(countIn(standard, QStringLiteral("tAssetsStock")), 0);
    EXPECT_EQ(countIn(standard, QStringLiteral("tStyle")), 12);
    for (const char* script : {"insert_TStyle_Standard.sql", "insert_TStyleExtendDscp_Standard.sql"})
        EXPECT_GT(QFileInfo(home_ + QStringLiteral("/sql/") + QLatin1String(script)).size(), 0) << script;
    // Covers databases, settings and scripts alike, since copied files and files the tool builds
    // must all end up closed to other users.
    for (const QString& f : {formal, demo, standard, home_ + QStringLiteral("/BarCode.INI"),
                             home_ + QStringLiteral("/sql/insert_TStyle_Standard.sql")})
        EXPECT_TRUE(ownerOnly(f)) << f.toStdString();
}

TEST_F(DbToolTest, HomeInstallsTheHelpFromARelativeSourceAndNamesItInAKeptSettingsFile)
{
    // Replaces the settings file from SetUp with one that names a help page, which is what the
    // tool has to carry over to the kept file.
    writeFile(source_ + QStringLiteral("/dist/home/BarCode.INI"),
              "[DBSERVER]\r\nDBNAME=KOVRAN\r\n[TOOLS]\r\nHelpFile=help/index.html\r\n");
    writeFile(source_ + QStringLiteral("/dist/home/help/index.html"), "<html></html>");
    // The settings of an earlier home, from before it had help: kept, and told of it.
    const QString ini = home_ + QStringLiteral("/BarCode.INI");
    writeFile(ini, "[DBSERVER]\r\nDBNAME=MINE\r\n");
    // Both folders are given relative to the working directory, dir_, so they mean the same places
    // as home_ and source_. A tool that mishandled relative sources would place the files under a
    // wrong subfolder.
    const Outcome o = runTool({QStringLiteral("home"), QStringLiteral("home"), QStringLiteral("--source-dir"),
                               QStringLiteral("src")},
                              QProcessEnvironment::systemEnvironment(), dir_.path());
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    for (const char* shipped : {"PrinterSelect.ini", "help/index.html"})
        EXPECT_TRUE(QFileInfo(home_ + QLatin1Char('/') + QLatin1String(shipped)).isFile()) << shipped;
    EXPECT_FALSE(QFileInfo::exists(home_ + QStringLiteral("/dist"))) << "the shipped files lie at the home's top";
    // The name from the earlier home wins over the shipped KOVRAN, so the file was extended and
    // not replaced.
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::DbName, ini), QStringLiteral("MINE"));
    // The value is taken as relative to the home and must lead to a file that was really installed
    // there.
    const QString help = ReadIniString(IniTools::Section, IniTools::HelpFile, ini);
    EXPECT_TRUE(!help.isEmpty() && QFileInfo(home_ + QLatin1Char('/') + help).isFile()) << help.toStdString();
    EXPECT_TRUE(ownerOnly(ini));
}

TEST_F(DbToolTest, HomeKeepsWhatExistsUnlessReplaced)
{
    ASSERT_EQ(runTool({QStringLiteral("home"), home_, QStringLiteral("--source-dir"), source_}).code, 0);
    const QString ini = home_ + QStringLiteral("/BarCode.INI");
    const QString demo = home_ + QStringLiteral("/database/QorDemo.dat");
    // The settings shipped by this fixture name no help page, so there is nothing to add and the
    // kept file must stay the same to the byte.
    writeFile(ini, "edited");
    {
        // The inner block ends this connection before the tool is run on the same file. Deleting
        // the assets marks the database: a rebuild would bring back 315 rows.
        ConnectionSettings s;
        s.sqliteFile = demo;
        ConnectionPtr conn = Connection::open(s);
        ASSERT_TRUE(conn);
        ASSERT_TRUE(conn->exec(QStringLiteral("DELETE FROM tAssetsStock")));
    }
    Outcome o = runTool({QStringLiteral("home"), home_, QStringLiteral("--source-dir"), source_});
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    EXPECT_TRUE(o.messages.contains(QLatin1String("kept")));
    EXPECT_EQ(readFile(ini), QByteArray("edited"));
    EXPECT_EQ(countIn(demo, QStringLiteral("tAssetsStock")), 0) << "the operator's data survives";

    // With --replace both marks must vanish: the shipped settings return and the demo again holds
    // its 315 assets.
    o = runTool({QStringLiteral("home"), home_, QStringLiteral("--source-dir"), source_, QStringLiteral("--replace")});
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    EXPECT_EQ(readFile(ini), QByteArray("[DBSERVER]\r\nDBNAME=KOVRAN\r\n"));
    EXPECT_EQ(countIn(demo, QStringLiteral("tAssetsStock")), 315);
}

TEST_F(DbToolTest, StandardDemoHomeOpensItsFormalSetUnderTheNationalScheme)
{
    // With this option the formal database is filled, unlike in a plain home, where it has no
    // classes, assets or users. The separate demo database keeps its usual 315 assets.
    const Outcome o = runTool({QStringLiteral("home"), home_, QStringLiteral("--source-dir"), source_,
                               QStringLiteral("--standard-demo")});
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    const QString formal = home_ + QStringLiteral("/database/Temvora.dat");
    EXPECT_EQ(countIn(formal, QStringLiteral("tStyle")), 12) << "the national classes alone";
    EXPECT_GE(countIn(formal, QStringLiteral("tAssetsStock")), 11);
    EXPECT_EQ(countIn(formal, QStringLiteral("userid")), 2) << "signs in as the demonstration does";
    EXPECT_EQ(countIn(home_ + QStringLiteral("/database/QorDemo.dat"), QStringLiteral("tAssetsStock")), 315);
    const QByteArray ini = readFile(home_ + QStringLiteral("/BarCode.INI"));
    // The shipped file in source_ has no such entry, so the tool must have written it, while the
    // DBNAME line beside it is kept.
    EXPECT_TRUE(ini.contains("ASSETSTYLE=STANDARD")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("DBNAME=KOVRAN")) << "the rest of the shipped file stays";
    EXPECT_TRUE(ownerOnly(home_ + QStringLiteral("/BarCode.INI")));
}

TEST_F(DbToolTest, WrongCommandLinesAreRefusedWithUsage)
{
    const QString file = dir_.filePath(QStringLiteral("x.dat"));
    // In order: no command, an unknown one, no kind, an unknown kind, no target, an asset count
    // for a kind that takes none, a count that is not a number, an option without its value, and a
    // home without a folder.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("build")},
        {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("nope"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("formal")},
        {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("demo"), QStringLiteral("--assets"),
         QStringLiteral("5"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("large"), QStringLiteral("--assets"),
         QStringLiteral("many"), QStringLiteral("--sqlite"), file},
        {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("formal"), QStringLiteral("--sqlite")},
        {QStringLiteral("home")},
    };
    for (const QStringList& args : cases) {
        const Outcome o = runTool(args);
        // Exit code 2 is kept for a wrong command line; a well-formed command that cannot be
        // carried out gives 1, as the tests below expect.
        EXPECT_EQ(o.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(o.messages.contains(QLatin1String("usage:"))) << args.join(QLatin1Char(' ')).toStdString();
    }
    // Several cases name this file as their target, so its absence shows that the arguments are
    // checked before anything is created.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DbToolTest, SqliteBuildRefusesToOverwriteWithoutReplace)
{
    const QString file = dir_.filePath(QStringLiteral("large.dat"));
    const QStringList args = {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("large"),
                              QStringLiteral("--assets"), QStringLiteral("50"), QStringLiteral("--sqlite"), file};
    Outcome o = runTool(args);
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    EXPECT_EQ(countIn(file, QStringLiteral("tAssetsStock")), 50);
    // Taken after the count, so that the comparison below covers only what the refused build might
    // do.
    const QByteArray before = readFile(file);
    // Another kind aimed at the same file is refused as well: the existing file decides, not what
    // it contains.
    o = runTool({QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("formal"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.messages.contains(QLatin1String("--replace"))) << o.messages.toStdString();
    EXPECT_EQ(readFile(file), before);
    o = runTool({QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("formal"), QStringLiteral("--sqlite"),
                 file, QStringLiteral("--replace")});
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    // A formal database has no assets, so 0 in place of 50 proves that the old content is gone.
    EXPECT_EQ(countIn(file, QStringLiteral("tAssetsStock")), 0);
}

TEST_F(DbToolTest, ServerBuildCreatesTheDatabaseAndKeepsAnExistingOne)
{
    // Without a server the test is skipped, unless the run declares PostgreSQL required; then a
    // missing setting is a failure and cannot pass unnoticed.
    if (!test::PostgresConfigured()) {
        if (test::PostgresRequired())
            FAIL() << "PostgreSQL is required but TEMVORA_TEST_PGHOST is not set";
        GTEST_SKIP() << "no PostgreSQL server configured (TEMVORA_TEST_PGHOST)";
    }
    const ConnectionSettings server = test::PostgresServer();
    // Written in mixed case: the server keeps the name in lower case.
    const QString name = QStringLiteral("TvTool_%1").arg(getpid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The command line carries only the variable's name and the tool reads the password from its
    // environment, so the password does not show in the argument list.
    env.insert(QStringLiteral("TVTOOL_TEST_PW"), server.password);
    const QStringList args = {QStringLiteral("build"), QStringLiteral("--kind"), QStringLiteral("demo"),
                              QStringLiteral("--pg-host"), server.host, QStringLiteral("--pg-port"),
                              QString::number(server.port), QStringLiteral("--pg-user"), server.user,
                              QStringLiteral("--pg-password-env"), QStringLiteral("TVTOOL_TEST_PW"),
                              QStringLiteral("--pg-db"), name};
    // Drops the database when the test ends, also when an ASSERT returns early. It holds its own
    // copies and is declared before the first build, so every later exit is covered.
    struct Cleanup {
        ConnectionSettings server;
        QString name;
        ~Cleanup() { dbsetup::DropPostgresDatabase(server, name, nullptr); }
    } cleanup{server, name};

    Outcome o = runTool(args, env);
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    ConnectionSettings s = server;
    // Connecting needs the name as the server keeps it, so the mixed-case name is converted first:
    // TvTool_42 becomes tvtool_42.
    s.database = dbsetup::PostgresDatabaseName(name);
    {
        // Each check connects in a block of its own, because PostgreSQL does not drop a database
        // while sessions are open on it and the replacing run has to do just that.
        QString error;
        ConnectionPtr conn = Connection::open(s, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt(), 315);
        // Leaves fewer than 315 assets as a mark, so a later count tells a kept database from a
        // rebuilt one.
        ASSERT_TRUE(conn->exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fAssetType <> '1'")));
    }
    o = runTool(args, env);
    EXPECT_EQ(o.code, 1) << "an existing database is not dropped without --replace";
    EXPECT_TRUE(o.messages.contains(QLatin1String("--replace"))) << o.messages.toStdString();
    {
        ConnectionPtr conn = Connection::open(s);
        ASSERT_TRUE(conn);
        // Still below 315, so the refused run changed nothing back.
        EXPECT_LT(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt(), 315);
    }
    o = runTool(args + QStringList{QStringLiteral("--replace")}, env);
    ASSERT_EQ(o.code, 0) << o.messages.toStdString();
    {
        ConnectionPtr conn = Connection::open(s);
        ASSERT_TRUE(conn);
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt(), 315);
    }
    // A password variable that is not set is an error, not an empty password.
    QProcessEnvironment bare = env;
    bare.remove(QStringLiteral("TVTOOL_TEST_PW"));
    // --replace is given so that the existing database cannot be the reason for the refusal; only
    // the missing variable is left, and the message must name it.
    o = runTool(args + QStringList{QStringLiteral("--replace")}, bare);
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.messages.contains(QLatin1String("TVTOOL_TEST_PW"))) << o.messages.toStdString();
}
