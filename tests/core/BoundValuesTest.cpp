// Values reach the database exactly as they were given, on both engines: texts
// that no quoting may spoil, amounts given as text or as a fixed-point amount,
// values of every kind the program binds, each stored as the column takes it. On
// the server each value is a parameter of its own and never part of the text of
// the statement that carries it, and a text the server cannot hold is refused
// before anything of it is sent, naming its column.
#include "TestDb.h"

#include "core/DbFault.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/ServerValues.h"

#include <QDateTime>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace temvora;

namespace {

class BoundValuesTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_bound (k INTEGER PRIMARY KEY, t TEXT, a NUMERIC(18,2), "
                                                "i INTEGER, s SMALLINT, d DATE, ts TIMESTAMP, b %1)")
                                     .arg(isSqlite() ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"))));
    }
    void TearDown() override
    {
        IsEnglish = false;
        DbTest::TearDown();
    }
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM t_bound")).toInt(); }
};

} // namespace

TEST_P(BoundValuesTest, TextsNoQuotingMaySpoilAreStoredAsGiven)
{
    const QStringList texts = {
        QStringLiteral("O'Brien's ''quoted'' text"),
        QStringLiteral("'); DELETE FROM t_bound; --"),
        QStringLiteral("back\\slash\\ and \\x41 and E'\\n'"),
        QStringLiteral("$1 ? :name %s {0} $$ dollar $$"),
        QStringLiteral("line\r\nbreak\ttab\x01\x1f"),
        QStringLiteral("网背 喆镕堃 😀 ＡＢＣ"),
        QString(5000, QChar(0x957F)),
        QStringLiteral(""),
        QStringLiteral("  "),
    };
    for (int k = 0; k < texts.size(); ++k)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, t) VALUES (?, ?)"), {k, texts[k]}))
            << db().lastError().toStdString();
    // Changed in place too, with the key after the text.
    int changed = 0;
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE t_bound SET t = ? WHERE k >= ?"), {texts[1], 7}, &changed));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(rows(), texts.size());
    for (int k = 0; k < texts.size(); ++k) {
        const QString want = k >= 7 ? texts[1] : texts[k];
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT t FROM t_bound WHERE k = ?"), {k}).toString(), want) << k;
        // The text finds its own row as a value compared.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MIN(k) FROM t_bound WHERE t = ?"), {want}).toInt(), k >= 7 ? 1 : k)
            << k;
    }
}

// An amount given as its text or as the fixed-point amount is stored to the
// cent; on the server also one beyond what a double holds.
TEST_P(BoundValuesTest, AmountsGivenAsTextOrAsAFixedAmountAreStoredExactly)
{
    struct Case {
        QVariant value;
        const char* stored;
    };
    std::vector<Case> cases = {
        {QStringLiteral("12345678901234.56"), "12345678901234.56"},
        {Fixed<2>::fromText(u"12345678901234.56").toValue(), "12345678901234.56"},
        {Fixed<2>::fromText(u"-0.01").toValue(), "-0.01"},
        {QStringLiteral("0.10"), "0.10"},
        {QStringLiteral("6217.70"), "6217.70"},
        {1200.06, "1200.06"},
    };
    if (!isSqlite()) // SQLite's numeric column keeps a double
        cases.push_back({QStringLiteral("9999999999999999.99"), "9999999999999999.99"});
    for (int k = 0; k < int(cases.size()); ++k) {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, a) VALUES (?, ?)"), {k, cases[k].value}))
            << db().lastError().toStdString();
        const QVariant stored = db().scalar(QStringLiteral("SELECT a FROM t_bound WHERE k = ?"), {k});
        if (isSqlite())
            EXPECT_EQ(stored.toDouble(), QString::fromLatin1(cases[k].stored).toDouble()) << cases[k].stored;
        else
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT CAST(a AS TEXT) FROM t_bound WHERE k = ?"), {k}).toString(),
                      QLatin1String(cases[k].stored));
        // The amount finds its row as a value compared, as given.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t_bound WHERE k = ? AND a = ?"), {k, cases[k].value})
                      .toInt(),
                  1)
            << cases[k].stored;
    }
}

