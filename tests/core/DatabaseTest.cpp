// The data routines on both engines: parameters, lookups, distinct lists, the
// database clock, scripts, pictures, and failures that are reported, not hidden.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Database.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/SqlScript.h"

#include <QComboBox>
#include <QFile>
#include <QThread>

using namespace temvora;

// Each parameterised test starts from the empty table t_probe made in SetUp, fills it through
// insert(), calls one of the data routines and checks both what it returns and which message boxes
// MessageRecorder caught. The routines take their settings and connections from globals such as
// DatabaseSettings and MainConnection, so a test that redirects one keeps a copy and puts it back
// before it ends. The last test needs no database: it sets the server name and checks the host and
// port built from it.
class DatabaseTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it must
        // be asked for here, or the table would be created without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The binary column type differs between SQLite and PostgreSQL, so the statement carries
        // the mark @BLOB and goes through ApplySchemaDialect first. The table has no key and no
        // NOT NULL, which lets tests store nulls and repeated values.
        ASSERT_TRUE(db().execRaw(ApplySchemaDialect(
            QStringLiteral("CREATE TABLE t_probe (k TEXT, v TEXT, n INTEGER, pic @BLOB)"), engine())));
    }
    // Values are bound, so a key such as O'Brien needs no quoting, and pic stays null. A failed
    // ASSERT here returns only from this helper: the test is marked failed but runs on.
    void insert(const QVariant& k, const QVariant& v, int n = 0)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_probe (k, v, n) VALUES (?, ?, ?)"), {k, v, n}))
            << db().lastError().toStdString();
    }
    // A variant with a string type but no value, bound as SQL NULL. The empty string is a separate
    // case, and the distinct list test stores one row of each.
    static QVariant null() { return QVariant(QMetaType::fromType<QString>()); }
};

TEST_P(DatabaseTest, LookupFieldMatchesThroughParameters)
{
    insert(QStringLiteral("O'Brien"), QStringLiteral("  found  "));
    insert(QStringLiteral("nullval"), null());
    test::MessageRecorder boxes;
    struct Case { QString key; QString expected; };
    const Case cases[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("found")},   // apostrophe matched, blanks trimmed
        {QStringLiteral("nullval"), QString()},                 // Null gives ""
        {QStringLiteral("missing"), QString()},
        {QStringLiteral("x' OR '1'='1"), QString()},            // no injection
    };
    for (const Case& c : cases) {
        // Each key is looked up twice, first with no connection given and then on the fixture's
        // own connection, and both ways must agree.
        EXPECT_EQ(LookupField(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("v"), c.key), c.expected)
            << c.key.toStdString();
        EXPECT_EQ(LookupField(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("v"), c.key, connection()),
                  c.expected);
    }
    // A key without a row and a null value are ordinary empty answers, so neither may raise a box.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(TempConnection) << "the temporary connection is released after the job";
}

TEST_P(DatabaseTest, LookupFieldWithEmptyKeyRunsNoQuery)
{
    // Even with an unreachable database no connection is attempted.
    const ConnectionSettings saved = DatabaseSettings;
    // The file matters to SQLite and the host to PostgreSQL; both are spoiled because the same
    // body runs on either engine.
    DatabaseSettings.sqliteFile = home() + QStringLiteral("/nowhere.dat");
    DatabaseSettings.host = QStringLiteral("/nonexistent-socket-dir");
    test::MessageRecorder boxes;
    EXPECT_EQ(LookupField(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("v"), QString()), QString());
    EXPECT_EQ(boxes.count(), 0);
    // The checks above are EXPECTs so that this line is reached even when one fails; an ASSERT
    // would return early and leave the global settings spoiled.
    DatabaseSettings = saved;
}

TEST_P(DatabaseTest, LookupFieldErrorIsShownAsWarning)
{
    test::MessageRecorder boxes;
    // The return value is the same empty string as for a missing row; only the box tells the two
    // apart.
    EXPECT_EQ(LookupField(QStringLiteral("no_such_table"), QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("a")),
              QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Exclamation);
}

TEST_P(DatabaseTest, FillListDistinctSkipsNullAndEmpty)
{
    insert(QStringLiteral("1"), null());
    insert(QStringLiteral("2"), QString(""));
    insert(QStringLiteral("3"), QStringLiteral("A"));
    insert(QStringLiteral("4"), QStringLiteral(" A "));
    QComboBox box;
    box.addItem(QStringLiteral("old"));
    FillListDistinct(ListTargetOf(&box), QStringLiteral("t_probe"), QStringLiteral("v"));
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    // " A " and "A" are distinct values that trim to one text each; the database
    // chooses the order.
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("A"), QStringLiteral("A")}));
    // QComboBox selects the first item added to an empty box by itself, so -1 means the selection
    // has to be cleared after filling.
    EXPECT_EQ(box.currentIndex(), -1);

    ASSERT_TRUE(db().execRaw(QStringLiteral("DELETE FROM t_probe")));
    // A query without rows must still empty the box, or the two items from the first fill would
    // remain.
    FillListDistinct(ListTargetOf(&box), QStringLiteral("t_probe"), QStringLiteral("v"));
    EXPECT_EQ(box.count(), 0);
}

