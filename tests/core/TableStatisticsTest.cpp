// The planner's figures of the tables a bulk write fills. On the server: a table
// a transaction grows from nothing is analysed inside that transaction, so a
// look-up prepared while it was empty is planned again for the grown table; a
// write of a tenth of a table or more is analysed after its commit, a small one
// or a rolled-back one is not, and a change that names its columns has only
// those analysed; the analysis inside a transaction keeps no other
// workstation from reading or writing the table. On SQLite the same writes
// simply happen.
#include "TestDb.h"

#include "core/RowWriter.h"

using namespace temvora;

namespace {

class TableStatisticsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The server's own analysis is kept off this table: only the program's counts.
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_grown (k INTEGER PRIMARY KEY, code VARCHAR(20), pad VARCHAR(200))") +
                                 (isSqlite() ? QString() : QStringLiteral(" WITH (autovacuum_enabled = false)"))));
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE INDEX ix_t_grown_code ON t_grown (code)")));
        // As a new database's tables stand: analysed while empty.
        ASSERT_TRUE(db().refreshStatistics({QStringLiteral("t_grown")}));
    }
    bool write(int from, int rows)
    {
        RowWriter writer(db(), QStringLiteral("t_grown"));
        for (int k = from; k < from + rows; ++k)
            if (!writer.add({QStringLiteral("k"), QStringLiteral("code"), QStringLiteral("pad")},
                            {k, QStringLiteral("C%1").arg(k), QString(150, QLatin1Char('x'))}))
                return false;
        return writer.flush();
    }
    // The rows the server's figures count for the table, as another workstation sees them.
    double counted(Connection& conn)
    {
        return conn.scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass('t_grown')")).toDouble();
    }
    // The look-up of 500 codes, as the imports repeat it.
    static QString lookup(const QString& head)
    {
        QStringList marks, types;
        for (int i = 1; i <= 500; ++i) {
            marks << QStringLiteral("$%1").arg(i);
            types << QStringLiteral("varchar");
        }
        return head.arg(types.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    static QString codes(int from)
    {
        QStringList c;
        for (int i = from; i < from + 500; ++i)
            c << QStringLiteral("'C%1'").arg(i);
        return c.join(QLatin1Char(','));
    }
    // The plan the server uses for the prepared look-up now.
    QString plan(int from)
    {
        QStringList lines;
        db().select(QStringLiteral("EXPLAIN EXECUTE tv_lookup(%1)").arg(codes(from)), {}, [&](QSqlQuery& q) {
            while (q.next())
                lines << q.value(0).toString();
            return true;
        });
        return lines.join(QLatin1Char('\n'));
    }
};

TEST_P(TableStatisticsTest, ALookUpPreparedOnTheEmptyTableReadsTheIndexOnceTheTransactionGrewIt)
{
    Transaction tx(db());
    ASSERT_TRUE(tx.isActive());
    if (isSqlite()) {
        ASSERT_TRUE(write(1, 3000));
        ASSERT_TRUE(tx.commit());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_grown")).toInt(), 3000);
        return;
    }
    ASSERT_TRUE(db().execRaw(
        lookup(QStringLiteral("PREPARE tv_lookup(%1) AS SELECT code FROM t_grown WHERE code IN (%2)"))));
    // Planned a few times on the empty table, so the server settles on one plan.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(db().execRaw(QStringLiteral("EXECUTE tv_lookup(%1)").arg(codes(i * 500))));
    ASSERT_TRUE(write(1, 20000));
    // Planned for the table as it now stands: 500 codes, each at most once (a plan
    // kept from the empty table expects one row at no cost, and reads every row).
    const QString grown = plan(10000).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(grown.contains(QLatin1String(" rows=500 "))) << grown.toStdString();
    EXPECT_FALSE(grown.contains(QLatin1String("cost=0.00..0.00"))) << grown.toStdString();
    EXPECT_GE(counted(db()), 10000) << "analysed inside the transaction, its own rows counted";
    ASSERT_TRUE(db().execRaw(QStringLiteral("DEALLOCATE tv_lookup")));
    ASSERT_TRUE(tx.commit());
}

TEST_P(TableStatisticsTest, AWriteOfATenthOfTheTableIsAnalysedAfterItsCommitASmallOrUndoneOneIsNot)
{
    struct Case {
        int rows;
        bool commit;
        double counted; // afterwards
    };
    // Each case adds to the table of the cases before it.
    const Case cases[] = {{20, true, 0}, {400, false, 0}, {400, true, 420}, {30, true, 420}, {500, true, 950}};
    int next = 1;
    for (const Case& c : cases) {
        {
            Transaction tx(db());
            ASSERT_TRUE(write(next, c.rows));
            if (c.commit) {
                ASSERT_TRUE(tx.commit());
                next += c.rows;
            }
        }
        ConnectionPtr other = openAnother();
        ASSERT_TRUE(other);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t_grown")).toInt(), next - 1);
        if (!isSqlite())
            EXPECT_EQ(counted(*other), c.counted) << c.rows << (c.commit ? " committed" : " rolled back");
    }
    EXPECT_TRUE(db().lastError().isEmpty()) << db().lastError().toStdString();
}

TEST_P(TableStatisticsTest, AChangeThatNamesItsColumnsHasOnlyThoseAnalysedAgain)
{
    {
        Transaction tx(db());
        ASSERT_TRUE(write(1, 400));
        ASSERT_TRUE(tx.commit());
    }
    Transaction tx(db());
    int changed = 0;
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE t_grown SET code = ?, pad = ?"), {QStringLiteral("same"), QStringLiteral("y")},
                          &changed));
    db().noteRowsChanged(QStringLiteral("t_grown"), changed, {QStringLiteral("pad")});
    ASSERT_TRUE(tx.commit());
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT pad) FROM t_grown")).toInt(), 1);
    if (isSqlite())
        return;
    // The spread of values each column's figures give (-1: every row its own).
    const auto distinct = [&](const char* column) {
        return db().scalar(QStringLiteral("SELECT n_distinct FROM pg_stats WHERE tablename = 't_grown' AND attname = ?"),
                           {QLatin1String(column)}).toDouble();
    };
    EXPECT_EQ(distinct("pad"), 1) << "analysed again";
    EXPECT_EQ(distinct("code"), -1) << "left as its figures stood";
}