// Each kind of value the program binds is stored as its column takes it, alike
// on both engines: a truth value in a small-integer flag, days and time stamps as
// the workstation's, bytes byte for byte, a null as NULL.
TEST_P(BoundValuesTest, EveryKindOfValueIsStoredAsItsColumnTakesIt)
{
    const QDateTime stamp(QDate(2026, 12, 19), QTime(10, 11, 12));
    const QByteArray bytes("\x00\xff\x41'\\", 5);
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, t, i, s, d, ts, b) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {1, 42, qint64(1) << 40 >> 20, true, QDate(2026, 2, 28), stamp, bytes}))
        << db().lastError().toStdString();
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, t, s, d, ts, b) VALUES (?, ?, ?, ?, ?, ?)"),
                          {2, QVariant(QMetaType::fromType<QString>()), false, QDate(), QDateTime(), QByteArray()}))
        << db().lastError().toStdString();
    const Recordset one = db().query(QStringLiteral("SELECT t, i, s, d, ts, b FROM t_bound WHERE k = ?"), {1});
    ASSERT_EQ(one.recordCount(), 1) << one.error().toStdString();
    EXPECT_EQ(one.textAt(0, 0), QStringLiteral("42"));
    EXPECT_EQ(one.valueAt(0, 1).toLongLong(), qint64(1) << 20);
    EXPECT_EQ(one.valueAt(0, 2).toInt(), 1);
    EXPECT_EQ(Recordset::toDate(one.valueAt(0, 3)), QDate(2026, 2, 28));
    EXPECT_EQ(one.textAt(0, 4).left(19).replace(u'T', u' '), QStringLiteral("2026-12-19 10:11:12"));
    EXPECT_EQ(one.valueAt(0, 5).toByteArray(), bytes);
    const Recordset two = db().query(QStringLiteral("SELECT t, s, d, ts, b FROM t_bound WHERE k = ?"), {2});
    ASSERT_EQ(two.recordCount(), 1);
    EXPECT_EQ(two.valueAt(0, 1).toInt(), 0);
    for (const char* column : {"t", "d", "ts", "b"})
        EXPECT_TRUE(two.isNull(QLatin1String(column))) << column;
    // A decimal given for a whole-number column is taken as the server rounds
    // one (halves away from zero), as the driver's literal was.
    if (!isSqlite()) {
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE t_bound SET i = ? WHERE k = ?"), {2.5, 2}));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT i FROM t_bound WHERE k = 2")).toInt(), 3);
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE t_bound SET i = ? WHERE k = ?"), {-2.5, 2}));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT i FROM t_bound WHERE k = 2")).toInt(), -3);
    }
}

// A statement of more values than the server's description of a statement
// carries in one message (a batch of many rows at once) is written as one of few,
// on the same session.
TEST_P(BoundValuesTest, AStatementOfThousandsOfValuesIsWrittenAsOneOfFew)
{
    const int rowCount = 1900; // 7,600 values: their types take 30,400 bytes
    QString sql = QStringLiteral("INSERT INTO t_bound (k, t, a, s) VALUES ");
    QVariantList values;
    for (int k = 0; k < rowCount; ++k) {
        sql += k ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
        values << k << QStringLiteral("第%1行").arg(k) << QStringLiteral("%1.25").arg(k) << (k % 2 == 0);
    }
    const QVariant session = db().scalar(isSqlite() ? QStringLiteral("SELECT 1") : QStringLiteral("SELECT pg_backend_pid()"));
    int written = 0;
    ASSERT_TRUE(db().exec(sql, values, &written)) << db().lastError().toStdString();
    EXPECT_EQ(written, rowCount);
    EXPECT_EQ(db().scalar(isSqlite() ? QStringLiteral("SELECT 1") : QStringLiteral("SELECT pg_backend_pid()")), session);
    const Recordset rs = db().query(QStringLiteral("SELECT t, a, s FROM t_bound WHERE k = ?"), {rowCount - 1});
    ASSERT_EQ(rs.recordCount(), 1) << rs.error().toStdString();
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("第%1行").arg(rowCount - 1));
    EXPECT_EQ(rs.valueAt(0, 1).toDouble(), (rowCount - 1) + 0.25);
    EXPECT_EQ(rs.valueAt(0, 2).toInt(), (rowCount - 1) % 2 == 0 ? 1 : 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(s) FROM t_bound")).toInt(), rowCount / 2);
}

