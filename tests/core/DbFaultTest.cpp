// Database faults reach the operator in the run's language with the driver's
// words as a detail line, on both engines; and a SQLite file the program cannot
// write beside (a folder it may not write, a disk that takes no more bytes) can
// still be read, every write saying why it is refused.
#include "TestDb.h"

#include "core/DbFault.h"
#include "core/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace temvora;

namespace {

class DbFaultTest : public test::DbTest {};

bool HasLatinLetters(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

} // namespace

TEST_P(DbFaultTest, CommonFailuresAreToldInTheRunsLanguageWithTheDriversWordsAsDetail)
{
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_fault (k INTEGER PRIMARY KEY, v TEXT)")));
    const QString insert = QStringLiteral("INSERT INTO t_fault (k, v) VALUES (?, ?)");
    ASSERT_TRUE(db().exec(insert, {1, QStringLiteral("a")}));
    // A rule of the database that refuses a value: on PostgreSQL a RAISE, of a
    // class of errors no kind above names.
    if (isSqlite()) {
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER t_fault_rule BEFORE INSERT ON t_fault WHEN NEW.v = 'refused' "
                                                "BEGIN SELECT RAISE(ABORT, 'refused by rule'); END")));
    } else {
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE FUNCTION t_fault_rule() RETURNS trigger AS $$ BEGIN IF NEW.v = 'refused' THEN "
            "RAISE EXCEPTION 'refused by rule'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(db().execRaw(
            QStringLiteral("CREATE TRIGGER t_fault_rule BEFORE INSERT ON t_fault FOR EACH ROW EXECUTE FUNCTION t_fault_rule()")));
    }
    ConnectionSettings quick = settings();
    quick.busyTimeoutMs = 50;
    ConnectionPtr other = Connection::open(quick);
    ASSERT_TRUE(other);
    if (!isSqlite()) {
        ASSERT_TRUE(other->execRaw(QStringLiteral("SET lock_timeout = '50ms'")));
    }

    const struct {
        const char* what;
        DbFault fault;
        bool postgresOnly;
        std::function<bool()> provoke; // false: the statement failed on `other`
        std::function<void()> undo;
    } cases[] = {
        {"a key used twice", DbFault::Constraint, false,
         [&] { return other->exec(insert, {1, QStringLiteral("b")}); }, [] {}},
        {"a trigger refuses the row", isSqlite() ? DbFault::Constraint : DbFault::Refused, false,
         [&] { return other->exec(insert, {3, QStringLiteral("refused")}); }, [] {}},
        {"another workstation holds the lock", DbFault::Busy, false,
         [&] {
             db().beginImmediate();
             db().exec(QStringLiteral("UPDATE t_fault SET v = 'mine' WHERE k = 1"));
             return other->exec(QStringLiteral("UPDATE t_fault SET v = ? WHERE k = 1"), {QStringLiteral("theirs")});
         },
         [&] { db().rollback(); }},
        {"the server refuses the access", DbFault::Permission, true,
         [&] {
             other->execRaw(QStringLiteral("SET ROLE pg_read_all_data"));
             return other->exec(insert, {2, QStringLiteral("b")});
         },
         [&] { other->execRaw(QStringLiteral("RESET ROLE")); }},
        {"a database that may only be read", DbFault::ReadOnly, false,
         [&] {
             test::RefuseWrites(*other);
             return other->exec(insert, {2, QStringLiteral("b")});
         },
         [] {}},
    };
    for (const auto& c : cases) {
        if (c.postgresOnly && isSqlite())
            continue;
        QString chinese;
        for (const bool english : {false, true}) {
            IsEnglish = english;
            EXPECT_FALSE(c.provoke()) << c.what;
            const DbFault fault = other->lastFault();
            const QString shown = other->lastError();
            const QString driver = other->lastDriverError();
            const QString code = other->lastErrorCode();
            c.undo();
            EXPECT_EQ(fault, c.fault) << c.what << ": " << driver.toStdString();
            EXPECT_TRUE(test::ToldAsDbFault(shown, c.fault)) << c.what;
            // The sentence is the run's own; the driver's words follow without its
            // severity and codes.
            const QString sentence = shown.section(QLatin1Char('\n'), 0, 0);
            EXPECT_EQ(HasLatinLetters(sentence), english) << c.what << ": " << sentence.toStdString();
            const QString detail = shown.section(QLatin1Char('\n'), 1);
            EXPECT_TRUE(detail.endsWith(DriverWords(driver))) << c.what;
            for (const QString& dressing : {QStringLiteral("ERROR:"), QLatin1Char('(') + code + QLatin1Char(')')})
                EXPECT_FALSE(detail.contains(dressing)) << c.what << ": " << detail.toStdString();
            if (!english)
                chinese = sentence;
            else
                EXPECT_NE(sentence, chinese) << c.what;
        }
    }
    IsEnglish = false;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT v FROM t_fault WHERE k = 1")).toString(), QStringLiteral("a"));
}

