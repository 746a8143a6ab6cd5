// Setvane: what it reads and writes, which mode it starts in, the server database
// it creates (never one that exists), its window in both languages and modes, and
// its command line for scripts; a run that fails leaves the files as they were.
#include "configtool/Form1.h"
#include "configtool/SetvaneConfig.h"
#include "configtool/SetvaneScript.h"
#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ServerAddress.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace temvora;
using namespace temvora::setvane;
using temvora::test::MessageRecorder;

namespace {

// Each test gets its own folder and its own machine key.
class SetvaneFiles : public ::testing::Test {
protected:
    // Only names the two files and creates neither, so a test starts with no INI and no wq unless
    // it writes them itself. SetvaneServer runs this first and then adds its database objects.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a test does not go on
        // with paths in a folder that could not be made.
        ASSERT_TRUE(dir_.isValid());
        // The variable holds a path, not a key, and nothing creates the file here; a later test
        // relies on that when it checks that opening the window leaves no machine.key behind.
        qputenv("TEMVORA_KEYFILE", dir_.filePath(QStringLiteral("machine.key")).toLocal8Bit());
        ini = dir_.filePath(QStringLiteral("BarCode.INI"));
        wq = dir_.filePath(QStringLiteral("BarCode.wq"));
        // The language flag is a global shared by the tests of this process, and the Chinese
        // titles and messages expected below depend on it being off at the start.
        IsEnglish = false;
    }
    // The environment outlives the fixture while its folder does not, so the variable must not
    // stay pointed at a deleted folder.
    void TearDown() override { qunsetenv("TEMVORA_KEYFILE"); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // GoogleTest builds a new fixture object for each test, and QTemporaryDir removes its folder
    // when destroyed, so the files of one test cannot reach the next.
    QTemporaryDir dir_;
    QString ini;
    QString wq;
};

// The SHA-256 of a file's bytes, empty when there is no file.
QByteArray digest(const QString& path)
{
    // An existing but empty file still hashes to 32 bytes, so comparing the digest before and
    // after a run also notices a file that appeared or vanished.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// The bytes a stored value decodes to with coreutils, read as GBK text by iconv.
QString DecodeOutside(const QString& stored)
{
    QProcess p;
    // The stored text goes in as the positional parameter $1, with the second "sh" filling $0, so
    // the shell does not interpret quotes or semicolons in it. printf %s adds no newline that
    // would end up in the decoded value.
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" | base64 -d | iconv -f GBK -t UTF-8"),
                                   QStringLiteral("sh"), stored});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(SetvaneCommandLine, ServerModeOnlyForExactSwitch)
{
    // Blanks around the switch and empty arguments beside it do not count, but the letter's case,
    // the leading slash and a further word do: " /s " starts server mode, while "/S", "-s" and
    // "/s" followed by "x" do not.
    const struct {
        QStringList args;
        bool server;
    } cases[] = {
        {{QStringLiteral("/s")}, true},
        {{QStringLiteral(" /s ")}, true},
        {{QString(), QStringLiteral("/s")}, true},
        {{QStringLiteral("/S")}, false},
        {{QStringLiteral("/s"), QStringLiteral("x")}, false},
        {{QStringLiteral("-s")}, false},
        {{}, false},
    };
    // The arguments are joined with a bar in the failure text, so that blank and empty ones can
    // still be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(IsServerModeCommandLine(c.args), c.server) << c.args.join(QLatin1Char('|')).toStdString();
}

