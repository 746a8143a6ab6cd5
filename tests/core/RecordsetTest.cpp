// The text form of stored values, which lists, exports and comparisons rely on,
// and the packed store giving back every value as the driver gave it.
#include "QtPrinters.h"
#include "TestDb.h"
#include "core/Fixed.h"
#include "core/Recordset.h"
#include "core/SqlScript.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace temvora;

TEST(RecordsetText, ValuesTurnIntoTheProgramsTextForm)
{
    struct Case { QVariant value; QString text; };
    const Case cases[] = {
        {QVariant(2.5), QStringLiteral("2.5")},
        {QVariant(3.0), QStringLiteral("3")},
        {QVariant(0.1), QStringLiteral("0.1")},
        {QVariant(-0.25), QStringLiteral("-0.25")},
        {QVariant(1234567.89), QStringLiteral("1234567.89")},
        // A computed amount prints as the amount, not as its binary noise.
        {QVariant(5645.5 * 0.05), QStringLiteral("282.275")},
        {QVariant(5549.4 * 0.05), QStringLiteral("277.47")},
        {QVariant(10000.0 / 3), QStringLiteral("3333.33333333333")},
        {QVariant(0.1 + 0.2), QStringLiteral("0.3")},
        {QVariant(-2.0 / 3), QStringLiteral("-0.666666666666667")},
        {QVariant(0.00000125), QStringLiteral("0.00000125")},
        {QVariant(1.5e16), QStringLiteral("15000000000000000")},
        // Every digit an amount's double keeps: fifteen would cut these.
        {QVariant(12345678901234.56), QStringLiteral("12345678901234.56")},
        {QVariant(-9999999999999.99), QStringLiteral("-9999999999999.99")},
        {QVariant(qint64(42)), QStringLiteral("42")},
        {QVariant(QDate(2024, 5, 10)), QStringLiteral("2024-05-10")},
        {QVariant(QDate(1000, 1, 1)), QStringLiteral("1000-01-01")},
        {QVariant(QDate(9999, 12, 31)), QStringLiteral("9999-12-31")},
        {QVariant(QDate(999, 12, 31)), QStringLiteral("0999-12-31")},
        {QVariant(QDate(10000, 1, 1)), QStringLiteral("10000-01-01")},
        {QVariant(QDate(-44, 3, 15)), QStringLiteral("-0044-03-15")},
        {QVariant(QDate()), QString()},
        {QVariant(QDateTime(QDate(2024, 5, 10), QTime(14, 25, 37))), QStringLiteral("2024-05-10 14:25:37")},
        {QVariant(true), QStringLiteral("1")},
        {QVariant(QMetaType::fromType<QString>()), QString()},
        {QVariant(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recordset::toText(c.value), c.text) << c.text.toStdString();
}

TEST(RecordsetText, StoredValuesTurnIntoTheirDay)
{
    struct Case { QVariant value; QDate day; };
    const Case cases[] = {
        {QVariant(QDate(2024, 5, 10)), QDate(2024, 5, 10)},
        {QVariant(QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59))), QDate(2024, 5, 10)},
        {QVariant(QStringLiteral("2024-03-05")), QDate(2024, 3, 5)},
        // A stored time stamp, as text with blanks around it, keeps its day.
        {QVariant(QStringLiteral(" 2024-03-05 10:11:12 ")), QDate(2024, 3, 5)},
        {QVariant(QStringLiteral("2024-12-31T08:00:00")), QDate(2024, 12, 31)},
        // No such day, or no day at all.
        {QVariant(QStringLiteral("2024-02-30")), QDate()},
        {QVariant(QStringLiteral("2024-13-05")), QDate()},
        {QVariant(QStringLiteral("2024/03/05")), QDate()},
        {QVariant(QStringLiteral("yesterday")), QDate()},
        {QVariant(QString()), QDate()},
        {QVariant(QMetaType::fromType<QDate>()), QDate()},
        {QVariant(), QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recordset::toDate(c.value), c.day) << c.value.toString().toStdString();
}

namespace {

// Every value of rs, read by cell and by row, is the one the driver gives when
// the same query runs again: same type, same Null, same value.
void expectSameAsDriver(const Recordset& rs, const QSqlDatabase& db, const QString& select)
{
    QSqlQuery again(db);
    again.setForwardOnly(true);
    ASSERT_TRUE(again.exec(select));
    const int cols = again.record().count();
    std::vector<QVariant> row;
    int r = 0;
    for (; again.next(); ++r) {
        rs.rowValues(r, row);
        ASSERT_EQ(int(row.size()), cols);
        for (int c = 0; c < cols; ++c) {
            const QVariant want = again.value(c);
            const QVariant got = rs.valueAt(r, c);
            ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
            ASSERT_EQ(got.isNull(), want.isNull()) << r << "," << c;
            ASSERT_EQ(got, want) << r << "," << c;
            ASSERT_EQ(row[size_t(c)], want) << r << "," << c;
        }
    }
    EXPECT_EQ(r, rs.recordCount());
}

} // namespace

// Every kind of value a driver gives comes back from the packed store as it went
// in, in any row and column, across the store's blocks.
TEST(RecordsetStore, ValuesComeBackAsTheDriverGaveThem)
{
    const QString name = QStringLiteral("recordset_store");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (i INTEGER, d REAL, a TEXT, u TEXT, b BLOB, n TEXT)")));
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)")));
        const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("资产");   // a two-byte length
        // Chinese only, its UTF-8 length takes a byte more than its own length.
        const QString wideText = QString(60, QChar(0x8D44));
        auto texts = [&](int r) {
            switch (r % 5) {
            case 0: return QString();   // bound as Null
            case 1: return QStringLiteral("");
            case 2: return QStringLiteral("网背 😀 ") + QString::number(r);
            case 3: return wideText;
            default: return longText;
            }
        };
        for (int r = 0; r < 2500; ++r) {
            q.addBindValue(qint64(r) * 1000003 - 7);
            q.addBindValue(r * 0.25 - 3.1);
            q.addBindValue(QStringLiteral("A%1").arg(r));
            q.addBindValue(texts(r));
            q.addBindValue(QByteArray(r % 5, char(r)));
            q.addBindValue(QVariant(QMetaType::fromType<QString>()));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        QSqlQuery read(db);
        read.setForwardOnly(true);
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT i, d, a, u, b, n FROM t ORDER BY rowid")));
        const Recordset rs = Recordset::fromQuery(read);
        ASSERT_EQ(rs.recordCount(), 2500);
        expectSameAsDriver(rs, db, QStringLiteral("SELECT i, d, a, u, b, n FROM t ORDER BY rowid"));
        EXPECT_FALSE(rs.valueAt(2500, 0).isValid());
        EXPECT_FALSE(rs.valueAt(0, 6).isValid());
        EXPECT_GT(rs.storeBytes(), 0u);
    }
    QSqlDatabase::removeDatabase(name);
}