TEST_P(DatabaseTest, FillListDistinctShowsOneBoxPerFailureTitledWithTheDriversCode)
{
    QComboBox box;
    box.addItem(QStringLiteral("old"));
    {
        // Cancel leaves the list as it was; the title carries the driver's code.
        test::MessageRecorder boxes;
        boxes.answers.push_back(MsgResult::Cancel);
        FillListDistinct(ListTargetOf(&box), QStringLiteral("no_such_table"), QStringLiteral("v"));
        ASSERT_EQ(boxes.count(), 1);
        // A missing table is the general error 1 in SQLite and SQLSTATE 42P01 in PostgreSQL, so
        // the expected title depends on the engine.
        EXPECT_EQ(boxes.shown[0].title, isSqlite() ? QStringLiteral("ERR_NO 1") : QStringLiteral("ERR_NO 42P01"));
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(box.count(), 1);
    }
    {
        // A temporary connection that cannot open is one failure and one box;
        // Retry goes on with an empty list.
        const ConnectionSettings saved = DatabaseSettings;
        if (isSqlite())
            DatabaseSettings.sqliteFile = home() + QStringLiteral("/database/none.dat");
        else
            DatabaseSettings.port = 1;
        test::MessageRecorder boxes;
        // Retry must not open the connection again: the settings are still wrong, so a second try
        // would fail too and the count below would be 2.
        boxes.answers.push_back(MsgResult::Retry);
        FillListDistinct(ListTargetOf(&box), QStringLiteral("t_probe"), QStringLiteral("v"));
        // Restored before the ASSERT below, which leaves the test at once when it fails.
        DatabaseSettings = saved;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.shown[0].title.startsWith(QStringLiteral("ERR_NO "))) << boxes.shown[0].title.toStdString();
        EXPECT_NE(boxes.shown[0].title, QStringLiteral("ERR_NO ")) << "a number follows, 0 when the driver has none";
        EXPECT_EQ(box.count(), 0);
    }
}

TEST_P(DatabaseTest, GetFieldValueAndRecordExists)
{
    insert(QStringLiteral("k1"), QStringLiteral(" v1 "), 7);
    // The blanks around v1 are kept here, whereas LookupField trims its result.
    EXPECT_EQ(GetFieldValue(QStringLiteral("k1"), QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("t_probe"),
                            connection(), false),
              QStringLiteral(" v1 "));
    // The last argument is true for a key compared with the INTEGER column n. The result column is
    // asked for as K although the table has k.
    EXPECT_EQ(GetFieldValue(QStringLiteral("7"), QStringLiteral("n"), QStringLiteral("K"), QStringLiteral("t_probe"),
                            connection(), true),
              QStringLiteral("k1"));
    EXPECT_EQ(GetFieldValue(QStringLiteral("x"), QStringLiteral("nope"), QStringLiteral("v"), QStringLiteral("t_probe"),
                            connection(), false),
              QString());
    // The answer has three states: found, not found, and no value when the query itself failed. An
    // optional holding false still counts as true in an if, so callers must look at the value
    // inside.
    EXPECT_EQ(RecordExists(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("k1")), std::optional<bool>(true));
    EXPECT_EQ(RecordExists(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("k2")), std::optional<bool>(false));
    EXPECT_EQ(RecordExists(QStringLiteral("no_such_table"), QStringLiteral("k"), QStringLiteral("k1")), std::nullopt);
}

