// Statements with parameters run on prepared queries the connection keeps: they
// must follow schema changes, transactions and other workstations as a freshly
// prepared statement would.
#include "TestDb.h"

#include "core/SqlScript.h"

#include <QFile>

using namespace temvora;

class ConnectionTest : public test::DbTest {};

TEST_P(ConnectionTest, KeptStatementsFollowSchemaChangesTransactionsAndOtherWorkstations)
{
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_kept (k TEXT, n INTEGER)")));
    const QString insert = QStringLiteral("INSERT INTO t_kept (k, n) VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM t_kept WHERE n >= ?");
    const QString every = QStringLiteral("SELECT * FROM t_kept WHERE n >= ?");
    ASSERT_TRUE(db().exec(insert, {QStringLiteral("a"), 1}));
    EXPECT_EQ(db().scalar(count, {0}).toInt(), 1);
    EXPECT_EQ(db().query(every, {0}).fieldNames(), QStringList({QStringLiteral("k"), QStringLiteral("n")}));

    // A rolled-back use leaves nothing; the kept statement still runs after it.
    {
        Transaction tx(db());
        ASSERT_TRUE(db().exec(insert, {QStringLiteral("b"), 2}));
    }
    EXPECT_EQ(db().scalar(count, {0}).toInt(), 1);

    // Another workstation can take the write lock and change the table while the
    // statements are kept here.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    {
        Transaction tx(*other, Transaction::Immediate);
        ASSERT_TRUE(tx.isActive()) << other->lastError().toStdString();
        ASSERT_TRUE(other->execRaw(QStringLiteral("DROP TABLE t_kept")));
        ASSERT_TRUE(other->execRaw(QStringLiteral("CREATE TABLE t_kept (extra TEXT, n INTEGER, k TEXT)")));
        ASSERT_TRUE(tx.commit()) << other->lastError().toStdString();
    }
    // The same texts now reach the new table.
    ASSERT_TRUE(db().exec(insert, {QStringLiteral("c"), 3})) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(count, {3}).toInt(), 1);
    const Recordset rs = db().query(QStringLiteral("SELECT k, extra FROM t_kept WHERE n = ?"), {3});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("c"));
    EXPECT_TRUE(rs.isNull(QStringLiteral("extra")));
    const Recordset all = db().query(every, {0});
    EXPECT_EQ(all.fieldNames(), QStringList({QStringLiteral("extra"), QStringLiteral("n"), QStringLiteral("k")}))
        << all.error().toStdString();
    EXPECT_EQ(all.recordCount(), 1);

    // A table that is gone is an error, not a stale success; once it is back the
    // statement runs again.
    ASSERT_TRUE(other->execRaw(QStringLiteral("DROP TABLE t_kept")));
    EXPECT_FALSE(db().exec(insert, {QStringLiteral("d"), 4}));
    EXPECT_FALSE(db().lastError().isEmpty());
    EXPECT_FALSE(db().query(every, {0}).isOpen());
    ASSERT_TRUE(other->execRaw(QStringLiteral("CREATE TABLE t_kept (k TEXT, n INTEGER)")));
    EXPECT_TRUE(db().exec(insert, {QStringLiteral("e"), 5})) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(count, {0}).toInt(), 1);
    EXPECT_EQ(db().query(every, {0}).recordCount(), 1);
}