// Fields are found by name without regard to case or surrounding blanks, the
// first of equal names winning, in narrow results and wide ones alike; several
// values of a row are read at once in any order.
TEST(RecordsetStore, FieldsAreFoundByNameAndReadSeveralAtOnce)
{
    const QString name = QStringLiteral("recordset_fields");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        for (int width : {3, 12}) {
            QStringList fields;
            for (int c = 0; c < width; ++c)
                fields << QStringLiteral("%1 AS fCol%2").arg(c * 10).arg(c);
            fields << QStringLiteral("'again' AS FCOL1");
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))));
            const Recordset rs = Recordset::fromQuery(q);
            ASSERT_EQ(rs.recordCount(), 1);
            EXPECT_EQ(rs.indexOf(QStringLiteral("fcol2")), 2) << width;
            EXPECT_EQ(rs.indexOf(QStringLiteral(" FCol0 ")), 0) << width;
            EXPECT_EQ(rs.indexOf(QStringLiteral("fCol1")), 1) << width << " the first of equal names";
            EXPECT_EQ(rs.indexOf(QStringLiteral("fCol99")), -1) << width;
            EXPECT_EQ(rs.indexOf(QString()), -1) << width;
            std::vector<QVariant> values;
            rs.rowValues(0, {2, 0, -1, width + 5, 2, width}, values);
            ASSERT_EQ(values.size(), 6u);
            EXPECT_EQ(values[0], rs.valueAt(0, 2));
            EXPECT_EQ(values[1], rs.valueAt(0, 0));
            EXPECT_FALSE(values[2].isValid());
            EXPECT_FALSE(values[3].isValid());
            EXPECT_EQ(values[4], rs.valueAt(0, 2));
            EXPECT_EQ(values[5], QVariant(QStringLiteral("again")));
            rs.rowValues(1, {0, 1}, values);
            EXPECT_TRUE(values.size() == 2 && !values[0].isValid() && !values[1].isValid()) << "outside the rows";
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The same on both engines with their own column types (whole numbers, NUMERIC
// amounts, doubles, texts, dates, timestamps, binary), over a result of several
// MiB, so rows lie in every size of the store's chunks and on their boundaries.
class RecordsetEngineTest : public test::DbTest {};

TEST_P(RecordsetEngineTest, EveryColumnTypeComesBackAsTheDriverGaveIt)
{
    ASSERT_TRUE(db().execRaw(ApplySchemaDialect(
        QStringLiteral("CREATE TABLE t_pack (i INTEGER, m @MONEY, d @DOUBLE, t TEXT, dt @DATE, ts @DATETIME, b @BLOB)"),
        engine())));
    const QString longText = QString(700, QLatin1Char('x')) + QStringLiteral("资产名称");
    const QVariant nullText(QMetaType::fromType<QString>());
    constexpr int kRows = 9000;
    {
        Transaction tx(db());
        for (int r = 0; r < kRows; ++r) {
            const QDate day = QDate(2020, 1, 1).addDays(r % 1500);
            const QVariantList v = {
                r % 11 == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(r * 200003 - 900000000),
                r % 13 == 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(QString::number(r * 7 % 100000) + QStringLiteral(".%1").arg(r % 100, 2, 10, QLatin1Char('0'))),
                r * 0.25 - 3.1,
                r % 4 == 0 ? nullText : r % 4 == 1 ? QVariant(QStringLiteral("")) : r % 4 == 2 ? QVariant(QStringLiteral("网背 😀 %1").arg(r)) : QVariant(longText),
                r % 7 == 0 ? nullText : db().dialect().dateParam(day),
                r % 9 == 0 ? nullText : db().dialect().dateTimeParam(QDateTime(day, QTime(r % 24, r % 60, r % 60))),
                r % 6 == 0 ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(QByteArray(r % 5, char(r))),
            };
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_pack VALUES (?, ?, ?, ?, ?, ?, ?)"), v))
                << db().lastError().toStdString();
        }
        ASSERT_TRUE(tx.commit());
    }
    const QString select = QStringLiteral("SELECT i, m, d, t, dt, ts, b FROM t_pack ORDER BY d");
    const Recordset rs = db().query(select);
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    ASSERT_EQ(rs.recordCount(), kRows);
    EXPECT_GT(rs.storeBytes(), size_t(3) << 20);
    expectSameAsDriver(rs, db().database(), select);
}


namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.typeId() == QMetaType::QDateTime && a.toDateTime().timeSpec() != b.toDateTime().timeSpec())
        return false;
    return a == b;
}

