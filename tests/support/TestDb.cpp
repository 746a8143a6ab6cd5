// Fresh databases for tests: a template per kind is built once per process and
// copied for every test (a file copy on SQLite, CREATE DATABASE ... TEMPLATE on
// PostgreSQL), so each test starts from the same state in milliseconds.
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <chrono>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace temvora::test {

namespace {

// Ends the name of each PostgreSQL copy made by this process. SQLite copies draw a number too
// without using it, so the PostgreSQL names may skip some.
QAtomicInt g_counter;

QString tempRoot()
{
    // Made at the first call and shared by the whole process: the templates and the homes of the
    // fixtures lie in it, and it is removed with its contents when statics are destroyed at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/temvora-tests-XXXXXX"));
    return dir.path();
}

// built means that a build was tried, ok that it succeeded. After a failed try error keeps the
// reason for every later test that asks. The engine decides which of sqliteFile and pgName is
// filled.
struct Template {
    bool built = false;
    bool ok = false;
    QString error;
    QString sqliteFile;
    QString pgName;
};

// Keyed by engine and database kind. A std::map does not move its entries, so the reference
// templateFor() returns stays valid while templates of other kinds are added.
std::map<std::pair<int, int>, Template>& templates()
{
    static std::map<std::pair<int, int>, Template> t;
    return t;
}

// Drops the PostgreSQL templates at the end of the run, while the application
// (and with it the SQL drivers) still exists.
void dropTemplates()
{
    for (auto& [key, t] : templates()) {
        if (!t.pgName.isEmpty() && t.ok)
            dbsetup::DropPostgresDatabase(PostgresServer(), t.pgName, nullptr);
        // A second call then drops nothing. As built stays true, a later request is refused rather
        // than given a rebuilt template.
        t.ok = false;
    }
}

class TemplateCleanup : public ::testing::Environment {
public:
    void TearDown() override { dropTemplates(); }
};

// Registers dropTemplates() once, however many templates are built. Inside a running test
// GoogleTest takes the environment, owns it and tears it down after the tests; outside one, as in
// a tool, the routine runs when the QCoreApplication is destroyed.
void scheduleCleanup()
{
    static bool scheduled = false;
    if (scheduled)
        return;
    scheduled = true;
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ::testing::AddGlobalTestEnvironment(new TemplateCleanup);
    else
        qAddPostRoutine(dropTemplates);
}

const Template& templateFor(Engine engine, dbsetup::DatabaseKind kind)
{
    if (engine == Engine::Postgres)
        scheduleCleanup();
    Template& t = templates()[{int(engine), int(kind)}];
    if (t.built)
        return t;
    // Set before the work, so a build that fails at one of the early returns is not tried again
    // for each test: ok stays false and error tells why.
    t.built = true;
    dbsetup::BuildOptions options;
    options.kind = kind;
    if (kind == dbsetup::DatabaseKind::Large)
        options.assetCount = 2000;
    ConnectionSettings s;
    if (engine == Engine::Sqlite) {
        t.sqliteFile = tempRoot() + QStringLiteral("/template_%1.dat").arg(int(kind));
        if (!dbsetup::CreateSqliteFile(t.sqliteFile, &t.error))
            return t;
        s.engine = Engine::Sqlite;
        s.sqliteFile = t.sqliteFile;
    } else {
        // The process id keeps test processes that share a server apart; within one process the
        // kind is enough, as each kind is built once.
        t.pgName = QStringLiteral("tvtpl_%1_%2").arg(int(kind)).arg(getpid());
        if (!dbsetup::CreatePostgresDatabase(PostgresServer(), t.pgName, &t.error))
            return t;
        s = PostgresServer();
        s.database = t.pgName;
    }
    {
        // The block lets go of the connection before anyone copies the template: PostgreSQL
        // refuses to copy a database while other sessions are connected to it.
        ConnectionPtr conn = Connection::open(s, &t.error);
        if (!conn)
            return t;
        if (!dbsetup::BuildDatabase(*conn, options, &t.error))
            return t;
    }
    t.ok = true;
    return t;
}

} // namespace

bool PostgresConfigured()
{
    return !qEnvironmentVariable("TEMVORA_TEST_PGHOST").isEmpty();
}

bool PostgresRequired()
{
    // Exactly "1" counts; "true" or "yes" leaves PostgreSQL optional.
    return qEnvironmentVariable("TEMVORA_TEST_REQUIRE_PG") == QLatin1String("1");
}

ConnectionSettings PostgresServer()
{
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    s.host = qEnvironmentVariable("TEMVORA_TEST_PGHOST");
    // An unset or non-numeric variable reads as 0 and so becomes 5432 below.
    s.port = qEnvironmentVariableIntValue("TEMVORA_TEST_PGPORT");
    if (s.port <= 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("TEMVORA_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("TEMVORA_TEST_PGPASSWORD");
    // The database to connect to for creating and dropping others; templateFor() and
    // MakeFreshDatabase() put their own name in its place before opening or handing out the
    // settings.
    s.database = QStringLiteral("postgres");
    return s;
}

bool MakeFreshDatabase(Engine engine, dbsetup::DatabaseKind kind, const QString& folder,
                       FreshDatabase* out, QString* error)
{
    const Template& t = templateFor(engine, kind);
    if (!t.ok) {
        if (error)
            *error = QStringLiteral("building the template database failed: ") + t.error;
        return false;
    }
    const int n = g_counter.fetchAndAddRelaxed(1) + 1;
    if (engine == Engine::Sqlite) {
        QDir().mkpath(folder + QStringLiteral("/database"));
        const QString file = folder + QStringLiteral("/database/Temvora.dat");
        // QFile::copy() does not overwrite, so a file left from an earlier call with the same
        // folder would make the copy fail.
        QFile::remove(file);
        if (!QFile::copy(t.sqliteFile, file)) {
            if (error)
                *error = QStringLiteral("cannot copy the template database");
            return false;
        }
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out->settings = ConnectionSettings{};
        out->settings.engine = Engine::Sqlite;
        out->settings.sqliteFile = file;
        out->pgName.clear();
        return true;
    }
    out->pgName = QStringLiteral("tvt_%1_%2").arg(getpid()).arg(n);
    if (!dbsetup::CreatePostgresDatabase(PostgresServer(), out->pgName, error, t.pgName))
        return false;
    out->settings = PostgresServer();
    out->settings.database = out->pgName;
    return true;
}

void DropFreshDatabase(const FreshDatabase& db)
{
    // The name is empty for SQLite, whose file goes with its folder, and for a fixture that was
    // skipped before it had a database.
    if (!db.pgName.isEmpty())
        dbsetup::DropPostgresDatabase(PostgresServer(), db.pgName, nullptr);
}

void DbTest::SetUp()
{
    // FAIL and GTEST_SKIP both return from here, and GoogleTest still calls TearDown(), which
    // therefore has to cope with members that were never filled.
    if (GetParam() == Engine::Postgres && !PostgresConfigured()) {
        if (PostgresRequired())
            FAIL() << "PostgreSQL is required (TEMVORA_TEST_REQUIRE_PG=1) but TEMVORA_TEST_PGHOST is not set";
        GTEST_SKIP() << "no PostgreSQL server configured (TEMVORA_TEST_PGHOST)";
    }
    home_ = std::make_unique<QTemporaryDir>(tempRoot() + QStringLiteral("/home-XXXXXX"));
    ASSERT_TRUE(home_->isValid());
    for (const char* sub : {"database", "backup", "cache", "HT470Cache", "images"})
        QDir().mkpath(home_->path() + QLatin1Char('/') + QLatin1String(sub));
    SetProgramFolder(home_->path());

    QString error;
    ASSERT_TRUE(MakeFreshDatabase(GetParam(), kind(), home_->path(), &fresh_, &error)) << error.toStdString();
    // OpenMainConnection() takes no arguments, so the globals must describe the fresh database
    // before it is called. DbFileName, relative to the program folder, names the same file that
    // MakeFreshDatabase() wrote.
    IsAccess = GetParam() == Engine::Sqlite;
    DbFileName = QStringLiteral("/database/Temvora.dat");
    DatabaseSettings = fresh_.settings;
    ASSERT_TRUE(OpenMainConnection()) << "cannot open the fresh database";
    conn_ = MainConnection;
}

void DbTest::TearDown()
{
    // All three references go before the drop, since PostgreSQL does not normally drop a database
    // that still has sessions. The home folder goes last because the SQLite file lies in it.
    conn_.reset();
    MainConnection.reset();
    TempConnection.reset();
    DropFreshDatabase(fresh_);
    fresh_ = {};
    SetProgramFolder(QString());
    home_.reset();
}

ConnectionPtr DbTest::openAnother()
{
    QString error;
    ConnectionPtr c = Connection::open(fresh_.settings, &error);
    // Only an EXPECT: after a failed open the test goes on with a null pointer, so the caller
    // checks it before use.
    EXPECT_TRUE(c) << error.toStdString();
    return c;
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

bool RefuseWrites(Connection& conn)
{
    // Both settings last for the rest of the session. The PostgreSQL one applies to transactions
    // begun later, not to one already open.
    return conn.execRaw(conn.isSqlite() ? QStringLiteral("PRAGMA query_only = ON")
                                        : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
}

namespace {
void interruptHere(sqlite3_context* context, int, sqlite3_value**)
{
    // Marks the connection that runs the calling statement; SQLite notices at its next check and
    // ends the statement with SQLITE_INTERRUPT.
    sqlite3_interrupt(sqlite3_context_db_handle(context));
    sqlite3_result_int(context, 0);
}
} // namespace

bool AddInterruptFunction(Connection& conn)
{
    const QVariant handle = conn.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // The variant holds the pointer itself, so constData() is the address of a sqlite3*, which is
    // read through once. The type name checked above makes this cast valid.
    sqlite3* file = *static_cast<sqlite3* const*>(handle.constData());
    return sqlite3_create_function(file, "interrupt_here", 0, SQLITE_UTF8, nullptr, interruptHere, nullptr, nullptr)
        == SQLITE_OK;
}

std::thread CancelWhenWaiting(const ConnectionSettings& settings, const QString& waiting, const std::atomic<bool>& done)
{
    // settings and waiting are copied, but done is held by reference: it must outlive the thread,
    // which the caller has to join. The connection is opened inside because Qt allows its use only
    // in the thread that made it.
    return std::thread([settings, waiting, &done] {
        ConnectionPtr admin = Connection::open(settings);
        if (!admin)
            return;
        while (!done) {
            // MIN gives one row even when nothing waits, then with a null; with several waiting
            // sessions the lowest pid is taken. The thread's own session is left out, and waiting
            // is joined on as SQL text.
            const QVariant pid = admin->scalar(QStringLiteral("SELECT MIN(pid) FROM pg_stat_activity WHERE datname = "
                                                              "current_database() AND pid <> pg_backend_pid() AND ")
                                               + waiting);
            if (!pid.isNull() && pid.isValid()) {
                admin->scalar(QStringLiteral("SELECT pg_cancel_backend(?)"), {pid});
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        admin->close();
    });
}

::testing::AssertionResult StoredMomentWithin(const QVariant& stored, const QDateTime& from, const QDateTime& to)
{
    bool within = false;
    // Only days are compared: with readings at 23:59 on the 5th and 00:01 on the 6th, either date
    // passes.
    if (stored.typeId() == QMetaType::QDate) {
        within = stored.toDate() >= from.date() && stored.toDate() <= to.date();
    } else {
        // With a first reading of 10:00:05.730, a stored 10:00:05 passes because the lower bound
        // becomes 10:00:05.000. Text in another form, or a null, gives an invalid moment and
        // fails.
        const QDateTime moment = stored.typeId() == QMetaType::QDateTime
                                     ? stored.toDateTime()
                                     : QDateTime::fromString(stored.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Stored in whole seconds: the second the first reading fell in counts.
        within = moment.isValid() && moment >= from.addMSecs(-from.time().msec()) && moment <= to;
    }
    if (within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stored.toString().toStdString() << " is not between "
                                         << from.toString(Qt::ISODate).toStdString() << " and "
                                         << to.toString(Qt::ISODate).toStdString();
}

::testing::AssertionResult ToldAsDbFault(const QString& shown, DbFault fault)
{
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // Exactly two lines are accepted, so driver words that contain a line break fail here.
    if (lines.size() != 2 || lines[0] != DbFaultText(fault))
        return ::testing::AssertionFailure() << "not the sentence of the fault: " << shown.toStdString();
    // The detail line names itself in the run's language and carries the driver's words.
    const QString label = Tr2("详细信息：", "Details: ");
    // The label alone is not enough; at least one character must follow it.
    if (!lines[1].startsWith(label) || lines[1].size() <= label.size())
        return ::testing::AssertionFailure() << "no detail line: " << shown.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace temvora::test
