// The many-row writer: every queued row arrives once, in order, with its values
// (NULLs and texts that look like SQL included), in few statements; a failing
// row fails the write and the caller's rollback leaves nothing. The many-row
// updater: each queued key's row changes by its own values (relative numbers,
// texts, NULLs), rows of keys not queued stay, in few statements; a refused
// change fails the update and the rollback leaves every row as it was.
#include "TestDb.h"

#include "core/RowWriter.h"

using namespace temvora;

// Creates t_rows before each test. k is the primary key, which the failing test uses for its
// conflict, and a and b accept NULL.
class RowWriterTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it is
        // asked for here before the database is used.
        if (!HasFatalFailure() && !IsSkipped())
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_rows (k INTEGER PRIMARY KEY, a TEXT, b TEXT)")));
    }
    // Reads the table back as "k|a|b" strings in key order, with NULL spelt out so that it differs
    // from an empty text. A stored text "NULL" would look the same, so the tests must not write
    // one.
    QStringList stored()
    {
        QStringList out;
        const Recordset rs = db().query(QStringLiteral("SELECT k, a, b FROM t_rows ORDER BY k"));
        const auto shown = [&](int i, int c) { return rs.valueAt(i, c).isNull() ? QStringLiteral("NULL") : rs.textAt(i, c); };
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.textAt(i, 0) + QLatin1Char('|') + shown(i, 1) + QLatin1Char('|') + shown(i, 2);
        return out;
    }
};

TEST_P(RowWriterTest, RowsArriveOnceInOrderInFewStatements)
{
    struct Case { int rows; bool switchColumns; int statements; };
    // 250 rows fit one statement and 600 take three. The last case changes the column list after
    // row 5; rows with different columns cannot share an INSERT, hence two statements for ten
    // rows.
    const Case cases[] = {{1, false, 1}, {250, false, 1}, {600, false, 3}, {10, true, 2}};
    const QVariant null(QMetaType::fromType<QString>());
    for (const Case& c : cases) {
        // The cases share one table and their keys start from 1, so the rows of the case before
        // must go.
        ASSERT_TRUE(db().execRaw(QStringLiteral("DELETE FROM t_rows")));
        QStringList expected;
        Transaction tx(db());
        RowWriter writer(db(), QStringLiteral("t_rows"));
        for (int k = 1; k <= c.rows; ++k) {
            // Each third text contains a quote and must be stored as plain text. With k = 2 the
            // row reads "2|a2|b", with k = 5 "5|a5|NULL".
            const QString a = k % 3 == 0 ? QStringLiteral("x'); DROP TABLE t_rows; --") : QStringLiteral("a%1").arg(k);
            const bool second = c.switchColumns && k > c.rows / 2;
            if (second) {
                ASSERT_TRUE(writer.add({QStringLiteral("k"), QStringLiteral("b")}, {k, a}));
                expected << QStringLiteral("%1|NULL|%2").arg(k).arg(a);
            } else {
                ASSERT_TRUE(writer.add({QStringLiteral("k"), QStringLiteral("a"), QStringLiteral("b")},
                                       {k, a, k % 2 ? null : QVariant(QStringLiteral("b"))}));
                expected << QStringLiteral("%1|%2|%3").arg(k).arg(a, k % 2 ? QStringLiteral("NULL") : QStringLiteral("b"));
            }
        }
        // Rows may still be queued here, so flush() has to come before the commit.
        ASSERT_TRUE(writer.flush()) << writer.lastError().toStdString();
        ASSERT_TRUE(tx.commit());
        EXPECT_EQ(writer.rowsWritten(), c.rows);
        EXPECT_EQ(writer.statements(), c.statements) << c.rows;
        EXPECT_EQ(stored(), expected) << c.rows;
    }
}

TEST_P(RowWriterTest, AFailingRowFailsTheWriteAndTheRollbackLeavesNothing)
{
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_rows (k, a) VALUES (?, ?)"), {7, QStringLiteral("kept")}));
    {
        Transaction tx(db());
        RowWriter writer(db(), QStringLiteral("t_rows"));
        EXPECT_FALSE(writer.add({QStringLiteral("k"), QStringLiteral("a")}, {1})) << "one value for two columns";
        EXPECT_FALSE(writer.lastError().isEmpty());
        bool ok = true;
        // The key conflict may come up in an add() or not before flush(), so both results go into
        // ok and the loop ends at the first failure.
        for (int k = 1; k <= 300 && ok; ++k) // k = 7 is taken
            ok = writer.add({QStringLiteral("k"), QStringLiteral("a")}, {k, QStringLiteral("new")});
        ok = ok && writer.flush();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(writer.lastError().isEmpty());
    } // rolled back
    EXPECT_EQ(stored(), QStringList{QStringLiteral("7|kept|NULL")});
}