// The same query read through the engine's library and through QtSql gives the
// same values, types, texts and days, or the same failure.
// Each read runs in a transaction of its own when inTransaction.
void expectBothWaysAlike(Connection& conn, const QString& sql, const QVariantList& params = {},
                         bool inTransaction = false)
{
    auto read = [&](bool serverReads) {
        conn.setDirectReads(serverReads);
        std::unique_ptr<Transaction> tx(inTransaction ? new Transaction(conn) : nullptr);
        return conn.query(sql, params);
    };
    // QtSql names each statement it prepares anew, and quotes the name.
    auto unnamed = [](QString text) {
        return text.replace(QRegularExpression(QStringLiteral("qpsqlpstmt_[0-9a-f]+")), QStringLiteral("qpsqlpstmt"));
    };
    const Recordset want = read(false);
    const QString wantError = conn.lastError(), wantCode = conn.lastErrorCode(), wantDriver = conn.lastDriverError();
    const DbFault wantFault = conn.lastFault();
    const Recordset got = read(true);
    const std::string at = sql.toStdString();
    EXPECT_EQ(got.isOpen(), want.isOpen()) << at;
    EXPECT_EQ(unnamed(got.error()), unnamed(want.error())) << at;
    EXPECT_EQ(got.errorCode(), want.errorCode()) << at;
    EXPECT_EQ(unnamed(conn.lastError()), unnamed(wantError)) << at;
    EXPECT_EQ(conn.lastErrorCode(), wantCode) << at;
    EXPECT_EQ(unnamed(conn.lastDriverError()), unnamed(wantDriver)) << at;
    EXPECT_EQ(conn.lastFault(), wantFault) << at;
    ASSERT_EQ(got.fieldNames(), want.fieldNames()) << at;
    ASSERT_EQ(got.recordCount(), want.recordCount()) << at;
    for (int r = 0; r < want.recordCount(); ++r)
        for (int c = 0; c < want.fieldCount(); ++c) {
            const QVariant g = got.valueAt(r, c), w = want.valueAt(r, c);
            EXPECT_TRUE(sameValue(g, w)) << at << " row " << r << " column " << c << ": " << g.typeName() << " "
                                         << g.toString().toStdString() << " against " << w.typeName() << " "
                                         << w.toString().toStdString();
            EXPECT_EQ(got.textAt(r, c), want.textAt(r, c)) << at << " row " << r << " column " << c;
            EXPECT_EQ(Recordset::toDate(g), Recordset::toDate(w)) << at << " row " << r << " column " << c;
        }
}

} // namespace