// U+0000 ends a text for the server: the statement is refused before it is
// sent, naming the column in the run's language, and nothing of it is written;
// the file keeps the text as it is.
TEST_P(BoundValuesTest, ATextTheServerCannotHoldIsRefusedNamingItsColumn)
{
    const QString withNul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    for (const bool english : {false, true}) {
        IsEnglish = english;
        const int k = english ? 20 : 10;
        Transaction tx(db());
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, t) VALUES (?, ?)"), {k, QStringLiteral("first")}));
        const bool saved = db().exec(QStringLiteral("INSERT INTO t_bound (k, a, t) VALUES (?, ?, ?)"), {k + 1, 1, withNul});
        if (isSqlite()) {
            EXPECT_TRUE(saved) << db().lastError().toStdString();
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT t FROM t_bound WHERE k = ?"), {k + 1}).toString(), withNul);
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(db().lastFault(), DbFault::Refused);
        EXPECT_TRUE(IsValuesFault(db().lastFault()));
        EXPECT_TRUE(db().lastError().contains(QStringLiteral("t_bound.t"))) << db().lastError().toStdString();
        EXPECT_TRUE(db().lastError().contains(QStringLiteral("U+0000"))) << db().lastError().toStdString();
        EXPECT_EQ(db().lastError().contains(QStringLiteral("数据库服务器不能保存")), !english);
        // The same in a comparison, an update and a read.
        EXPECT_FALSE(db().exec(QStringLiteral("UPDATE t_bound SET t = ? WHERE lower(t) = lower(?)"),
                               {QStringLiteral("x"), withNul}));
        EXPECT_TRUE(db().lastError().contains(QStringLiteral("t_bound.t"))) << db().lastError().toStdString();
        EXPECT_FALSE(db().query(QStringLiteral("SELECT k FROM t_bound WHERE t = ?"), {withNul}).isOpen());
        EXPECT_TRUE(db().lastError().contains(QStringLiteral("U+0000"))) << db().lastError().toStdString();
        // Nothing was sent: the transaction is still sound and rolls back whole.
        EXPECT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k, t) VALUES (?, ?)"), {k + 2, QStringLiteral("after")}))
            << db().lastError().toStdString();
        tx.rollback();
        EXPECT_EQ(rows(), 0);
    }
}