TEST(ServerAddressMapping, LocalSocketOnlyForNamedPipeToTheLocalServer)
{
    // The environment names no server here.
    const QByteArray host = qgetenv("PGHOST"), port = qgetenv("PGPORT");
    // Both variables would change what "(local)" maps to, so they are cleared for the table and
    // put back at the end from the copies taken above.
    qunsetenv("PGHOST");
    qunsetenv("PGPORT");
    const struct {
        const char* server;
        const char* protocol;
        const char* host;
        int port;
    } cases[] = {
        {"(local)", "TCPIP", "localhost", 5432},
        {"(local)", "NamedPipe", "", 5432},
        {"(local)", "", "localhost", 5432},
        {".", "NamedPipe", "", 5432},
        {"", "NamedPipe", "", 5432},
        {"(local)", "namedpipe", "localhost", 5432},
        {"db.example", "NamedPipe", "db.example", 5432},
        {"db.example:6543", "TCPIP", "db.example", 6543},
        {"10.0.0.5,7000", "", "10.0.0.5", 7000},
    };
    for (const auto& c : cases) {
        const ServerAddress a = MapServerAddress(QString::fromUtf8(c.server), QString::fromUtf8(c.protocol));
        EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << c.server << " " << c.protocol;
        EXPECT_EQ(a.port, c.port) << c.server << " " << c.protocol;
    }
    // The main program reads the same keys the same way.
    const bool wasAccess = IsAccess;
    // BuildConnectionSettings takes no arguments: it works from these globals and leaves its
    // result in DatabaseSettings, so they have to be set before each call, and it must be called
    // again after DbProtocol changes.
    IsAccess = false;
    DbServerName = QStringLiteral("(local)");
    DbProtocol = QStringLiteral("NamedPipe");
    BuildConnectionSettings();
    EXPECT_TRUE(DatabaseSettings.host.isEmpty());
    DbProtocol = QStringLiteral("TCPIP");
    BuildConnectionSettings();
    EXPECT_EQ(DatabaseSettings.host, QStringLiteral("localhost"));
    IsAccess = wasAccess;
    // qgetenv returns a null array for a variable that is not set and an empty one for a variable
    // set to nothing; isNull keeps the two apart, so the environment is put back exactly.
    host.isNull() ? qunsetenv("PGHOST") : qputenv("PGHOST", host);
    port.isNull() ? qunsetenv("PGPORT") : qputenv("PGPORT", port);
}

// The local server as PostgreSQL's clients find it when no host is named: PGHOST
// and PGPORT of the environment, else the socket or localhost on 5432; a port
// named with the server comes first.
TEST(ServerAddressMapping, TheLocalServerFollowsPgHostAndPgPortUnlessAPortIsNamed)
{
    // The order of precedence, row by row: a port in the name beats PGPORT ("(local):5434" with
    // PGPORT 5433 gives 5434), PGHOST beats both the socket and localhost, and a PGPORT that is
    // not a number falls back to 5432. The last row shows that a remote name ignores both
    // variables.
    const struct {
        const char* server;
        const char* protocol;
        const char* pghost;  // nullptr: unset
        const char* pgport;
        const char* host;
        int port;
    } cases[] = {
        {"(local)", "NamedPipe", nullptr, "5433", "", 5433},
        {"(local)", "TCPIP", nullptr, "5433", "localhost", 5433},
        {"", "TCPIP", "/var/run/other", "6000", "/var/run/other", 6000},
        {"(local)", "NamedPipe", "10.1.1.1", nullptr, "10.1.1.1", 5432},
        {"(local):5434", "NamedPipe", nullptr, "5433", "", 5434},
        {".,5435", "TCPIP", nullptr, nullptr, "localhost", 5435},
        {"(local)", "NamedPipe", nullptr, "not a port", "", 5432},
        {"db.example", "TCPIP", "10.1.1.1", "5433", "db.example", 5432},
    };
    const QByteArray host = qgetenv("PGHOST"), port = qgetenv("PGPORT");
    for (const auto& c : cases) {
        c.pghost ? qputenv("PGHOST", c.pghost) : qunsetenv("PGHOST");
        c.pgport ? qputenv("PGPORT", c.pgport) : qunsetenv("PGPORT");
        const ServerAddress a = MapServerAddress(QString::fromUtf8(c.server), QString::fromUtf8(c.protocol));
        EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << c.server << " " << c.protocol;
        EXPECT_EQ(a.port, c.port) << c.server << " " << c.protocol;
        // The one remote row is recognised by its first letter, d; the others must count as local,
        // including those with a port and the empty name, whose first character is the terminating
        // zero.
        EXPECT_TRUE(IsLocalServerName(QString::fromUtf8(c.server)) || c.server[0] == 'd') << c.server;
    }
    host.isNull() ? qunsetenv("PGHOST") : qputenv("PGHOST", host);
    port.isNull() ? qunsetenv("PGPORT") : qputenv("PGPORT", port);
}