TEMVORA_INSTANTIATE_DB_TEST(RowWriterTest);

class RowUpdaterTest : public test::DbTest {
protected:
    static constexpr int kRows = 700;
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The CHECK lets the database refuse a change, which the last test uses: 10.5 - 11 gives
        // -0.5.
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_stock (k TEXT PRIMARY KEY, n NUMERIC CHECK (n >= 0), s TEXT)")));
        Transaction tx(db());
        RowWriter rows(db(), QStringLiteral("t_stock"));
        for (int i = 1; i <= kRows; ++i)
            ASSERT_TRUE(rows.add({QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("s")},
                                 {key(i), QStringLiteral("10.5"), QStringLiteral("s%1").arg(i)}));
        ASSERT_TRUE(rows.flush() && tx.commit());
    }
    // Padding to four digits makes text order equal number order, K0002 before K0010. The first
    // test relies on it when it takes expected[i - 1] as the row of key(i).
    static QString key(int i) { return QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')); }
    // "n|s" of every row, numbers at four places.
    QStringList stored()
    {
        QStringList out;
        const Recordset rs = db().query(QStringLiteral("SELECT n, s FROM t_stock ORDER BY k"));
        for (int i = 0; i < rs.recordCount(); ++i)
            out << QString::number(rs.valueAt(i, 0).toDouble(), 'f', 4) + QLatin1Char('|')
                       + (rs.valueAt(i, 1).isNull() ? QStringLiteral("NULL") : rs.textAt(i, 1));
        return out;
    }
    // In the SET text, v.column2 and v.column3 are the first and second value given to add() for a
    // key, and the 2 at the end is their number. Amounts are queued as texts, hence the CAST.
    RowUpdater updater()
    {
        return RowUpdater(db(), QStringLiteral("t_stock"), QStringLiteral("k"),
                          QStringLiteral("n = ROUND(COALESCE(n, 0) - CAST(v.column2 AS NUMERIC), 4), s = v.column3"), 2);
    }
};

TEST_P(RowUpdaterTest, EachKeysRowChangesByItsOwnValuesInFewStatements)
{
    QStringList expected = stored();
    const QVariant null(QMetaType::fromType<QString>());
    Transaction tx(db());
    RowUpdater items = updater();
    // Every row but the multiples of 7 (and a key no row has), in an order of their own.
    int queued = 0;
    // Starts at 701, the key without a row, and goes down. The 100 multiples of 7 are left out, so
    // 600 rows should change.
    for (int i = kRows + 1; i >= 1; --i) {
        if (i % 7 == 0)
            continue;
        const QString text = i % 5 == 0 ? QStringLiteral("x'); DELETE FROM t_stock; --") : QStringLiteral("t%1").arg(i);
        const QString minus = QString::number(i % 10) + QStringLiteral(".125");
        ASSERT_TRUE(items.add(key(i), {minus, i % 11 == 0 ? null : QVariant(text)})) << items.lastError().toStdString();
        if (i <= kRows) {
            // The same sum in C++: for i = 5, 10.5 - 5 - 0.125 gives "5.3750". The largest amount,
            // 9.125, leaves 1.375, so the CHECK holds throughout.
            expected[i - 1] = QString::number(10.5 - (i % 10) - 0.125, 'f', 4) + QLatin1Char('|')
                              + (i % 11 == 0 ? QStringLiteral("NULL") : text);
            ++queued;
        }
    }
    ASSERT_TRUE(items.flush()) << items.lastError().toStdString();
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(items.rowsChanged(), queued);
    EXPECT_LE(items.statements(), 3);
    EXPECT_EQ(stored(), expected);
}

TEST_P(RowUpdaterTest, ARefusedChangeFailsTheUpdateAndTheRollbackLeavesEveryRow)
{
    const QStringList before = stored();
    {
        Transaction tx(db());
        RowUpdater items = updater();
        EXPECT_FALSE(items.add(key(1), {QStringLiteral("1")})) << "one value for two";
        EXPECT_FALSE(items.lastError().isEmpty());
        bool ok = true;
        // Keys 1 to 699 would go to a valid 9.5, so statements sent before the failure may already
        // have changed rows, and the rollback has to undo them.
        for (int i = 1; i <= kRows && ok; ++i) // the last row would go below zero
            ok = items.add(key(i), {i == kRows ? QStringLiteral("11") : QStringLiteral("1"), QStringLiteral("changed")});
        ok = ok && items.flush();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(items.lastError().isEmpty());
    } // rolled back
    EXPECT_EQ(stored(), before);
}

TEMVORA_INSTANTIATE_DB_TEST(RowUpdaterTest);