// What the server runs, as another session sees it, holds the placeholders and
// none of the values; a statement repeated a hundred times is prepared once.
TEST_P(BoundValuesTest, TheServerGetsEveryValueAsAParameterOfAStatementPreparedOnce)
{
    if (isSqlite())
        GTEST_SKIP() << "SQLite's library takes every value apart from the statement";
    const QVariant pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // The text of what the session runs, as another session sees it while run
    // runs (each statement waits half a second on the server).
    auto seenWhile = [&](const std::function<bool()>& run) {
        std::atomic<bool> done{false};
        QString seen;
        std::thread watch([&, settings = settings()] {
            ConnectionPtr other = Connection::open(settings);
            while (other && !done && seen.isEmpty()) {
                seen = other->scalar(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = ? AND state = 'active'"),
                                     {pid})
                           .toString();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (other)
                other->close();
        });
        const bool ran = run();
        done = true;
        watch.join();
        EXPECT_TRUE(ran) << db().lastError().toStdString();
        return seen;
    };
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_bound (k) VALUES (?)"), {1}));
    const QString marker = QStringLiteral("marker-Ω-20261219");
    const QStringList seen = {
        seenWhile([&] {
            return db().exec(QStringLiteral("UPDATE t_bound SET t = ? WHERE k = ? AND EXISTS (SELECT 1 FROM pg_sleep(?))"),
                             {marker, 1, 0.5});
        }),
        // A read inside a save's transaction, the row it locks.
        seenWhile([&] {
            Transaction tx(db());
            return db().scalar(QStringLiteral("SELECT k FROM t_bound WHERE t = ? AND EXISTS (SELECT 1 FROM pg_sleep(?)) "
                                              "FOR UPDATE"),
                               {marker, 0.5})
                       .toInt()
                == 1 && tx.commit();
        }),
        // A reader that takes its rows from a query, inside a transaction.
        seenWhile([&] {
            Transaction tx(db());
            int found = 0;
            const bool read = db().select(
                QStringLiteral("SELECT k FROM t_bound WHERE t = ? AND EXISTS (SELECT 1 FROM pg_sleep(?))"), {marker, 0.5},
                [&](QSqlQuery& q) {
                    while (q.next())
                        found = q.value(0).toInt();
                    return true;
                });
            return read && found == 1 && tx.commit();
        }),
    };
    for (const QString& text : seen) {
        EXPECT_TRUE(text.contains(QStringLiteral("$2"))) << text.toStdString();
        EXPECT_FALSE(text.contains(marker)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("EXECUTE"), Qt::CaseInsensitive)) << text.toStdString();
    }

    const QString insert = QStringLiteral("INSERT INTO t_bound (k, t, a) VALUES (?, ?, ?)");
    const QVariant before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
    for (int k = 100; k < 200; ++k)
        ASSERT_TRUE(db().exec(insert, {k, QString::number(k), k * 0.01})) << db().lastError().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt() - before.toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM t_bound")).toDouble(), 149.5);
}

TEMVORA_INSTANTIATE_DB_TEST(BoundValuesTest);

// The column a value is for, as the statement names it, for a message that
// names the field.
TEST(PlaceholderColumnTest, TheColumnAValueIsWrittenToOrComparedWith)
{
    const struct {
        const char* sql;
        int index;
        const char* column;
    } cases[] = {
        {"INSERT INTO tAssetsStock (fAssetId, fAssetName, fMoney) VALUES (?, ?, ?)", 1, "tAssetsStock.fAssetName"},
        {"INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?), (?, ?)", 3, "tDepartment.fDepartName"},
        {"INSERT INTO t (a, b, c) VALUES (?, COALESCE(?, 'x'), lower(?))", 2, "t.c"},
        {"INSERT INTO t (a, b) VALUES ('?', ?)", 0, "t.b"},
        {"UPDATE tAssetsStock SET fAssetName = ?, fModSpec = ? WHERE fAssetId = ?", 1, "tAssetsStock.fModSpec"},
        {"UPDATE tAssetsStock SET fAssetName = ? WHERE fAssetId = ?", 1, "tAssetsStock.fAssetId"},
        {"SELECT * FROM tKeeper k WHERE lower(k.fKeeperName) = lower(?)", 0, "fKeeperName"},
        {"SELECT * FROM t WHERE a = ? AND b LIKE ?", 1, "b"},
        {"SELECT * FROM t WHERE a IN (?, ?, ?)", 2, "a"},
        {"SELECT * FROM t WHERE a >= ? -- ? \n AND b <> ?", 1, "b"},
        {"SELECT ? FROM t", 0, ""},
        {"SELECT * FROM t WHERE a = ?", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceholderColumn(QString::fromUtf8(c.sql), c.index), QString::fromUtf8(c.column)) << c.sql;
}