// Type by type, read through the engine's library or through QtSql, a result is
// the same: numbers of every width and sign, truth values, amounts and what is
// no finite number, padded and wide texts (on SQLite also bytes that are no
// UTF-8), dates and time stamps of every shape the server writes (fractions of a
// second rounded, infinities, eras), binary, nulls that keep their type, field
// names; values bound as QtSql binds them.
TEST_P(RecordsetEngineTest, DirectAndQtSqlReadsGiveTheSameValues)
{
    struct Case { const char* sql; QVariantList params; };
    const QVariant nullText(QMetaType::fromType<QString>());
    const std::vector<Case> server = {
        {"SELECT 1::int2 AS a, -5::int4 AS b, 7::int8 AS c, -7::int8 AS d, 9223372036854775807::int8 AS e, "
         "'-9223372036854775808'::int8 AS f, 2147483647::int4 AS g", {}},
        {"SELECT true AS a, false AS b, NULL::bool AS c", {}},
        {"SELECT 1.50::numeric(18,2) AS a, -0.01::numeric(18,2), 'NaN'::numeric, 'Infinity'::numeric, "
         "'-Infinity'::float8, 'NaN'::float8, 1.25::float4, 0.1::float4, 1e300::float8, -0.0::float8, "
         "123456789012345678901234.5::numeric, 0.1234567890123456789::numeric", {}},
        {"SELECT 'abc'::text AS a, 'ab'::char(5) AS b, '网背 😀'::varchar(8) AS c, ''::text AS d, ' '::text AS e, "
         "'x' AS f, NULL AS g", {}},
        {"SELECT '2024-03-05'::date, 'infinity'::date, '-infinity'::date, '0044-03-15 BC'::date, "
         "'10000-01-01'::date, '0001-01-01'::date, '2000-02-29'::date", {}},
        {"SELECT '2024-03-05 10:11:12'::timestamp, '2024-03-05 10:11:12.5'::timestamp, "
         "'2024-03-05 10:11:12.345678'::timestamp, '2024-03-05 10:11:12.0005'::timestamp, "
         "'2024-03-05 10:11:12.0015'::timestamp, '2024-03-05 10:11:12.0025'::timestamp, "
         "'2024-03-05 10:11:12.9994'::timestamp, '2024-03-05 10:11:12.9995'::timestamp, "
         "'2024-03-05 23:59:59.9999'::timestamp, '2024-12-31 23:59:59.999999'::timestamp, "
         "'infinity'::timestamp, '-infinity'::timestamp, '0044-03-15 10:00:00 BC'::timestamp, "
         "'10000-01-01 00:00:00'::timestamp, '2024-03-05 00:00:00.000001'::timestamp", {}},
        {"SELECT '\\x00ff41'::bytea, ''::bytea, NULL::bytea", {}},
        {"SELECT NULL::int2, NULL::int4, NULL::int8, NULL::numeric, NULL::float4, NULL::float8, NULL::text, "
         "NULL::varchar, NULL::bpchar, NULL::date, NULL::timestamp", {}},
        {"SELECT g AS n, g * 0.25 AS m, 'r' || g AS t, DATE '2020-01-01' + g AS d FROM generate_series(1, 3000) g", {}},
        {"SELECT 1 AS a WHERE false", {}},
    };
    const std::vector<Case> sqlite = {
        {"SELECT 1 AS a, -7 AS b, 9223372036854775807 AS c, 1.5 AS d, 1e999 AS e, -1e999 AS f, 'abc' AS g, '' AS h, "
         "NULL AS i, x'00ff' AS j, x'' AS k, '网背 😀' AS l", {}},
        // Bytes that are no UTF-8 (a lone byte, an overlong form, a surrogate, a
        // cut sequence, past U+10FFFF) read as the driver reads them.
        {"SELECT CAST(x'ff41' AS TEXT), CAST(x'c0af' AS TEXT), CAST(x'eda080' AS TEXT), CAST(x'e4b8' AS TEXT), "
         "CAST(x'f4908080' AS TEXT), CAST(x'41e4b8ad' AS TEXT)", {}},
        // A byte-order mark at the start, and inside.
        {"SELECT CAST(x'efbbbf41' AS TEXT), CAST(x'41efbbbf' AS TEXT), CAST(x'efbbbf' AS TEXT)", {}},
        {"SELECT fDepartID AS \"q.x\", t.fDepartName, fParentID AS \"a\"\"b\" FROM tDepartment t", {}},
        {"WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 3000) "
         "SELECT n, n * 0.25, 'r' || n, CASE WHEN n % 3 = 0 THEN NULL ELSE date('2020-01-01', '+' || n || ' days') END "
         "FROM g", {}},
        {"SELECT 1 AS a WHERE 0", {}},
    };
    const std::vector<Case> both = {
        // Values bound as QtSql binds them: a null text as a null, an amount as
        // its shortest text.
        {"SELECT CASE WHEN CAST(? AS TEXT) IS NULL THEN 1 ELSE 0 END AS a, "
         "CASE WHEN CAST(? AS NUMERIC) = 0.1 THEN 1 ELSE 0 END AS b, CAST(? AS TEXT) AS c, ? + 1 AS d",
         {nullText, 0.1, QStringLiteral(""), 41}},
        {"SELECT fDepartId, fDepartName FROM tDepartment WHERE fDepartId <> ? ORDER BY fDepartId", {QStringLiteral("x")}},
    };
    const qint64 readsBefore = db().directReadCount();
    for (const std::vector<Case>* cases : {isSqlite() ? &sqlite : &server, &both})
        for (const Case& c : *cases)
            expectBothWaysAlike(db(), QString::fromUtf8(c.sql), c.params);
    EXPECT_EQ(db().directReadCount() - readsBefore, qint64((isSqlite() ? sqlite : server).size() + both.size()));
}