// Server mode keeps a stored local name that names its cluster's port.
TEST_F(SetvaneFiles, ServerModeKeepsTheLocalServersPort)
{
    // A remote name is dropped together with its port, so "far.example:5433" becomes plain
    // "(local)" and not "(local):5433". The other local spelling, ".", is shown as "(local)" too.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"(local):5433", "(local):5433"}, {"far.example:5433", "(local)"}, {".", "(local)"}};
    for (const auto& c : cases) {
        // Each turn overwrites the same key, and the load reads it back at once. No wq file exists
        // in this test, so the name must come from the INI alone.
        ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini, QString::fromUtf8(c.stored)));
        EXPECT_EQ(LoadSetvaneValues(ini, wq, true).serverName, QString::fromUtf8(c.shown)) << c.stored;
    }
}

TEST_F(SetvaneFiles, FirstStartShowsEmptyBoxesAndOkWritesEveryKey)
{
    const SetvaneValues empty = LoadSetvaneValues(ini, wq, false);
    EXPECT_TRUE(empty.serverName.isEmpty());
    EXPECT_TRUE(empty.userName.isEmpty());
    EXPECT_TRUE(empty.password.isEmpty());
    // -1 is also QComboBox's index for no selection, so the protocol box starts blank just like
    // the text boxes.
    EXPECT_EQ(empty.protocolIndex, -1);

    // The values are chosen to be awkward: a server with a port, a login that needs the GBK
    // coding, and a password with a semicolon, a quote, a blank and Chinese characters.
    SetvaneValues v{QStringLiteral("db.example:6543"), QStringLiteral("管理员"), QStringLiteral("p;w'd 密码"), ProtocolTcpIpIndex};
    QString error;
    // One save fills both files: the server name goes to the INI, while the login, password,
    // protocol and database type go to the wq file. The type is not among the values passed in;
    // the save adds it itself.
    ASSERT_TRUE(SaveSetvaneValues(v, ini, wq, &error)) << error.toStdString();
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini), v.serverName);
    // Decoded with outside tools and not with Base64Decode, so an error shared by the program's
    // own encoder and decoder would still show.
    EXPECT_EQ(DecodeOutside(ReadIniString(WqServer::Section, WqServer::UsrName, wq)), v.userName);
    EXPECT_EQ(DecodeOutside(ReadIniString(WqServer::Section, WqServer::DbType, wq)), QStringLiteral("SQLServer"));
    EXPECT_EQ(ReadIniString(WqServer::Section, WqServer::Protocol, wq), QStringLiteral("TCPIP"));
    // The mask leaves out the owner's bits, which may differ; the wq file holds the login and
    // password, so its group and others must have no rights at all.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(wq) & others, QFile::Permissions());
    // The password is not the old plain coding, and only this machine's key opens it.
    const QString stored = ReadIniString(WqServer::Section, WqServer::UsrPwd, wq);
    EXPECT_NE(DecodeOutside(stored), v.password);
    EXPECT_EQ(LoadSetvaneValues(ini, wq, false).password, v.password);
    // The new path names a key file that does not exist yet. The next load must pick up the
    // changed variable, and a password it cannot open has to come back empty instead of as garbled
    // text.
    qputenv("TEMVORA_KEYFILE", path(QStringLiteral("other.key")).toLocal8Bit());
    EXPECT_TRUE(LoadSetvaneValues(ini, wq, false).password.isEmpty());
}

TEST_F(SetvaneFiles, ProtocolIsMatchedExactlyAndServerModeShowsLocal)
{
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini, QStringLiteral("far.example")));
    // In lower case, unlike the "TCPIP" the program writes, so the load finds no match and reports
    // -1.
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::Protocol, wq, QStringLiteral("tcpip")));
    SetvaneValues v = LoadSetvaneValues(ini, wq, true);
    EXPECT_EQ(v.protocolIndex, -1);
    EXPECT_EQ(v.serverName, QStringLiteral("(local)"));
    QString error;
    // Saving with no protocol chosen writes NamedPipe. The save also puts "(local)" in place of
    // the far.example on disk; the load had changed only the value in memory.
    ASSERT_TRUE(SaveSetvaneValues(v, ini, wq, &error));
    EXPECT_EQ(ReadIniString(WqServer::Section, WqServer::Protocol, wq), QStringLiteral("NamedPipe"));
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini), QStringLiteral("(local)"));
    // An empty login is stored empty.
    EXPECT_TRUE(ReadIniString(WqServer::Section, WqServer::UsrName, wq).isEmpty());
}