TEST_P(DatabaseTest, ExecuteSqlReportsFailureWithoutMessage)
{
    test::MessageRecorder boxes;
    EXPECT_TRUE(ExecuteSql(QStringLiteral("INSERT INTO t_probe (k, v) VALUES (?, ?)"),
                           {QStringLiteral("a'b"), QStringLiteral("c")}));
    // Read back by a separate call, so the row must have outlived the job that inserted it.
    EXPECT_EQ(LookupField(QStringLiteral("t_probe"), QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("a'b")),
              QStringLiteral("c"));
    EXPECT_FALSE(ExecuteSql(QStringLiteral("INSERT INTO no_such_table VALUES (1)")));
    // Only a failing statement is silent; a connection that cannot open does show a box, as
    // UnreachableDatabaseGivesFalseSilently checks.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DatabaseTest, OpenRecordsetShowsTheError)
{
    test::MessageRecorder boxes;
    const Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM no_such_table"));
    EXPECT_FALSE(rs.isOpen());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));

    insert(QStringLiteral("a"), QStringLiteral("b"));
    // PostgreSQL folds the unquoted alias to fkey while SQLite keeps fKey, so the column lookup
    // has to ignore case to work on both.
    Recordset ok = OpenRecordset(QStringLiteral("SELECT k AS fKey, v FROM t_probe WHERE k = ?"), {QStringLiteral("a")});
    ASSERT_TRUE(ok.isOpen());
    EXPECT_EQ(ok.recordCount(), 1);
    EXPECT_FALSE(ok.eof());
    EXPECT_EQ(ok.text("FKEY"), QStringLiteral("a"));   // any case
    EXPECT_EQ(ok.text(" fkey "), QStringLiteral("a")); // trimmed
    // The recordset starts on its first row, so one step passes the only row and reaches the end.
    ok.moveNext();
    EXPECT_TRUE(ok.eof());
}

TEST_P(DatabaseTest, ServerNowHasWholeSecondsOfTheDatabaseClock)
{
    const auto now = GetServerNow();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->time().msec(), 0);
    EXPECT_LE(qAbs(now->secsTo(QDateTime::currentDateTime())), 5);
    if (engine() == Engine::Postgres) {
        // The server's clock counts: shift the session's time zone and watch it follow.
        ASSERT_TRUE(db().execRaw(QStringLiteral("SET TIME ZONE INTERVAL '+14:00' HOUR TO MINUTE")));
        const auto shifted = GetServerNow();
        ASSERT_TRUE(shifted.has_value());
        const QDateTime utcNow = QDateTime::currentDateTimeUtc();
        // The UTC date and time are rebuilt as a local QDateTime so that clock readings are
        // compared, not instants: at 10:00 UTC the shifted server should read 00:00 of the next
        // day.
        const QDateTime expected(utcNow.date(), utcNow.time());
        EXPECT_LE(qAbs(shifted->secsTo(expected.addSecs(14 * 3600))), 5);
        // Without its connection there is no server clock to read: no answer, never
        // the workstation's clock.
        const ConnectionPtr saved = MainConnection;
        // The copy in saved keeps the connection open while the global is empty, so it can be put
        // back afterwards.
        MainConnection.reset();
        EXPECT_FALSE(GetServerNow().has_value());
        MainConnection = saved;
    }
}