// A result with a column the server reading does not take (times of day, time
// stamps with their zone, object ids, intervals, arrays) is read through QtSql
// whole, the columns it does take with it, and is not tried the server's way
// again; on SQLite, a statement that writes or has no rows is left to QtSql.
TEST_P(RecordsetEngineTest, ReadsNotTakenDirectlyGoThroughQtSqlWhole)
{
    const QString sql = isSqlite()
        ? QStringLiteral("UPDATE tDepartment SET fDepartName = fDepartName")
        : QStringLiteral("SELECT 1::int4 AS a, 'x'::text AS b, '10:11:12.5'::time AS c, "
                         "TIMESTAMPTZ '2024-03-05 10:11:12+02' AS d, 12::oid AS e, INTERVAL '1 day' AS f, "
                         "ARRAY[1, 2] AS g, DATE '2024-03-05' AS h");
    const qint64 reads = db().directReadCount();
    expectBothWaysAlike(db(), sql);
    EXPECT_EQ(db().directReadCount(), reads);
    const qint64 sent = db().statementsSent();
    EXPECT_TRUE(db().query(sql).isOpen());
    EXPECT_EQ(db().statementsSent() - sent, 1) << "sent once, through QtSql";
    // Statements without rows, and a write whose rows are read through QtSql,
    // run once.
    EXPECT_TRUE(db().query(QStringLiteral("BEGIN")).isOpen()) << db().lastError().toStdString();
    EXPECT_TRUE(db().query(QStringLiteral("ROLLBACK")).isOpen()) << db().lastError().toStdString();
    if (!isSqlite()) {
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_once (n INTEGER, at TIMESTAMPTZ DEFAULT now())")));
        EXPECT_EQ(db().query(QStringLiteral("INSERT INTO t_once (n) VALUES (1) RETURNING n, at")).recordCount(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t_once")).toInt(), 1);
    }
}

// A statement that fails, outside a transaction and inside one, with values and
// without, and a read that fails after its first rows, are told alike both ways.
TEST_P(RecordsetEngineTest, FailedDirectReadsAreToldAsQtSqlTellsThem)
{
    const QString midRead = isSqlite()
        ? QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 10000) "
                         "SELECT n, CASE WHEN n = 5000 THEN json('not json') END FROM g")
        : QStringLiteral("SELECT g, 1 / (5000 - g) FROM generate_series(1, 10000) g");
    for (bool inTransaction : {false, true}) {
        expectBothWaysAlike(db(), QStringLiteral("SELECT * FROM tNoSuchTable"), {}, inTransaction);
        expectBothWaysAlike(db(), QStringLiteral("SELECT fDepartName FROM tNoSuchTable WHERE fDepartId = ?"),
                            {QStringLiteral("01")}, inTransaction);
        expectBothWaysAlike(db(), QStringLiteral("SELEC 1"), {}, inTransaction);
        expectBothWaysAlike(db(), midRead, {}, inTransaction);
    }
}