TEMVORA_INSTANTIATE_DB_TEST(DbFaultTest);

// A server error caused by the values written (a key, a rule, a value out of
// range, a trigger's refusal) may name the row that wrote them; one of the
// server itself (a cancelled statement, its memory, its connections, an
// internal error) names none, and is still told in the operator's language.
TEST(DbFaultClassTest, OnlyAFaultOfTheValuesWrittenIsTheRowsFault)
{
    const struct {
        const char* state;
        bool values;
    } cases[] = {{"23505", true},  {"23514", true},  {"P0001", true},  {"22003", true},  {"22001", true},
                 {"40002", true},  {"57014", false}, {"53200", false}, {"53300", false}, {"54001", false},
                 {"25P02", false}, {"58000", false}, {"XX000", false}, {"40003", false}, {"55006", false}};
    for (const auto& c : cases) {
        const DbFault fault = ClassifyDbFault(Engine::Postgres, QLatin1String(c.state), false);
        EXPECT_EQ(IsValuesFault(fault), c.values) << c.state;
        EXPECT_FALSE(DbFaultText(fault).isEmpty()) << c.state;
    }
}

TEST(DriverWordsTest, TheFirstLineWithoutSeverityAndCode)
{
    const struct {
        const char* driver;
        const char* words;
    } cases[] = {
        {"ERROR:  relation \"nowhere\" does not exist\nLINE 1: SELECT x FROM nowhere\n         ^\n(42P01)",
         "relation \"nowhere\" does not exist"},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n()",
         "server closed the connection unexpectedly"},
        {"FATAL:  password authentication failed for user \"sa\" (28P01)", "password authentication failed for user \"sa\""},
        {"UNIQUE constraint failed: t_fault.k", "UNIQUE constraint failed: t_fault.k"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriverWords(QString::fromUtf8(c.driver)), QString::fromUtf8(c.words)) << c.driver;
}

// --- a SQLite file the program cannot write beside -------------------------------

namespace {

// A copy of the formal database in a folder of its own, opened once (the file is
// in the write-ahead journal mode) and closed again, so its journal files are gone.
class SqliteBesideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::FreshDatabase fresh;
        QString error;
        ASSERT_TRUE(test::MakeFreshDatabase(Engine::Sqlite, dbsetup::DatabaseKind::Formal, dir_.path(), &fresh, &error))
            << error.toStdString();
        settings_ = fresh.settings;
        ConnectionPtr first = Connection::open(settings_, &error);
        ASSERT_TRUE(first) << error.toStdString();
        ASSERT_EQ(first->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        reportRows_ = first->scalar(QStringLiteral("SELECT COUNT(*) FROM T_RptSet")).toInt();
        first->close();
        ASSERT_FALSE(QFile::exists(settings_.sqliteFile + QStringLiteral("-shm")));
        ASSERT_GT(reportRows_, 0);
    }
    void TearDown() override { IsEnglish = false; }

    // Reads still work, and a write is refused with the fault in both languages.
    void expectReadableButNotWritable(DbFault why)
    {
        QString error;
        ConnectionPtr conn = Connection::open(settings_, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        EXPECT_TRUE(conn->isReadOnly());
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM T_RptSet")).toInt(), reportRows_)
            << conn->lastError().toStdString();
        for (const bool english : {false, true}) {
            IsEnglish = english;
            EXPECT_FALSE(conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                                    {QStringLiteral("X1"), QStringLiteral("新部门")}));
            EXPECT_EQ(conn->lastFault(), why) << conn->lastDriverError().toStdString();
            EXPECT_TRUE(test::ToldAsDbFault(conn->lastError(), why));
        }
        conn->close();
    }

    QTemporaryDir dir_;
    ConnectionSettings settings_;
    int reportRows_ = 0;
};

// Runs the body with file access checked as an ordinary user: root's own rights
// would pass every folder's permissions. Only this thread's file access changes.
void AsOrdinaryUser(const std::function<void()>& body)
{
    const bool root = ::geteuid() == 0;
    if (root)
        ::setfsuid(65534); // nobody
    body();
    if (root)
        ::setfsuid(0);
}

} // namespace