TEST_P(DatabaseTest, ScriptStopsAtTheFailingBatchAndKeepsTheEarlierOnes)
{
    const QString path = home() + QStringLiteral("/script.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The separators differ in case and surrounding blanks, two of them enclose an empty batch,
    // and the last batch has none after it. Batches 1 and 2 run, the empty one is no error, the
    // unknown table stops the script, and row 4 is never written.
    f.write(GbkEncode(QStringLiteral("INSERT INTO t_probe (k, v) VALUES ('1', '资产')\n  go  \n"
                                     "INSERT INTO t_probe (k, v) VALUES ('2', 'b')\nGO\n\nGO\n"
                                     "INSERT INTO no_such_table VALUES (1)\nGo\n"
                                     "INSERT INTO t_probe (k, v) VALUES ('4', 'd')\n")));
    // Closing flushes the text to disk before RunSqlScript opens the file by its path.
    f.close();
    test::MessageRecorder boxes;
    EXPECT_FALSE(RunSqlScript(path));
    EXPECT_EQ(boxes.count(), 1);
    const Recordset rs = db().query(QStringLiteral("SELECT k, v FROM t_probe ORDER BY k"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.textAt(0, 1), QStringLiteral("资产")); // read as GBK

    // Cleared so that the count below belongs to the missing file alone.
    boxes.clear();
    EXPECT_FALSE(RunSqlScript(home() + QStringLiteral("/missing.sql")));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_P(DatabaseTest, PicturesPassWholeBetweenFilesAndColumns)
{
    const QString in = home() + QStringLiteral("/in.jpg");
    const QString out = home() + QStringLiteral("/out.jpg");
    auto writeFile = [](const QString& p, const QByteArray& data) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    };
    QByteArray data(8192, '\0');
    // The pattern runs through the values 0 to 250 and repeats every 251 bytes, for example 248 at
    // index 8 and 28 at index 9. Zero bytes and bytes above 127 would show a column or binding
    // that treats the picture as text.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 % 251);
    writeFile(in, data);
    QByteArray field;
    // An empty return means success; otherwise it is the message for the operator.
    EXPECT_EQ(LoadFileIntoField(field, in, false), QString());
    EXPECT_EQ(field, data);
    insert(QStringLiteral("p"), QString());
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE t_probe SET pic = ? WHERE k = ?"), {field, QStringLiteral("p")}));
    const Recordset rs = db().query(QStringLiteral("SELECT pic FROM t_probe WHERE k = 'p'"));
    EXPECT_EQ(rs.bytes("pic"), data);

    // An empty file leaves the field as it was.
    writeFile(in, QByteArray());
    EXPECT_EQ(LoadFileIntoField(field, in, false), in + QStringLiteral("无内容或不存在！"));
    EXPECT_EQ(field, data);

    // Seven bytes are no picture; 2049 bytes are written whole over a longer file.
    writeFile(out, QByteArray(5000, 'x'));
    // Refused data must not touch the target, so the 5000 bytes written before are still there.
    EXPECT_FALSE(SaveFieldToFile(QByteArray(7, 'a'), out));
    EXPECT_EQ(QFileInfo(out).size(), 5000);
    // The new content is shorter than the old, so leftover x bytes would show up when the file is
    // read back.
    EXPECT_TRUE(SaveFieldToFile(data.left(2049), out));
    QFile back(out);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), data.left(2049));
    back.close();

    // A missing file is a read error, not an empty file.
    const QString missing = home() + QStringLiteral("/missing.jpg");
    EXPECT_TRUE(LoadFileIntoField(field, missing, false).startsWith(QStringLiteral("读图像文件出错: ")));
    EXPECT_EQ(field, data);
    test::MessageRecorder boxes;
    // With true the fault goes to a box and the return is empty, just as on success, so the return
    // value alone cannot tell a caller that loading failed.
    EXPECT_EQ(LoadFileIntoField(field, missing, true), QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("读图像文件出错!"));

    // A write that does not reach the disk is a failure, shown, and the old file stays.
    boxes.clear();
    EXPECT_FALSE(SaveFieldToFile(data, in + QStringLiteral("/out.jpg"))); // a file where a folder must be
    EXPECT_FALSE(SaveFieldToFile(data, home() + QStringLiteral("/no/such/folder/out.jpg")));
    EXPECT_EQ(boxes.count(), 2);
    for (const MessageRequest& r : boxes.shown)
        EXPECT_EQ(r.title, QStringLiteral("读图像数据出错!"));
    EXPECT_EQ(QFileInfo(out).size(), 2049);
    // Masking with the two read bits must leave nothing: neither the group nor others may read a
    // saved picture.
    EXPECT_EQ(QFileInfo(out).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_P(DatabaseTest, UnreachableDatabaseGivesFalseSilently)
{
    test::MessageRecorder boxes;
    const ConnectionSettings saved = DatabaseSettings;
    if (engine() == Engine::Sqlite) {
        DatabaseSettings.sqliteFile = home() + QStringLiteral("/database/none.dat");
    } else {
        DatabaseSettings.host = QStringLiteral("127.0.0.1");
        DatabaseSettings.port = 1; // nothing listens there
    }
    // Opening the main connection only returns false, so telling the operator is left to the
    // caller.
    EXPECT_FALSE(OpenMainConnection());
    EXPECT_EQ(boxes.count(), 0);
    // SQLite by default creates a missing file when it opens one, and such an empty file would
    // hide the wrong path from the next start.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/database/none.dat"))) << "no empty file is created";
    // A failing temporary connection is reported and fails the job, the program goes on.
    EXPECT_FALSE(ExecuteSql(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("数据库连接超时！请检查网络配置。")));
    DatabaseSettings = saved;
}

TEST(ConnectionSettings, ServerNameCarriesThePort)
{
    IsAccess = false;
    struct Case { QString server; QString host; int port; };
    const Case cases[] = {
        {QStringLiteral("db.example"), QStringLiteral("db.example"), 5432},
        {QStringLiteral("db.example:6543"), QStringLiteral("db.example"), 6543},
        {QStringLiteral("10.0.0.5,1433"), QStringLiteral("10.0.0.5"), 1433},
        {QStringLiteral("(local)"), QStringLiteral("localhost"), 5432},
        {QString(), QStringLiteral("localhost"), 5432},
    };
    for (const Case& c : cases) {
        DbServerName = c.server;
        // DbServerName is read only in this call, so it must be set first. The fourth case has to
        // return to 5432 after 1433, which shows that no port is carried over from the call
        // before.
        BuildConnectionSettings();
        EXPECT_EQ(DatabaseSettings.host, c.host) << c.server.toStdString();
        EXPECT_EQ(DatabaseSettings.port, c.port) << c.server.toStdString();
    }
    // IsAccess and DbServerName are globals shared with the other tests in the process, so they
    // are not left at the values of the last case.
    IsAccess = true;
    DbServerName.clear();
}

// TEST_P bodies only run once their suite is instantiated with parameters.
TEMVORA_INSTANTIATE_DB_TEST(DatabaseTest);