// An amount goes in as its exact text and comes back to the cent every way it is
// read (the engine's library, QtSql, one value), with the text of every digit:
// sixteen digits on both engines, eighteen on the server, which a double would
// make 10000000000000000.
TEST_P(RecordsetEngineTest, AmountsComeBackToTheCentEveryWay)
{
    ASSERT_TRUE(db().execRaw(ApplySchemaDialect(QStringLiteral("CREATE TABLE t_amount (n INTEGER, m @MONEY)"), engine())));
    QStringList amounts = {QStringLiteral("6217.70"), QStringLiteral("12345678901234.56"), QStringLiteral("-0.01")};
    if (!isSqlite())
        amounts << QStringLiteral("9999999999999999.99") << QStringLiteral("-9999999999999999.99");
    for (int i = 0; i < amounts.size(); ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_amount VALUES (?, ?)"),
                              {i, Money::fromText(amounts[i]).toValue()}))
            << db().lastError().toStdString();
    const QString select = QStringLiteral("SELECT m FROM t_amount ORDER BY n");
    expectBothWaysAlike(db(), select);
    for (const bool direct : {true, false}) {
        db().setDirectReads(direct);
        const Recordset rs = db().query(select);
        ASSERT_EQ(rs.recordCount(), amounts.size());
        for (int i = 0; i < amounts.size(); ++i) {
            const Money want = Money::fromText(amounts[i]);
            EXPECT_EQ(Money::fromValue(rs.valueAt(i, 0)), want) << amounts[i].toStdString() << " direct " << direct;
            EXPECT_EQ(Money::fromText(rs.textAt(i, 0)), want) << rs.textAt(i, 0).toStdString();
            EXPECT_EQ(Money::fromValue(db().scalar(QStringLiteral("SELECT m FROM t_amount WHERE n = ?"), {i})), want)
                << amounts[i].toStdString();
        }
        EXPECT_EQ(rs.textAt(1, 0), QStringLiteral("12345678901234.56"));
    }
    db().setDirectReads(true);
    // The same amounts bound back find their rows.
    for (const QString& a : amounts)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t_amount WHERE m = ?"), {Money::fromText(a).toValue()})
                      .toInt(),
                  1)
            << a.toStdString();
}

TEMVORA_INSTANTIATE_DB_TEST(RecordsetEngineTest);