TEST_F(SqliteBesideTest, AFolderTheProgramMayNotWriteIsReadAndEveryWriteSaysTheFileIsReadOnly)
{
    const QString folder = QFileInfo(settings_.sqliteFile).absolutePath();
    const auto all = [](QFile::Permissions extra) {
        return QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | extra;
    };
    const auto search = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), all(search | QFile::WriteOwner)));
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, all(QFile::WriteOwner)));
    ASSERT_TRUE(QFile::setPermissions(folder, all(search)));
    AsOrdinaryUser([&] { expectReadableButNotWritable(DbFault::ReadOnly); });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SqliteBesideTest, AFileOpenedWhileReadOnlyTakesSavesOnceItIsWritableAgain)
{
    // Everyone may make files in the folders, as on a shared folder; only the
    // database file itself is read-only.
    const QFile::Permissions everything = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                        | QFile::ExeOther;
    const QString folder = QFileInfo(settings_.sqliteFile).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), everything));
    ASSERT_TRUE(QFile::setPermissions(folder, everything));
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    AsOrdinaryUser([&] { expectReadableButNotWritable(DbFault::ReadOnly); });
    // No journal file of the read-only session is left to outlive the fault.
    for (const char* journal : {"-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(settings_.sqliteFile + QLatin1String(journal))) << journal;

    // The administrator makes the file writable again: the next session saves.
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, everything & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
    AsOrdinaryUser([&] {
        QString error;
        ConnectionPtr conn = Connection::open(settings_, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        EXPECT_FALSE(conn->isReadOnly());
        EXPECT_TRUE(conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                               {QStringLiteral("X3"), QStringLiteral("新部门")}))
            << conn->lastError().toStdString();
        conn->close();
    });
}

TEST_F(SqliteBesideTest, JournalFilesTheProgramMayNotWriteAreNamedInEveryRefusedWrite)
{
    // Left beside a writable file by an earlier session that could only read it.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString folder = QFileInfo(settings_.sqliteFile).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                                       | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(folder, readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                                  | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, readable | QFile::WriteOwner | QFile::WriteGroup
                                                                | QFile::WriteOther));
    QStringList journals;
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile journal(settings_.sqliteFile + QLatin1String(suffix));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.close();
        ASSERT_TRUE(QFile::setPermissions(journal.fileName(), readable));
        journals << QDir::toNativeSeparators(QFileInfo(journal.fileName()).absoluteFilePath());
    }
    AsOrdinaryUser([&] {
        QString error;
        ConnectionPtr conn = Connection::open(settings_, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        EXPECT_TRUE(conn->isReadOnly());
        EXPECT_EQ(conn->unwritableJournals(), journals);
        for (const bool english : {false, true}) {
            IsEnglish = english;
            EXPECT_FALSE(conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                                    {QStringLiteral("X4"), QStringLiteral("新部门")}));
            // The fault with the driver's words, then the files to delete.
            EXPECT_TRUE(test::ToldAsDbFault(conn->lastError().section(QLatin1Char('\n'), 0, 1), DbFault::ReadOnly));
            for (const QString& j : journals)
                EXPECT_TRUE(conn->lastError().contains(j)) << conn->lastError().toStdString();
        }
        conn->close();
    });
    // They are not the program's to delete: an earlier writer's rows may be in them.
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_TRUE(QFile::exists(settings_.sqliteFile + QLatin1String(suffix)));
}

namespace {

constexpr QFile::Permissions kEveryone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                       | QFile::ExeOther;
constexpr QFile::Permissions kReadable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// The files beside the database ("-wal", "-shm") and who owns each.
QStringList filesBeside(const QString& file)
{
    QStringList out;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QFileInfo f(file + QLatin1String(suffix));
        if (f.exists())
            out << QLatin1String(suffix) + QStringLiteral(" of uid %1").arg(f.ownerId());
    }
    return out;
}

} // namespace