// Reads through the engine's own library keep their statements too: a read
// nested in another of the same text, a table changed by another workstation, a
// table gone, and closing the file after them.
TEST_P(ConnectionTest, KeptRawReadsFollowNestingSchemaChangesAndClosing)
{
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_raw (k TEXT, n INTEGER)")));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_raw (k, n) VALUES (?, ?)"), {QString::number(n), n}));
    const QString select = QStringLiteral("SELECT * FROM t_raw WHERE n >= ? ORDER BY n");
    // The field names and the n of each row, or "failed".
    auto read = [&](Connection& conn, int from, const std::function<void(qint64)>& each = {}) {
        QStringList out;
        RawRowSink sink;
        sink.start = [&](const QStringList& names) { out << names.join(QLatin1Char(',')); };
        sink.row = [&](const RawCell* cells) {
            out << QString::number(cells[1].integer);
            if (each)
                each(cells[1].integer);
        };
        const RawRead r = conn.selectRaw(select, {from}, sink);
        return r == RawRead::Done ? out.join(QLatin1Char(' ')) : QStringLiteral("failed");
    };
    EXPECT_EQ(read(db(), 2), QStringLiteral("k,n 2 3"));
    // Reads run inside the first read, for each of its rows: the outer read and
    // each inner one give their own rows (the server takes one read at a time:
    // there the inner ones are not handled).
    if (isSqlite()) {
        const QStringList sameRows = {QStringLiteral("k,n 1 2 3"), QStringLiteral("k,n 2 3"), QStringLiteral("k,n 3")};
        auto queried = [&](int from) {
            const Recordset rs = db().query(select, {from});
            QStringList out = {rs.fieldNames().join(QLatin1Char(','))};
            for (int r = 0; r < rs.recordCount(); ++r)
                out << rs.textAt(r, 1);
            return out.join(QLatin1Char(' '));
        };
        // Many other statements, more than are kept at once.
        auto manyOthers = [&](int from) {
            int rows = 0;
            for (int i = 0; i < 100; ++i)
                rows += db().query(QStringLiteral("SELECT n + %1 FROM t_raw WHERE n = ?").arg(i), {from}).recordCount();
            return QString::number(rows);
        };
        const struct {
            const char* inner;
            std::function<QString(int)> run;
            QStringList rows;
        } cases[] = {
            {"the same text read directly", [&](int from) { return read(db(), from); }, sameRows},
            {"the same text as a query", queried, sameRows},
            {"many other queries", manyOthers, {QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100")}},
        };
        for (const auto& c : cases) {
            QStringList inner;
            EXPECT_EQ(read(db(), 1, [&](qint64 n) { inner << c.run(int(n)); }), QStringLiteral("k,n 1 2 3")) << c.inner;
            EXPECT_EQ(inner, c.rows) << c.inner;
        }
        // Afterwards the same text read either way still gives its rows.
        EXPECT_EQ(queried(2), QStringLiteral("k,n 2 3"));
        EXPECT_EQ(read(db(), 2), QStringLiteral("k,n 2 3"));
    }

    // Another workstation takes the write lock and changes the table meanwhile.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    EXPECT_EQ(read(*other, 3), QStringLiteral("k,n 3"));
    {
        Transaction tx(*other, Transaction::Immediate);
        ASSERT_TRUE(tx.isActive()) << other->lastError().toStdString();
        ASSERT_TRUE(other->execRaw(QStringLiteral("DROP TABLE t_raw")));
        ASSERT_TRUE(other->execRaw(QStringLiteral("CREATE TABLE t_raw (extra TEXT, n INTEGER)")));
        ASSERT_TRUE(other->exec(QStringLiteral("INSERT INTO t_raw (extra, n) VALUES ('x', 5)")));
        ASSERT_TRUE(tx.commit()) << other->lastError().toStdString();
    }
    EXPECT_EQ(read(db(), 1), QStringLiteral("extra,n 5"));
    ASSERT_TRUE(other->execRaw(QStringLiteral("DROP TABLE t_raw")));
    EXPECT_EQ(read(db(), 1), QStringLiteral("failed"));
    ASSERT_TRUE(other->execRaw(QStringLiteral("CREATE TABLE t_raw (k TEXT, n INTEGER)")));
    EXPECT_EQ(read(db(), 1), QStringLiteral("k,n")) << db().lastError().toStdString();

    // The file closes with its kept statements: the last connection to close
    // folds the write-ahead journal back into the file and removes it.
    if (isSqlite()) {
        const QString journal = settings().sqliteFile + QStringLiteral("-wal");
        EXPECT_TRUE(QFile::exists(journal));
        other->close();
        db().close();
        EXPECT_FALSE(QFile::exists(journal));
    }
}

// A statement read again gives the same cells however the engine's library
// hands its rows over (row by row for a statement not read before or whose
// result was large, as one result for one whose last result was small): every
// kind of value, a result grown large since, and a failure after the first rows.
TEST_P(ConnectionTest, RawReadsOfAStatementReadAgainGiveTheSameCells)
{
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_again (k TEXT, n INTEGER, x NUMERIC(12,2), d DATE)")));
    auto insert = [&](int from, int to) {
        Transaction tx(db());
        for (int n = from; n <= to; ++n)
            if (!db().exec(QStringLiteral("INSERT INTO t_again (k, n, x, d) VALUES (?, ?, ?, ?)"),
                           {n % 3 ? QVariant(QStringLiteral("转%1").arg(n)) : QVariant(), n, n + 0.25,
                            QDate(2026, 1, 1).addDays(n % 300)}))
                return false;
        return tx.commit();
    };
    ASSERT_TRUE(insert(1, 5));
    auto read = [&](const QString& sql) {
        QStringList out;
        RawRowSink sink;
        sink.start = [&](const QStringList& names) { out << names.join(QLatin1Char(',')); };
        sink.row = [&](const RawCell* cells) {
            QStringList row;
            for (int f = 0; f < 4; ++f) {
                const RawCell& c = cells[f];
                row << (c.type == RawCell::Null      ? QStringLiteral("null")
                        : c.type == RawCell::Integer ? QString::number(c.integer)
                        : c.type == RawCell::Real    ? QString::number(c.real)
                                                     : QString::fromUtf8(c.text, c.size))
                           + QLatin1Char('/') + QString::number(c.kind);
            }
            out << row.join(QLatin1Char(','));
        };
        return db().selectRaw(sql, {}, sink) == RawRead::Done ? out : QStringList{QStringLiteral("failed")};
    };
    const QString select = QStringLiteral("SELECT k, n, x, d FROM t_again ORDER BY n");
    const QStringList first = read(select);
    ASSERT_EQ(first.size(), 6) << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.at(3).startsWith(QStringLiteral("null/0,3/1,3.25/1,2026-01-04/"))) << first.at(3).toStdString();
    EXPECT_EQ(read(select), first);
    EXPECT_EQ(read(select), first);
    // Grown past what is read as one result, then read again.
    ASSERT_TRUE(insert(6, 30000));
    const QStringList grown = read(select);
    ASSERT_EQ(grown.size(), 30001);
    EXPECT_EQ(grown.mid(0, 6), first);
    EXPECT_EQ(read(select), grown);
    EXPECT_EQ(read(select), grown);
    // A statement that fails part way fails each time it is read (SQLite's
    // division by zero is a null, not a failure).
    if (isSqlite())
        return;
    const QString failing = QStringLiteral("SELECT k, n, 10 / (3 - n), d FROM t_again WHERE n <= 5 ORDER BY n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read(failing), QStringList{QStringLiteral("failed")}) << i;
}

TEMVORA_INSTANTIATE_DB_TEST(ConnectionTest);