TEST_F(SetvaneFiles, FailedWriteShowsItsErrorAndNoConfirmation)
{
    // A wq path below a plain file can never be written, even by root.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString badWq = path(QStringLiteral("blocker/BarCode.wq"));
    Form1 form(ini, badWq, false);
    form.findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(QStringLiteral("sa"));
    // The recorder has to exist before the click, because it collects the boxes that the click
    // brings up.
    MessageRecorder boxes;
    EXPECT_FALSE(form.cmdEnterClick());
    // Must be an ASSERT: the lines below index the first box, which would be out of range if none
    // had been shown.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Setvane"));
    EXPECT_TRUE(boxes.shown[0].text.contains(badWq));
    EXPECT_FALSE(boxes.contains(QStringLiteral("配置已经更改!")));

    // A password the stored form cannot hold is refused before anything is written.
    SetvaneValues v{QStringLiteral("x"), QStringLiteral("sa"), QString(400, QLatin1Char('p')), 0};
    QString error;
    // Paths that no earlier step has touched, so their absence afterwards proves that neither file
    // was created, not even the INI, which could have been written without the password.
    const QString freshIni = path(QStringLiteral("fresh.INI"));
    const QString freshWq = path(QStringLiteral("fresh.wq"));
    EXPECT_FALSE(SaveSetvaneValues(v, freshIni, freshWq, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(freshIni));
    EXPECT_FALSE(QFile::exists(freshWq));
}

TEST_F(SetvaneFiles, WindowInBothLanguagesAndModes)
{
    SetvaneValues stored{QStringLiteral("far.example"), QStringLiteral("sa"), QStringLiteral("pw"), ProtocolTcpIpIndex};
    QString error;
    // Saved once before the loop; the four windows only read these files, so each starts from the
    // same stored values.
    ASSERT_TRUE(SaveSetvaneValues(stored, ini, wq, &error));
    const struct {
        bool english;
        bool server;
        const char* title;
        const char* ok;
    } cases[] = {
        {false, false, "客户端配置工具", "确定(&E)"},
        {false, true, "服务器端配置工具", "确定(&E)"},
        {true, false, "Client Config Tool", "&Enter"},
        {true, true, "Server Config Tool", "&Enter"},
    };
    for (const auto& c : cases) {
        // Set before the form is built, because the title and button text are expected in the
        // language chosen here.
        IsEnglish = c.english;
        Form1 form(ini, wq, c.server);
        form.show();
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("cmdEnter"))->text(), QString::fromUtf8(c.ok));
        auto* server = form.findChild<QLineEdit*>(QStringLiteral("txtServerName"));
        // In server mode the box shows "(local)" and is disabled, although far.example is still
        // what the INI holds.
        EXPECT_EQ(server->text(), c.server ? QStringLiteral("(local)") : stored.serverName);
        EXPECT_EQ(server->isEnabled(), !c.server);
        EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cmbProtocol"))->currentIndex(), ProtocolTcpIpIndex);
        // The protocol entries stay Chinese in the English window too, so this check has no
        // English variant.
        EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cmbProtocol"))->itemText(0), QStringLiteral("命名管道"));
        const QString shot = QDir::temp().filePath(QStringLiteral("setvane-%1-%2.png")
                                                       .arg(c.english ? QStringLiteral("en") : QStringLiteral("zh"),
                                                            c.server ? QStringLiteral("server") : QStringLiteral("client")));
        // Leaves a picture of each window, such as setvane-en-server.png, in the system's
        // temporary folder for a look by eye. The result is not checked, so a failed save does not
        // fail the test.
        form.grab().save(shot);
    }
    IsEnglish = false;
}

// --- server mode on the test server ----------------------------------------------