// A file the program may not write is read without making any file beside it,
// however the session ends (killed outright included): nothing is left to keep
// it read-only, and once it may be written again the next session saves.
TEST_F(SqliteBesideTest, AFileThatMayNotBeWrittenGetsNoFileBesideItHoweverTheSessionEnds)
{
    const QString folder = QFileInfo(settings_.sqliteFile).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), kEveryone));
    ASSERT_TRUE(QFile::setPermissions(folder, kEveryone));
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, kReadable));
    AsOrdinaryUser([&] {
        ConnectionPtr one = Connection::open(settings_);
        ConnectionPtr two = Connection::open(settings_);
        ASSERT_TRUE(one && two);
        EXPECT_TRUE(one->isReadOnly());
        EXPECT_EQ(one->scalar(QStringLiteral("SELECT COUNT(*) FROM T_RptSet")).toInt(), reportRows_);
        EXPECT_EQ(two->query(QStringLiteral("SELECT * FROM T_RptSet")).recordCount(), reportRows_);
        EXPECT_EQ(filesBeside(settings_.sqliteFile), QStringList()) << "while it is read";
    });

    // Another program reading it, killed outright.
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/temvora-serialdraw"),
                 {QStringLiteral("--sqlite"), settings_.sqliteFile, QStringLiteral("--hold"), QStringLiteral("--fsuid"),
                  QStringLiteral("65534")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(holder.readLine().trimmed(), QByteArray("held")) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(filesBeside(settings_.sqliteFile), QStringList()) << "while the other program reads it";
    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_EQ(filesBeside(settings_.sqliteFile), QStringList()) << "after it was killed";

    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, kReadable | QFile::WriteOwner | QFile::WriteGroup
                                                                | QFile::WriteOther));
    AsOrdinaryUser([&] {
        ConnectionPtr conn = Connection::open(settings_);
        ASSERT_TRUE(conn);
        EXPECT_FALSE(conn->isReadOnly());
        EXPECT_TRUE(conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                               {QStringLiteral("X5"), QStringLiteral("新部门")}))
            << conn->lastError().toStdString();
    });
}

// A file that another user may write is read, by one who may not, through the
// writer's own journal, its rows not yet in the file included, from whenever the
// writer comes; the reader makes no file beside it, so the writer's files stay
// the writer's.
TEST_F(SqliteBesideTest, AReaderThatMayNotWriteFollowsAWriterThroughTheWritersOwnJournal)
{
    const QString folder = QFileInfo(settings_.sqliteFile).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), kEveryone));
    ASSERT_TRUE(QFile::setPermissions(folder, kEveryone));
    ASSERT_TRUE(QFile::setPermissions(settings_.sqliteFile, kReadable | QFile::WriteOwner));
    const QString departments = QStringLiteral("SELECT COUNT(*) FROM tDepartment");
    ConnectionPtr reader;
    int before = 0;
    AsOrdinaryUser([&] {
        reader = Connection::open(settings_);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->isReadOnly());
        before = reader->scalar(departments).toInt();
    });
    ASSERT_TRUE(reader);
    // The file's owner opens it and writes; the rows stay in its journal while
    // it is open.
    ConnectionPtr writer = Connection::open(settings_);
    ASSERT_TRUE(writer);
    ASSERT_FALSE(writer->isReadOnly());
    for (const char* id : {"W1", "W2"}) {
        ASSERT_TRUE(writer->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                                 {QLatin1String(id), QStringLiteral("写入部门")}))
            << writer->lastError().toStdString();
        AsOrdinaryUser([&] { EXPECT_EQ(reader->scalar(departments).toInt(), ++before) << reader->lastError().toStdString(); });
    }
    AsOrdinaryUser([&] {
        // Another reader now opens it through the writer's journal at once.
        ConnectionPtr late = Connection::open(settings_);
        ASSERT_TRUE(late);
        EXPECT_EQ(late->scalar(departments).toInt(), before);
        late->close();
        reader->close();
    });
    for (const QString& f : filesBeside(settings_.sqliteFile))
        EXPECT_TRUE(f.endsWith(QStringLiteral("uid 0"))) << f.toStdString();
    writer->close();
    EXPECT_EQ(filesBeside(settings_.sqliteFile), QStringList());
}

TEST_F(SqliteBesideTest, ADiskThatTakesNoMoreBytesIsReadAndEveryWriteSaysTheDiskIsFull)
{
    // The process may write no byte into any file: a full disk, as SQLite meets it.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto fillDisk = [&] {
        rlimit none = saved;
        none.rlim_cur = 0;
        return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    };
    auto freeDisk = [&] { ::setrlimit(RLIMIT_FSIZE, &saved); };

    // Opened on the full disk.
    ASSERT_TRUE(fillDisk());
    expectReadableButNotWritable(DbFault::DiskFull);
    freeDisk();

    // Open before the disk filled: its write fails with the same fault.
    ConnectionPtr conn = Connection::open(settings_);
    ASSERT_TRUE(conn);
    EXPECT_FALSE(conn->isReadOnly());
    ASSERT_TRUE(fillDisk());
    const bool written = conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                                    {QStringLiteral("X2"), QStringLiteral("新部门")});
    const QString shown = conn->lastError();
    const DbFault fault = conn->lastFault();
    freeDisk();
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(fault, DbFault::DiskFull) << conn->lastDriverError().toStdString();
    EXPECT_TRUE(test::ToldAsDbFault(shown, DbFault::DiskFull));
    // Once the disk takes bytes again, so does the database.
    EXPECT_TRUE(conn->exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                           {QStringLiteral("X2"), QStringLiteral("新部门")}))
        << conn->lastError().toStdString();
    conn->close();
}
