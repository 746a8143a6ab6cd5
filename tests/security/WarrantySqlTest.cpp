// The warranty reminder query on both engines: day and month ranges, scrapped and
// confirmed assets left out, and the group's restrictions applied.
#include "security/WarrantySql.h"

#include "security/Rights.h"

#include "TestDb.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace temvora;

// Fills a small stock table with warranty end dates just inside and just outside the ranges under
// test, runs the generated SQL and compares the barcodes that come back. SetUp rebuilds the table
// before each test, addAsset turns a wanted end date into an order date and service days, and
// barcodes runs a query and gathers its result. The range tests pass a fixed date for today, while
// the count test goes through the global settings and restriction strings.
class WarrantySqlTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        // Warranty end = order date + service days; everything ordered on 2024-01-01.
        addAsset("A-past", QDate(2024, 5, 9));
        addAsset("A-first", QDate(2024, 5, 10));
        addAsset("A-last", QDate(2024, 6, 9));
        addAsset("A-after", QDate(2024, 6, 10));
        addAsset("A-scrapped", QDate(2024, 5, 20), "3");
        addAsset("A-confirmed", QDate(2024, 5, 20), "1", 1);
        addAsset("A-hidden", QDate(2024, 5, 21), "1", 0, "D2");
        addAsset("A-march", QDate(2024, 3, 1));
        addAsset("A-may31", QDate(2024, 5, 31));
        addAsset("A-june1", QDate(2024, 6, 1));
    }
    void addAsset(const char* barcode, const QDate& warrantyEnd, const char* useStatus = "1", int confirmed = 0,
                  const char* depart = "D1")
    {
        // The end date is stored as an interval: A-first, ending 2024-05-10, gets fService = 130.
        const QDate ordered(2024, 1, 1);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fOrderDate, fService, fUseStatus, "
                                             "fWarrantyReminderFlag, fDepartId) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {QLatin1String(barcode), QLatin1String(barcode), db().dialect().dateParam(ordered),
                               int(ordered.daysTo(warrantyEnd)), QLatin1String(useStatus), confirmed,
                               QLatin1String(depart)}))
            << db().lastError().toStdString();
    }
    QSet<QString> barcodes(const QString& sql)
    {
        // The set ignores order and duplicates, so comparisons show which assets are listed, not
        // how often or in what sequence.
        QSet<QString> out;
        Recordset rs = db().query(sql);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString() << "\n" << sql.toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.insert(rs.text(QStringLiteral("fbarcode")));
        return out;
    }
};

TEST_P(WarrantySqlTest, DaysRangeFromTodayOnward)
{
    const QString clause = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
    // 10 May plus 30 days is 9 June, and both ends belong to the range: A-first and A-last sit on
    // them, while A-past and A-after miss by one day.
    const QString sql = BuildWarrantyDaysSql(db().dialect(), QDate(2024, 5, 10), 30, clause, QString());
    EXPECT_TRUE(sql.startsWith(QStringLiteral("Select fbarcode,fmodspec,fspecmod,fmoney,forderdate,fservice,fwarrantydate,"
                                              "fserial,fstylename,fdepartname,fstoresitename,fkeepername From v_AssetsStock")));
    EXPECT_TRUE(sql.contains(QStringLiteral("2024-05-10")));
    EXPECT_TRUE(sql.contains(QStringLiteral("2024-06-09")));
    // The clause names tAssetsStock but the query reads v_AssetsStock, so the table prefix must be
    // gone from the finished text.
    EXPECT_FALSE(sql.contains(QStringLiteral("tAssetsStock.")));
    EXPECT_EQ(barcodes(sql), (QSet<QString>{QStringLiteral("A-first"), QStringLiteral("A-last"), QStringLiteral("A-may31"),
                                            QStringLiteral("A-june1")}));
    // Without the restriction the hidden department's asset is listed too.
    EXPECT_TRUE(barcodes(BuildWarrantyDaysSql(db().dialect(), QDate(2024, 5, 10), 30, QString(), QString()))
                    .contains(QStringLiteral("A-hidden")));
}

TEST_P(WarrantySqlTest, NegativeDaysListNothing)
{
    // The range would run from 10 May back to 5 May. Were the two ends swapped, A-past and A-first
    // would appear.
    EXPECT_TRUE(barcodes(BuildWarrantyDaysSql(db().dialect(), QDate(2024, 5, 10), -5, QString(), QString())).isEmpty());
}

TEST_P(WarrantySqlTest, MonthsRangeIncludesTheDaysPastOfThisMonth)
{
    // Two months from 15 March: 1 March to 31 May.
    EXPECT_EQ(barcodes(BuildWarrantyMonthsSql(db().dialect(), QDate(2024, 3, 15), 2, QString(),
                                              QStringLiteral(" tAssetsStock.fStyleId<>'none' "))),
              QSet<QString>{});
    const QSet<QString> two = barcodes(BuildWarrantyMonthsSql(db().dialect(), QDate(2024, 3, 15), 2, QString(), QString()));
    EXPECT_TRUE(two.contains(QStringLiteral("A-march")));
    EXPECT_TRUE(two.contains(QStringLiteral("A-may31")));
    EXPECT_FALSE(two.contains(QStringLiteral("A-june1")));
    // Both end on 20 May, inside the range, so their absence comes from the status and the
    // reminder flag, not from the date.
    EXPECT_FALSE(two.contains(QStringLiteral("A-scrapped")));
    EXPECT_FALSE(two.contains(QStringLiteral("A-confirmed")));
    // Zero months: this month only, days already past included.
    const QSet<QString> zero = barcodes(BuildWarrantyMonthsSql(db().dialect(), QDate(2024, 5, 25), 0, QString(), QString()));
    // The range is 1 to 31 May, so an end on 9 May counts although the given date is 25 May.
    EXPECT_TRUE(zero.contains(QStringLiteral("A-past")));
    EXPECT_TRUE(zero.contains(QStringLiteral("A-may31")));
    EXPECT_FALSE(zero.contains(QStringLiteral("A-june1")));
    // The month's end is its real last day, also across a short month.
    EXPECT_TRUE(BuildWarrantyMonthsSql(db().dialect(), QDate(2024, 1, 31), 1, QString(), QString())
                    .contains(QStringLiteral("2024-02-29")));
}

TEST_P(WarrantySqlTest, CountRespectsTheGroupsRestrictions)
{
    SystemSettings.WarrantyReminderMode = 1;
    SystemSettings.WarrantyReminderDay = 30000; // everything from today on, whatever today is
    DepartRestrictSql.clear();
    StyleRestrictSql.clear();
    ASSERT_TRUE(BuildWarrantyReminderSql());
    // Push every warranty far into the future so "today" does not matter.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fOrderDate = ?"), {db().dialect().dateParam(QDate(2090, 1, 1))}));
    const std::optional<int> all = CountWarrantyReminders();
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, 8); // ten assets less the scrapped and the confirmed one
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
    // The restriction is read when the SQL is built, so a changed clause needs a rebuild before
    // counting. A-hidden is the one asset in D2, which takes 8 down to 7.
    ASSERT_TRUE(BuildWarrantyReminderSql());
    EXPECT_EQ(CountWarrantyReminders().value_or(-1), 7);
    DepartRestrictSql.clear();
    // The settings are global and would otherwise carry over into later tests.
    SystemSettings = SystemSettingsRecord{};
}

TEMVORA_INSTANTIATE_DB_TEST(WarrantySqlTest);
