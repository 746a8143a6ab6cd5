// The text form of stored values, which lists, exports and comparisons rely on.
#include "QtPrinters.h"
#include "core/Recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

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
        {QVariant(qint64(42)), QStringLiteral("42")},
        {QVariant(QDate(2024, 5, 10)), QStringLiteral("2024-05-10")},
        {QVariant(QDateTime(QDate(2024, 5, 10), QTime(14, 25, 37))), QStringLiteral("2024-05-10 14:25:37")},
        {QVariant(true), QStringLiteral("1")},
        {QVariant(QMetaType::fromType<QString>()), QString()},
        {QVariant(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recordset::toText(c.value), c.text) << c.text.toStdString();
}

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
        auto texts = [&](int r) {
            switch (r % 4) {
            case 0: return QString();   // bound as Null
            case 1: return QStringLiteral("");
            case 2: return QStringLiteral("网背 😀 ") + QString::number(r);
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
        QSqlQuery again(db);
        again.setForwardOnly(true);
        ASSERT_TRUE(again.exec(QStringLiteral("SELECT i, d, a, u, b, n FROM t ORDER BY rowid")));
        std::vector<QVariant> row;
        for (int r = 0; again.next(); ++r) {
            rs.rowValues(r, row);
            ASSERT_EQ(row.size(), 6u);
            for (int c = 0; c < 6; ++c) {
                const QVariant want = again.value(c);
                const QVariant got = rs.valueAt(r, c);
                ASSERT_EQ(got.typeId(), want.typeId()) << r << "," << c;
                ASSERT_EQ(got.isNull(), want.isNull()) << r << "," << c;
                ASSERT_EQ(got, want) << r << "," << c;
                ASSERT_EQ(row[size_t(c)], want) << r << "," << c;
            }
        }
        EXPECT_FALSE(rs.valueAt(2500, 0).isValid());
        EXPECT_FALSE(rs.valueAt(0, 6).isValid());
        EXPECT_GT(rs.storeBytes(), 0u);
    }
    QSqlDatabase::removeDatabase(name);
}