class SetvaneServer : public SetvaneFiles {
protected:
    void SetUp() override
    {
        SetvaneFiles::SetUp();
        if (!test::PostgresConfigured()) {
            // Without a configured server the tests are normally skipped; where one is required
            // they fail instead, so a run that must cover PostgreSQL cannot pass by skipping.
            // Either way SetUp returns here and admin stays null.
            if (test::PostgresRequired())
                FAIL() << "PostgreSQL required but not configured";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        server = test::PostgresServer();
        // The process id keeps runs at the same time on one server apart. Lower-case letters,
        // digits and underscores let both names stand unquoted in the SQL below.
        name = QStringLiteral("tvsetvane_%1").arg(getpid());
        role = QStringLiteral("tvsetvane_role_%1").arg(getpid());
        // Connects to the postgres database because PostgreSQL refuses to drop the database a
        // session is connected to, and this session has to drop the test database.
        admin = Connection::open(withDatabase(server, QStringLiteral("postgres")));
        ASSERT_TRUE(admin);
        // Silences the notices that DROP ... IF EXISTS gives when there is nothing to drop.
        admin->execRaw(QStringLiteral("SET client_min_messages TO WARNING"));
        // Removes what an interrupted run with the same process id may have left, so a test starts
        // with neither the database nor the role.
        cleanUp();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection to
        // clean up with.
        if (admin)
            cleanUp();
        SetvaneFiles::TearDown();
    }
    static ConnectionSettings withDatabase(ConnectionSettings s, const QString& db)
    {
        // The settings come in by value, so the fixture's own server settings keep their database.
        s.database = db;
        return s;
    }
    void cleanUp()
    {
        // The database goes first, because PostgreSQL will not drop a role that still owns one.
        // FORCE ends sessions a failed test left open, which would otherwise block the drop.
        admin->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin->execRaw(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
    // The values the window would hold, pointed at the test server.
    SetvaneValues valuesFor(const QString& user, const QString& password) const
    {
        return SetvaneValues{QStringLiteral("%1:%2").arg(server.host).arg(server.port), user, password, ProtocolTcpIpIndex};
    }

    ConnectionSettings server;
    ConnectionPtr admin;
    QString name;
    QString role;
};

TEST_F(SetvaneServer, CreatesOnceNeverReplacesAndTheMainProgramOpensIt)
{
    const QString password = QStringLiteral("a;b'c=d");
    // In the SQL literal the quote is doubled, so b''c creates the password b'c that the test logs
    // in with. The semicolon, quote and equals sign would break a connection string put together
    // without escaping.
    ASSERT_TRUE(admin->execRaw(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD '%2'").arg(role, QStringLiteral("a;b''c=d"))));
    // The name is stored in upper case, and the messages checked below must repeat it in that
    // spelling.
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, name.toUpper()));
    const SetvaneValues v = valuesFor(role, password);
    QString message;
    ASSERT_TRUE(SaveSetvaneValues(v, ini, wq, &message));
    ASSERT_EQ(CreateServerDatabase(v, ini, &message), CreateOutcome::Created) << message.toStdString();

    // The main program's own reading of the written files opens the new database.
    IsAccess = ReadDbTypeIsAccess(Base64Decode(ReadIniString(WqServer::Section, WqServer::DbType, wq)));
    EXPECT_FALSE(IsAccess);
    DbName = ReadIniString(IniDbServer::Section, IniDbServer::DbName, ini);
    DbServerName = ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini);
    DbUserName = Base64Decode(ReadIniString(WqServer::Section, WqServer::UsrName, wq));
    // Reads the wq file itself, since the stored password is in the protected form and
    // Base64Decode alone would not give it back.
    DbUserPassword = ReadServerPassword(wq);
    DbProtocol = ReadIniString(WqServer::Section, WqServer::Protocol, wq);
    BuildConnectionSettings();
    ConnectionPtr conn = Connection::open(DatabaseSettings, &message);
    ASSERT_TRUE(conn) << message.toStdString();
    // This row is the marker: it shows that the new database has its tables, and it would be gone
    // if the second creation replaced the database.
    ASSERT_TRUE(conn->execRaw(QStringLiteral("INSERT INTO tDepartment (fDepartId, fDepartName) VALUES ('X1', 'kept')")))
        << conn->lastError().toStdString();
    conn->close();

    // A second press reports the existing database by its name, in the run's
    // language, and leaves it as it was.
    for (const bool english : {false, true}) {
        IsEnglish = english;
        EXPECT_EQ(CreateServerDatabase(v, ini, &message), CreateOutcome::AlreadyExists);
        EXPECT_TRUE(message.contains(name.toUpper())) << message.toStdString();
        // remove takes the name out of message itself, so its own Latin letters do not count. What
        // is left must contain Latin letters in the English run and none in the Chinese one. This
        // has to come after the check that the name is there.
        const bool latinBesideTheName = message.remove(name.toUpper()).contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
        EXPECT_EQ(latinBesideTheName, english) << message.toStdString();
    }
    IsEnglish = false;
    conn = Connection::open(DatabaseSettings, &message);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT fDepartName FROM tDepartment WHERE fDepartId = 'X1'")).toString(),
              QStringLiteral("kept"));
    conn->close();
    IsAccess = true;
}

// "(local)" reaches a server that is not on 5432 through PGHOST and PGPORT, and
// "(local):PORT" names it without PGPORT, as the main program's reading does.
TEST_F(SetvaneServer, TheLocalServerOnAnotherPortIsReached)
{
    // On the default port the server would be reached even if PGPORT and the port in the name were
    // ignored, and the test would prove nothing. It stops here before the environment is changed.
    ASSERT_NE(server.port, 5432) << "the test server must not be on the default port";
    const QByteArray host = qgetenv("PGHOST"), port = qgetenv("PGPORT");
    qputenv("PGHOST", server.host.toLocal8Bit());
    const struct {
        QString name;
        bool pgport;
    } cases[] = {{QStringLiteral("(local)"), true}, {QStringLiteral("(local):%1").arg(server.port), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The second case clears PGPORT, so the port can come only from the name; PGHOST stays set
        // for both.
        c.pgport ? qputenv("PGPORT", QByteArray::number(server.port)) : qunsetenv("PGPORT");
        SetvaneValues v{c.name, server.user, server.password, ProtocolTcpIpIndex};
        ConnectionSettings s = ServerSettingsOf(v);
        // The window's values name no database, so the connection is pointed at postgres, the same
        // one the admin session uses.
        s.database = QStringLiteral("postgres");
        QString error;
        ConnectionPtr conn = Connection::open(s, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        conn->close();
    }
    host.isNull() ? qunsetenv("PGHOST") : qputenv("PGHOST", host);
    port.isNull() ? qunsetenv("PGPORT") : qputenv("PGPORT", port);
}

TEST_F(SetvaneServer, EmptyDbNameCreatesKovranAndMissingRightShowsTheServersWords)
{
    // The role may log in but has no CREATEDB, so the connection succeeds and the server refuses
    // the creation itself.
    ASSERT_TRUE(admin->execRaw(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw'").arg(role)));
    QString message, database;
    const SetvaneValues v = valuesFor(role, QStringLiteral("pw"));
    EXPECT_EQ(CreateServerDatabase(v, ini, &message, QString(), &database), CreateOutcome::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("permission denied"))) << message.toStdString();
    // No INI exists here, so the name comes from the default; the last argument reports which
    // database was tried even though the creation failed.
    EXPECT_EQ(database, DefaultServerDatabase);
    // Tried first: the refused creation wrote nothing.
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(SetvaneServer, AFailedBuildTellsTheStepAndTheServersWordsAndLogsTheStatement)
{
    // The login may create databases, but its tables have nowhere to go.
    ASSERT_TRUE(admin->execRaw(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD 'pw'").arg(role)));
    // The schema does not exist. The setting applies to the role's new sessions, so creating the
    // database succeeds and the first CREATE TABLE in it fails, which leaves a half-built database
    // to clear away.
    ASSERT_TRUE(admin->execRaw(QStringLiteral("ALTER ROLE %1 SET search_path = tv_nowhere").arg(role)));
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, name));
    // Static so that the lambda can use it without a capture; qInstallMessageHandler takes a plain
    // function pointer, and a lambda with captures does not convert to one. The clear matters when
    // the test is repeated in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        logged << m;
    });
    QString message;
    const CreateOutcome outcome = CreateServerDatabase(valuesFor(role, QStringLiteral("pw")), ini, &message);
    // Put back before the checks, so the list holds only what was logged during the creation.
    qInstallMessageHandler(previous);
    EXPECT_EQ(outcome, CreateOutcome::Failed);
    EXPECT_TRUE(message.contains(name)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("no schema has been selected to create in"))) << message.toStdString();
    // The user's message must leave out the statement, the SQLSTATE and the log's own marks. The
    // search is case-sensitive, so the "create" in the server's sentence above does not count as
    // "CREATE".
    for (const char* detail : {"CREATE", "3F000", "ERROR:", "\n--- in ---"})
        EXPECT_FALSE(message.contains(QLatin1String(detail))) << detail << " in " << message.toStdString();
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
        << logged.join(QLatin1Char('\n')).toStdString();
    // The half-built database is gone, so OK can be pressed again.
    QString error;
    // Compared with an optional that holds false: an empty one would not be equal, so a query that
    // gave no answer does not pass for a missing database.
    EXPECT_EQ(dbsetup::PostgresDatabaseExists(server, name, &error), std::optional<bool>(false)) << error.toStdString();
}

TEST_F(SetvaneFiles, AnOldPlainPasswordIsRewrittenOnlyWhenOkSaves)
{
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini, QStringLiteral("db.example")));
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::UsrName, wq, Base64Encode(QStringLiteral("sa"))));
    // Plain Base64 written by hand stands for a file from before the protected form.
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::UsrPwd, wq, Base64Encode(QStringLiteral("old pw"))));
    auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(wq);
    {
        // Opened and left with Exit: the other workstations of a shared folder
        // still read the password.
        Form1 form(ini, wq, false);
        form.show();
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("txtUserPwd"))->text(), QStringLiteral("old pw"));
        form.findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
    }
    EXPECT_EQ(bytes(wq), before);
    // Opening the window and reading an old password must not create the machine key either.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("machine.key"))));

    // OK stores it in the protected form.
    Form1 form(ini, wq, false);
    MessageRecorder boxes;
    EXPECT_TRUE(form.cmdEnterClick());
    // Starts as true, so the check below passes only if UnprotectPassword itself reports that the
    // value is not in the old form.
    bool legacy = true;
    EXPECT_EQ(UnprotectPassword(ReadIniString(WqServer::Section, WqServer::UsrPwd, wq), &legacy), QStringLiteral("old pw"));
    EXPECT_FALSE(legacy);
}

