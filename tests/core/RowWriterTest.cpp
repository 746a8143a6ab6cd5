// The many-row writer: every queued row arrives once, in order, with its values
// (NULLs and texts that look like SQL included), in few statements; a failing
// row fails the write and the caller's rollback leaves nothing.
#include "TestDb.h"

#include "core/RowWriter.h"

using namespace temvora;

class RowWriterTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped())
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_rows (k INTEGER PRIMARY KEY, a TEXT, b TEXT)")));
    }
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
    const Case cases[] = {{1, false, 1}, {250, false, 1}, {600, false, 3}, {10, true, 2}};
    const QVariant null(QMetaType::fromType<QString>());
    for (const Case& c : cases) {
        ASSERT_TRUE(db().execRaw(QStringLiteral("DELETE FROM t_rows")));
        QStringList expected;
        Transaction tx(db());
        RowWriter writer(db(), QStringLiteral("t_rows"));
        for (int k = 1; k <= c.rows; ++k) {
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
        for (int k = 1; k <= 300 && ok; ++k) // k = 7 is taken
            ok = writer.add({QStringLiteral("k"), QStringLiteral("a")}, {k, QStringLiteral("new")});
        ok = ok && writer.flush();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(writer.lastError().isEmpty());
    } // rolled back
    EXPECT_EQ(stored(), QStringList{QStringLiteral("7|kept|NULL")});
}

TEMVORA_INSTANTIATE_DB_TEST(RowWriterTest);