TEST_P(TableStatisticsTest, TheAnalysisInsideATransactionKeepsNoOtherWorkstationWaiting)
{
    if (isSqlite())
        GTEST_SKIP() << "one writer at a time by the file's own lock";
    Transaction tx(db());
    ASSERT_TRUE(write(1, 5000));
    ASSERT_GE(counted(db()), 1000) << "the table was analysed inside the transaction";
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    // A wait for the table would fail here rather than hang.
    ASSERT_TRUE(other->execRaw(QStringLiteral("SET lock_timeout = '2s'")));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t_grown WHERE code = 'C10'")).toInt(), 0);
    EXPECT_TRUE(other->exec(QStringLiteral("INSERT INTO t_grown (k, code) VALUES (?, ?)"), {90000, QStringLiteral("other")}))
        << other->lastError().toStdString();
    EXPECT_TRUE(other->exec(QStringLiteral("UPDATE t_grown SET pad = 'y' WHERE k = ?"), {90000}))
        << other->lastError().toStdString();
    // Its own analysis after a commit leaves the held table out rather than waiting.
    {
        Transaction otherTx(*other);
        RowWriter writer(*other, QStringLiteral("t_grown"));
        for (int k = 0; k < 1000; ++k)
            ASSERT_TRUE(writer.add({QStringLiteral("k"), QStringLiteral("code")}, {91000 + k, QStringLiteral("o%1").arg(k)}));
        ASSERT_TRUE(writer.flush());
        EXPECT_TRUE(otherTx.commit()) << other->lastError().toStdString();
    }
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_grown")).toInt(), 6001);
}

} // namespace

TEMVORA_INSTANTIATE_DB_TEST(TableStatisticsTest);