TEST_F(SetvaneFiles, ServerModeWindowWritesNothingWhenTheCreationFails)
{
    // A name the server could never hold fails before any connection is made.
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, QStringLiteral("bad name")));
    // A stored type of ACCESS would turn into SQLServer if the window saved, so the digests below
    // would catch it.
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::DbType, wq, Base64Encode(QStringLiteral("ACCESS"))));
    const QByteArray iniBefore = digest(ini), wqBefore = digest(wq);
    Form1 form(ini, wq, true);
    MessageRecorder boxes;
    EXPECT_FALSE(form.cmdEnterClick());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("bad name")));
    // This title differs from the "Setvane" that a failed write shows, so the two kinds of failure
    // can be told apart.
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("提示"));
    EXPECT_FALSE(boxes.contains(QStringLiteral("配置已经更改!")));
    // The workstation still uses its file database: the files are as they were.
    EXPECT_EQ(digest(ini), iniBefore);
    EXPECT_EQ(digest(wq), wqBefore);
}

// --- the command line for scripts ------------------------------------------------

namespace {

struct ScriptRun {
    // Starts at a value outside the 0, 1 and 2 that the tests expect, so a status that was not set
    // cannot pass for a result.
    int status = -1;
    QStringList out, err;
};

ScriptRun script(const QStringList& args, const QString& ini, const QString& wq, const QByteArray& input = QByteArray())
{
    ScriptRun r;
    ScriptIo io;
    // The callbacks write into r by reference, which holds because RunScript uses them while r is
    // still alive in this function.
    io.out = [&r](const QString& line) { r.out << line; };
    io.err = [&r](const QString& line) { r.err << line; };
    io.readInput = [input] { return input; };
    r.status = RunScript(args, ini, wq, io);
    return r;
}

} // namespace

