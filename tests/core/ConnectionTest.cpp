// Statements with parameters run on prepared queries the connection keeps: they
// must follow schema changes, transactions and other workstations as a freshly
// prepared statement would.
#include "TestDb.h"

#include "core/SqlScript.h"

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

TEMVORA_INSTANTIATE_DB_TEST(ConnectionTest);
