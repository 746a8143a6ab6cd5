// The dialect pieces run on both engines and give the same answers.
#include "TestDb.h"

#include "core/Dialect.h"
#include "core/SqlScript.h"

using namespace temvora;

// Parameterised over the database engines, so each TEST_P body below runs once per engine and its
// expected values must hold on both.
class DialectTest : public test::DbTest {};

TEST_P(DialectTest, DateArithmeticAndTextAgree)
{
    const Dialect& d = db().dialect();
    // The last day of January in a leap year makes the sums cross boundaries: 30 days on passes
    // February 29 and lands on March 1, and 31 days back lands in the previous year.
    const QString day = d.dateLiteral(QDate(2024, 1, 31));
    struct Case { QString expr; QString expected; };
    const Case cases[] = {
        {d.dateText(d.addDays(day, QStringLiteral("30"))), QStringLiteral("2024-03-01")},
        {d.dateText(d.addDays(day, QStringLiteral("-31"))), QStringLiteral("2023-12-31")},
        {d.monthText(day), QStringLiteral("2024-01")},
        {d.yearText(day), QStringLiteral("2024")},
        {d.concat({QStringLiteral("'A'"), QStringLiteral("'B'")}), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        // Each expression is evaluated by the engine itself, so a fragment with wrong syntax fails
        // here with the engine's own error in the message.
        const QVariant v = db().scalar(QStringLiteral("SELECT ") + c.expr);
        EXPECT_EQ(v.toString(), c.expected) << c.expr.toStdString() << " " << db().lastError().toStdString();
    }
}

TEST_P(DialectTest, BoundDatesCompareAsDates)
{
    // The @DATE mark is settled for the engine under test before the statement runs.
    ASSERT_TRUE(db().execRaw(ApplySchemaDialect(QStringLiteral("CREATE TABLE t_probe (d @DATE, n TEXT)"), engine())));
    const Dialect& d = db().dialect();
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_probe (d, n) VALUES (?, ?)"),
                          {d.dateParam(QDate(2024, 5, 10)), QStringLiteral("a")}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_probe (d, n) VALUES (?, ?)"),
                          {d.dateParam(QDate(2024, 6, 9)), QStringLiteral("b")}));
    // Both bounds are inclusive: May 10 equals the lower one and is kept, while June 9 lies past
    // June 1 and drops out.
    const Recordset rs = db().query(QStringLiteral("SELECT n, d FROM t_probe WHERE d >= ? AND d <= ? ORDER BY d"),
                                    {d.dateParam(QDate(2024, 5, 10)), d.dateParam(QDate(2024, 6, 1))});
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    ASSERT_EQ(rs.recordCount(), 1);
    // The column is asked for in another case than the query writes it, so lookup by name must
    // ignore case.
    EXPECT_EQ(rs.text("N"), QStringLiteral("a"));
    EXPECT_EQ(rs.text("D"), QStringLiteral("2024-05-10"));
    EXPECT_EQ(rs.date("d"), QDate(2024, 5, 10));
}

TEMVORA_INSTANTIATE_DB_TEST(DialectTest);