TEST_F(SetvaneFiles, TheScriptRefusesAWrongCommandLineAndNeverTakesAPasswordArgument)
{
    // Each row has one thing wrong, in order: a password given as an argument, no login, no source
    // for the password, no server, an unknown protocol, and an option without its value.
    const QList<QStringList> cases = {
        {QStringLiteral("--server"), QStringLiteral("db"), QStringLiteral("--login"), QStringLiteral("u"),
         QStringLiteral("--password"), QStringLiteral("secret")},
        {QStringLiteral("--server"), QStringLiteral("db"), QStringLiteral("--password-stdin")},
        {QStringLiteral("--server"), QStringLiteral("db"), QStringLiteral("--login"), QStringLiteral("u")},
        {QStringLiteral("--login"), QStringLiteral("u"), QStringLiteral("--password-stdin")},
        {QStringLiteral("--server"), QStringLiteral("db"), QStringLiteral("--login"), QStringLiteral("u"),
         QStringLiteral("--password-stdin"), QStringLiteral("--protocol"), QStringLiteral("ipx")},
        {QStringLiteral("--server"), QStringLiteral("db"), QStringLiteral("--login")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ScriptRun r = script(args, ini, wq);
        // Status 2 marks a wrong command line, as against 1 for a step that failed and 0 for
        // success.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
        // The refused password must not be repeated in the error text, where it could end up in a
        // script's log.
        EXPECT_FALSE(r.err.join(QLatin1Char(' ')).contains(QStringLiteral("secret")));
    }
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_FALSE(QFile::exists(wq));
}

TEST_F(SetvaneServer, TheScriptConnectsFirstAndWritesOnlyWhatWorked)
{
    ASSERT_TRUE(admin->execRaw(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD 'right pw'").arg(role)));
    ASSERT_TRUE(WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini, QStringLiteral("old.example")));
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::DbType, wq, Base64Encode(QStringLiteral("ACCESS"))));
    const QString address = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    const QString passwordFile = path(QStringLiteral("pw.txt"));
    {
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file ends with a newline, as an editor would leave it; the login works only if the
        // line end is not taken as part of the password.
        f.write("right pw\n");
    }
    const QStringList base = {QStringLiteral("--server"), address, QStringLiteral("--login"), role,
                              QStringLiteral("--database"), name};
    const QByteArray iniBefore = digest(ini), wqBefore = digest(wq);

    // Each failing step leaves both files byte for byte as they were, and is named.
    const struct {
        const char* what;
        QStringList args;
        QByteArray input;
        SetvaneStep step;
    } failures[] = {
        {"no such database yet", base + QStringList{QStringLiteral("--password-file"), passwordFile}, {}, SetvaneStep::Connect},
        {"a name no database may have",
         base + QStringList{QStringLiteral("--database"), QStringLiteral("bad name"), QStringLiteral("--password-stdin"),
                            QStringLiteral("--create")},
         "right pw\n", SetvaneStep::Create},
        {"unreadable password file", base + QStringList{QStringLiteral("--password-file"), path(QStringLiteral("none"))}, {},
         SetvaneStep::Password},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        const ScriptRun r = script(f.args, ini, wq, f.input);
        EXPECT_EQ(r.status, 1);
        // value(0) gives an empty string for an empty list, so a run without error output fails
        // the check instead of reading out of range.
        EXPECT_TRUE(r.err.value(0).contains(StepName(f.step))) << r.err.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(digest(ini), iniBefore);
        EXPECT_EQ(digest(wq), wqBefore);
    }
    QString error;
    // The failed runs must not have left the database behind either, and the creation below needs
    // it to be missing.
    EXPECT_EQ(dbsetup::PostgresDatabaseExists(server, name, &error), std::optional<bool>(false));

    // Created from standard input, then, the database there, a workstation's run
    // with the password file: both say what they did and the program's own reading
    // of the files opens the database.
    const ScriptRun created = script(base + QStringList{QStringLiteral("--password-stdin"), QStringLiteral("/s")}, ini, wq,
                                     "right pw\n");
    // Has to stop the test on failure, because the workstation's run below connects to the
    // database created here.
    ASSERT_EQ(created.status, 0) << created.err.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(created.out.value(0).contains(name)) << created.out.join(QLatin1Char('|')).toStdString();
    const ScriptRun client = script(base + QStringList{QStringLiteral("--password-file"), passwordFile}, ini, wq);
    ASSERT_EQ(client.status, 0) << client.err.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(client.out.size(), 3) << client.out.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(client.out.join(QLatin1Char('\n')).contains(wq));
    EXPECT_FALSE(client.out.join(QLatin1Char('\n')).contains(QStringLiteral("right pw")));
    // The address is stored with its port as given, replacing old.example, and the type below has
    // changed from ACCESS.
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini), address);
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::DbName, ini), name);
    EXPECT_EQ(Base64Decode(ReadIniString(WqServer::Section, WqServer::DbType, wq)), QStringLiteral("SQLServer"));
    EXPECT_EQ(ReadServerPassword(wq), QStringLiteral("right pw"));
}
