// The monthly run on both engines, through the plain class: the amounts charged
// month after month to the cent, the back-fill of late-booked assets, which assets
// are due, which month may be run, a posting that fails at its last row, two
// workstations posting one month at the same moment, and the posted months of
// the demonstration register.
#include "depreciation/DepreciationRun.h"

#include "core/Recordset.h"
#include "core/StraightLine.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "register/DepreciationMonths.h"

#include "TestDb.h"
#include "dbsetup/DbSetup.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace temvora;

namespace {

// An asset as the register books it: the monthly amount from value,
// rate and life in months, the net value and months left at entry, the calendar
// from the account date.
struct Asset {
    Asset(const char* id, double money = 10000, double rate = 0.05, int years = 5, const char* booked = "2024-02-15",
          const char* next = nullptr, double total = 0, const char* ended = "0", const char* useStatus = "1",
          const char* quitDate = nullptr, std::optional<double> nav = std::nullopt, std::optional<int> left = std::nullopt)
        : id(id), money(money), rate(rate), years(years), booked(booked), next(next), total(total), ended(ended),
          useStatus(useStatus), quitDate(quitDate), nav(nav), left(left)
    {
    }
    const char* id;
    double money, rate;
    int years;
    const char* booked;    // account date
    const char* next;      // next month; nullptr: the month after booking
    double total;          // accumulated depreciation at entry
    const char* ended;
    const char* useStatus;
    const char* quitDate;
    std::optional<double> nav; // nullopt: the depreciable value
    std::optional<int> left;   // months left; nullopt: the whole life
};

class DepreciationRunTest : public test::DbTest {
protected:
    void add(const Asset& a)
    {
        const QDate booked = QDate::fromString(QLatin1String(a.booked), Qt::ISODate);
        const int months = a.years * 12;
        const double monthly = CalcMonthDepreciation(a.money, a.rate, months);
        const QString next = a.next ? QLatin1String(a.next) : NextMonthText(booked);
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fSerial, fMoney, fRemain, fFixYears, "
                           "fMonths, fMonthDepreciation, fTotalDepreciation, fNAV, fRemainMonth, fAccountDate, "
                           "fStartDepreciationTime, fNextDepreciationTime, fEndDepreciationTime, fDepreciationEnd, "
                           "fUseStatus, fQuitDate, fOverState) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {QLatin1String(a.id), QStringLiteral("BC-") + QLatin1String(a.id), QStringLiteral("资产") + QLatin1String(a.id),
             QStringLiteral("SN-") + QLatin1String(a.id), a.money, a.rate, a.years, months, monthly, a.total,
             a.nav ? *a.nav : DepreciableValue(Money::fromDouble(a.money), a.rate).toDouble(), a.left.value_or(months),
             db().dialect().dateParam(booked),
             NextMonthText(booked), next, MonthText(booked.addMonths(months)), QLatin1String(a.ended),
             QLatin1String(a.useStatus),
             a.quitDate ? db().dialect().dateParam(QDate::fromString(QLatin1String(a.quitDate), Qt::ISODate))
                        : QVariant(QMetaType::fromType<QString>())}))
            << db().lastError().toStdString();
    }

    // Calculates and posts a month; the lines of the calculation.
    std::vector<DepreciationLine> post(const QString& period, DepreciationBasis basis = DepreciationBasis::Months,
                                       DepreciationPostResult::Kind expected = DepreciationPostResult::Posted)
    {
        DepreciationRun run(db(), basis);
        QString error;
        EXPECT_TRUE(run.calculate(period, &error)) << error.toStdString();
        const DepreciationPostResult r = run.post(QStringLiteral("u7"), QStringLiteral("王芳"));
        EXPECT_EQ(r.kind, expected) << period.toStdString() << " " << r.error.toStdString();
        return run.lines();
    }

    std::vector<DepreciationLine> calculate(const QString& period, DepreciationBasis basis = DepreciationBasis::Months)
    {
        DepreciationRun run(db(), basis);
        QString error;
        EXPECT_TRUE(run.calculate(period, &error)) << error.toStdString();
        return run.lines();
    }

    // A stored amount as the register's text shows it, and as cents.
    QString stored(const char* id, const char* column)
    {
        const Recordset rs = db().query(QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fAssetId = ?").arg(QLatin1String(column)),
                                        {QLatin1String(id)});
        return rs.recordCount() == 1 ? rs.textAt(0, 0) : QStringLiteral("<none>");
    }
    Money money(const char* id, const char* column)
    {
        return Money::fromText(stored(id, column));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toInt(); }
};

const DepreciationLine* lineOf(const std::vector<DepreciationLine>& lines, const char* id)
{
    for (const DepreciationLine& l : lines)
        if (l.assetId == QLatin1String(id))
            return &l;
    return nullptr;
}

QString monthAfter(const QString& period, int n)
{
    return MonthText(ReadMonthDate(period).addMonths(n));
}

// Months from one month to a later one ("2024-03" to "2024-05" is 2).
int monthsBetween(const QString& from, const QString& to)
{
    const QDate a = ReadMonthDate(from), b = ReadMonthDate(to);
    return (b.year() - a.year()) * 12 + b.month() - a.month();
}

TEST(Money, ReadsStoredAmountsAsTheirCents)
{
    struct Case { QVariant value; qint64 cents; const char* text; };
    for (const Case& c : {Case{158.33, 15833, "158.33"}, Case{QStringLiteral("2216.62"), 221662, "2216.62"},
                          Case{2058.29 + 158.33, 221662, "2216.62"}, Case{QStringLiteral("-0.06"), -6, "-0.06"},
                          Case{QStringLiteral(" 12 "), 1200, "12.00"}, Case{QStringLiteral("0.005"), 1, "0.01"},
                          Case{QVariant(), 0, "0.00"}, Case{QStringLiteral(""), 0, "0.00"},
                          Case{QStringLiteral("abc"), 0, "0.00"}, Case{qlonglong(7), 700, "7.00"}}) {
        const Money m = Money::fromValue(c.value);
        EXPECT_EQ(m.cents(), c.cents) << c.value.toString().toStdString();
        EXPECT_EQ(m.toString(), QLatin1String(c.text));
    }
    Money sum;
    for (int i = 0; i < 14; ++i)
        sum += Money::fromValue(158.33);
    EXPECT_EQ(sum.toString(), QStringLiteral("2216.62"));
}

// A life of months charged month after month until the asset leaves the run.
TEST_P(DepreciationRunTest, ChargesEachMonthToTheCentUntilTheAssetLeaves)
{
    struct Case {
        Asset asset;
        DepreciationBasis basis;
        int months;           // postings in which the asset is charged
        const char* regular;  // the amount of every month but the last
        const char* last;     // the amount of the last month
        const char* total;    // accumulated at the end
        const char* nav;      // net value at the end
    };
    const Case cases[] = {
        // The last month takes what sixty rounded-down amounts leave, on either basis.
        {{"A1"}, DepreciationBasis::Months, 60, "158.33", "158.53", "9500.00", "0.00"},
        {{"A2"}, DepreciationBasis::NetValue, 60, "158.33", "158.53", "9500.00", "0.00"},
        {{"A3", 1200.06, 0, 1}, DepreciationBasis::Months, 12, "100.01", "99.95", "1200.06", "0.00"},
        {{"A4", 5000, 0.10, 1}, DepreciationBasis::Months, 12, "375.00", "375.00", "4500.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.id);
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalance")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalanceHistory")));
        add(c.asset);
        QString period = QStringLiteral("2024-03");
        for (int m = 1; m <= c.months; ++m, period = monthAfter(period, 1)) {
            const std::vector<DepreciationLine> lines = post(period, c.basis);
            ASSERT_EQ(lines.size(), 1u) << period.toStdString();
            EXPECT_EQ(lines[0].charge.toString(), QLatin1String(m == c.months ? c.last : c.regular)) << m;
            if (m == 1 && QLatin1String(c.asset.id) == QLatin1String("A1")) {
                EXPECT_EQ(money("A1", "fNAV").toString(), QStringLiteral("9341.67"));
                EXPECT_EQ(stored("A1", "fRemainMonth"), QStringLiteral("59"));
                EXPECT_EQ(stored("A1", "fNextDepreciationTime"), QStringLiteral("2024-04"));
            }
            if (m == 14 && QLatin1String(c.asset.id) == QLatin1String("A1")) {
                EXPECT_EQ(stored("A1", "fTotalDepreciation"), QStringLiteral("2216.62")) << "no binary remainder is stored";
            }
        }
        EXPECT_EQ(money(c.asset.id, "fTotalDepreciation").toString(), QLatin1String(c.total));
        EXPECT_EQ(money(c.asset.id, "fNAV").toString(), QLatin1String(c.nav));
        EXPECT_TRUE(calculate(period, c.basis).empty()) << "the asset has left the run";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance WHERE fAssetId = ?"), {QLatin1String(c.asset.id)}),
                  c.months);
    }
    // The months basis ends the asset with its end month; the mark is written
    // by the posting of that month, not before.
    EXPECT_EQ(stored("A4", "fDepreciationEnd"), QStringLiteral("1"));
}

TEST_P(DepreciationRunTest, PostingWritesTheMonthTheRowsAndTheAdvancedAssets)
{
    add({"P1"});
    add({"P2", 2400, 0, 2});
    add({"P3", 600, 0, 1, "2023-03-10", "2024-03"}); // its end month is the month posted
    add({"P4", 700, 0, 1, "2023-06-10", "2024-03", 0, "0", "1", nullptr, -5.0}); // no net value left
    const std::vector<DepreciationLine> lines = post(QStringLiteral("2024-03"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory WHERE fYearMonth = '2024-03'")), 1);
    const Recordset rows = db().query(QStringLiteral(
        "SELECT fAssetId, fMonth, fMoney, fRemain, fMonths, fMonthDepreciation, fTotalDepreciation, fUserId, fUserName "
        "FROM tBalance ORDER BY fAssetId"));
    ASSERT_EQ(rows.recordCount(), 4);
    EXPECT_EQ(rows.textAt(1, 0), QStringLiteral("P2"));
    EXPECT_EQ(rows.textAt(1, 1), QStringLiteral("2024-03"));
    EXPECT_EQ(Money::fromValue(rows.valueAt(1, 2)).toString(), QStringLiteral("2400.00"));
    EXPECT_EQ(rows.textAt(1, 4), QStringLiteral("24"));
    EXPECT_EQ(Money::fromValue(rows.valueAt(1, 5)).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(rows.textAt(1, 7), QStringLiteral("u7"));
    EXPECT_EQ(rows.textAt(1, 8), QStringLiteral("王芳"));
    for (const char* id : {"P1", "P2", "P3", "P4"})
        EXPECT_EQ(stored(id, "fNextDepreciationTime"), QStringLiteral("2024-04")) << id;
    EXPECT_EQ(stored("P3", "fDepreciationEnd"), QStringLiteral("1"));
    EXPECT_EQ(stored("P2", "fDepreciationEnd"), QStringLiteral("0"));
    // A net value of 0 or below and no months left stay as they are; the
    // amount is the stored monthly amount.
    EXPECT_EQ(money("P4", "fNAV").toString(), QStringLiteral("-5.00"));
    EXPECT_EQ(lineOf(lines, "P4")->charge.toString(), QStringLiteral("58.33"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fRemainMonth = 0 WHERE fAssetId = 'P4'")));
    post(QStringLiteral("2024-04"));
    EXPECT_EQ(stored("P4", "fRemainMonth"), QStringLiteral("0"));
    EXPECT_EQ(money("P4", "fNAV").toString(), QStringLiteral("-5.00"));
}

TEST_P(DepreciationRunTest, BackFillIsShownByTheCalculationAndWrittenOnlyByThePosting)
{
    // Booked in November, entered in March with nothing accumulated: December
    // to February are owed.
    add({"L1", 1200, 0, 1, "2023-11-20", "2024-03"});
    // Booked two years before it was entered, ended at entry: not charged, but
    // its whole life (12 amounts, not 25) is owed.
    add({"L2", 6000, 0, 1, "2022-01-05", "2024-03", 0, "1"});
    // Booked last month: nothing owed.
    add({"L3", 1200, 0, 1, "2024-02-05"});
    // Already accumulated: nothing owed.
    add({"L4", 1200, 0, 1, "2023-11-20", "2024-03", 300});

    const std::vector<DepreciationLine> lines = calculate(QStringLiteral("2024-03"));
    ASSERT_EQ(lines.size(), 3u);
    struct Expect { const char* id; const char* opening; const char* charge; const char* closing; };
    for (const Expect& e : {Expect{"L1", "300.00", "100.00", "400.00"}, Expect{"L3", "0.00", "100.00", "100.00"},
                            Expect{"L4", "300.00", "100.00", "400.00"}}) {
        const DepreciationLine* l = lineOf(lines, e.id);
        ASSERT_NE(l, nullptr) << e.id;
        EXPECT_EQ(l->openingTotal.toString(), QLatin1String(e.opening)) << e.id;
        EXPECT_EQ(l->charge.toString(), QLatin1String(e.charge)) << e.id;
        EXPECT_EQ(l->closingTotal().toString(), QLatin1String(e.closing)) << e.id;
    }
    EXPECT_EQ(lineOf(lines, "L2"), nullptr);
    EXPECT_EQ(money("L1", "fTotalDepreciation").toString(), QStringLiteral("0.00")) << "the calculation writes nothing";
    EXPECT_EQ(money("L2", "fTotalDepreciation").toString(), QStringLiteral("0.00"));

    post(QStringLiteral("2024-03"));
    EXPECT_EQ(money("L1", "fTotalDepreciation").toString(), QStringLiteral("400.00"));
    EXPECT_EQ(money("L2", "fTotalDepreciation").toString(), QStringLiteral("6000.00"));
    EXPECT_EQ(stored("L2", "fNextDepreciationTime"), QStringLiteral("2024-03")) << "only the back-fill changes it";
    EXPECT_EQ(money("L3", "fTotalDepreciation").toString(), QStringLiteral("100.00"));
    EXPECT_EQ(money("L4", "fTotalDepreciation").toString(), QStringLiteral("400.00"));
}

// A late-booked asset whose net value is still its entry value has its back-fill
// taken from that net value and its months left, so on either basis its life
// charges its depreciable value and no more, and accumulated and net value add
// up to it all along. A net value an imported sheet gave stays as given.
TEST_P(DepreciationRunTest, ALateBookedAssetIsChargedItsDepreciableValueOverItsLife)
{
    struct Life { const char* id; const char* depreciable; const char* backFill; const char* total; };
    for (const DepreciationBasis basis : {DepreciationBasis::Months, DepreciationBasis::NetValue}) {
        SCOPED_TRACE(basis == DepreciationBasis::Months ? "months basis" : "net-value basis");
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalance")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalanceHistory")));
        // Booked in September, first run in December: October and November owed.
        add({"L1", 168000, 0.05, 4, "2024-09-10", "2024-12"});
        // Twelve months owed of 158.33, whose sixty months fall 0.20 short.
        add({"L2", 10000, 0.05, 5, "2023-11-20", "2024-12"});
        // Its net value came from a sheet.
        add({"L3", 168000, 0.05, 4, "2024-09-10", "2024-12", 0, "0", "1", nullptr, 100000.0});
        // Booked longer ago than its life: its whole life is owed, nothing is left.
        add({"L4", 168000, 0.05, 4, "2019-01-10", "2024-12", 0, "1"});
        // The same never run before, so its end is not yet marked.
        add({"L5", 168000, 0.05, 4, "2019-01-10", "2024-12"});

        const std::vector<DepreciationLine> first = post(QStringLiteral("2024-12"), basis);
        const DepreciationLine* l1 = lineOf(first, "L1");
        ASSERT_NE(l1, nullptr);
        EXPECT_EQ(l1->openingTotal.toString(), QStringLiteral("6650.00"));
        EXPECT_EQ(l1->charge.toString(), QStringLiteral("3325.00"));
        EXPECT_EQ(money("L1", "fTotalDepreciation").toString(), QStringLiteral("9975.00"));
        EXPECT_EQ(money("L1", "fNAV").toString(), QStringLiteral("149625.00"));
        EXPECT_EQ(stored("L1", "fRemainMonth"), QStringLiteral("45"));
        EXPECT_EQ(money("L3", "fTotalDepreciation").toString(), QStringLiteral("9975.00"));
        EXPECT_EQ(money("L3", "fNAV").toString(), QStringLiteral("96675.00"));
        EXPECT_EQ(stored("L3", "fRemainMonth"), QStringLiteral("45")) << "no more months than its life has left";
        EXPECT_EQ(lineOf(first, "L4"), nullptr);
        EXPECT_EQ(money("L4", "fTotalDepreciation").toString(), QStringLiteral("159600.00"));
        EXPECT_EQ(money("L4", "fNAV").toString(), QStringLiteral("0.00"));
        EXPECT_EQ(stored("L4", "fRemainMonth"), QStringLiteral("0"));
        EXPECT_EQ(lineOf(first, "L5"), nullptr);
        EXPECT_EQ(money("L5", "fTotalDepreciation").toString(), QStringLiteral("159600.00"));
        EXPECT_EQ(money("L5", "fNAV").toString(), QStringLiteral("0.00"));
        EXPECT_EQ(stored("L5", "fDepreciationEnd"), QStringLiteral("1"));

        // Month after month until neither is due any more.
        QString period = QStringLiteral("2025-01");
        for (int m = 0;; ++m, period = monthAfter(period, 1)) {
            ASSERT_LT(m, 80) << "the assets never leave the run";
            const std::vector<DepreciationLine> lines = calculate(period, basis);
            if (!lineOf(lines, "L1") && !lineOf(lines, "L2"))
                break;
            post(period, basis);
            EXPECT_EQ((money("L1", "fTotalDepreciation") + money("L1", "fNAV")).toString(), QStringLiteral("159600.00"));
            EXPECT_EQ((money("L2", "fTotalDepreciation") + money("L2", "fNAV")).toString(), QStringLiteral("9500.00"));
        }
        for (const Life& e : {Life{"L1", "159600.00", "6650.00", "159600.00"},
                              Life{"L2", "9500.00", "1899.96", "9500.00"},
                              Life{"L4", "159600.00", "159600.00", "159600.00"},
                              Life{"L5", "159600.00", "159600.00", "159600.00"}}) {
            SCOPED_TRACE(e.id);
            const Money total = money(e.id, "fTotalDepreciation");
            EXPECT_EQ(total.toString(), QLatin1String(e.total));
            EXPECT_LE(total, Money::fromText(QString::fromLatin1(e.depreciable)));
            EXPECT_EQ((total + money(e.id, "fNAV")).toString(), QLatin1String(e.depreciable));
            EXPECT_EQ(stored(e.id, "fRemainMonth"), QStringLiteral("0"));
            const Money charged = Money::fromValue(db().scalar(
                QStringLiteral("SELECT SUM(fMonthDepreciation) FROM tBalance WHERE fAssetId = ?"), {QLatin1String(e.id)}));
            EXPECT_EQ((total - charged).toString(), QLatin1String(e.backFill));
        }
    }
}

// Every kind of life posted month after month to its end, on either basis: the
// last month takes what the rounded monthly amounts leave (more or less than
// one of them), so what the life charges, the back-fill or an imported sheet's
// accumulated amount included, is its depreciable value to the cent; net value
// and accumulated depreciation add up to it after every month, the months left
// are what the life has left, and no month after the end month charges
// anything.
TEST_P(DepreciationRunTest, EveryLifeChargesItsDepreciableValueAndNothingAfterItsEnd)
{
    struct Life {
        Asset asset;
        const char* depreciable;
        int charged;      // months the run charges, 2024-03 on
        const char* last; // the last month's charge (nullptr: none)
    };
    const Life lives[] = {
        // 1,000.00 over a year is 83.33 a month, rounded down: the last month takes 83.37.
        {{"R1", 1000, 0, 1, "2024-02-15"}, "1000.00", 12, "83.37"},
        // 1,200.06 over a year is 100.01, rounded up: the last month takes 99.95.
        {{"R2", 1200.06, 0, 1, "2024-02-15"}, "1200.06", 12, "99.95"},
        // Booked in November, first run in March: three months back-filled.
        {{"B1", 2000, 0, 2, "2023-11-20", "2024-03"}, "2000.00", 21, "83.41"},
        // Booked so that the first run is its last month.
        {{"B2", 1000, 0, 1, "2023-03-10", "2024-03"}, "1000.00", 1, "83.37"},
        // Booked longer ago than its life, rounded up and down: the back-fill
        // gives exactly the depreciable value, and nothing is charged.
        {{"W1", 1200.06, 0, 1, "2022-01-05", "2024-03"}, "1200.06", 0, nullptr},
        {{"W2", 1000, 0, 1, "2023-02-10", "2024-03"}, "1000.00", 0, nullptr},
        // As the template import writes a sheet's asset: its net value from the
        // sheet and its months left counted from its first month, with nothing
        // accumulated (the back-fill gives its thirteen months) or with the
        // sheet's accumulated amount.
        {{"I1", 2500, 0.05, 2, "2023-01-10", "2024-03", 0, "0", "1", nullptr, 2375.0, 11}, "2375.00", 11, "98.92"},
        {{"I2", 2500, 0.05, 2, "2023-01-10", "2024-03", 1286.48, "0", "1", nullptr, 1088.52, 11}, "2375.00", 11, "98.92"},
    };
    for (const DepreciationBasis basis : {DepreciationBasis::Months, DepreciationBasis::NetValue}) {
        SCOPED_TRACE(basis == DepreciationBasis::Months ? "months basis" : "net-value basis");
        for (const char* table : {"tAssetsStock", "tBalance", "tBalanceHistory"})
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        for (const Life& l : lives)
            add(l.asset);
        QString period = QStringLiteral("2024-03");
        for (int m = 0;; ++m, period = monthAfter(period, 1)) {
            ASSERT_LT(m, 40) << "the assets never leave the run";
            if (calculate(period, basis).empty())
                break;
            post(period, basis);
            for (const Life& l : lives) {
                SCOPED_TRACE(l.asset.id);
                EXPECT_EQ((money(l.asset.id, "fTotalDepreciation") + money(l.asset.id, "fNAV")).toString(),
                          QLatin1String(l.depreciable)) << period.toStdString();
                const int lifeLeft = std::max(0, monthsBetween(period, stored(l.asset.id, "fEndDepreciationTime")));
                EXPECT_EQ(stored(l.asset.id, "fRemainMonth").toInt(), lifeLeft) << period.toStdString();
            }
        }
        for (const Life& l : lives) {
            SCOPED_TRACE(l.asset.id);
            EXPECT_EQ(money(l.asset.id, "fTotalDepreciation").toString(), QLatin1String(l.depreciable));
            EXPECT_EQ(money(l.asset.id, "fNAV").toString(), QStringLiteral("0.00"));
            const Recordset rows = db().query(QStringLiteral("SELECT fMonth, fMonthDepreciation FROM tBalance "
                                                             "WHERE fAssetId = ? ORDER BY fMonth"),
                                              {QLatin1String(l.asset.id)});
            ASSERT_EQ(rows.recordCount(), l.charged);
            if (l.last) {
                EXPECT_EQ(Money::fromValue(rows.valueAt(l.charged - 1, 1)).toString(), QLatin1String(l.last));
                EXPECT_EQ(rows.textAt(l.charged - 1, 0), stored(l.asset.id, "fEndDepreciationTime"))
                    << "the last charge falls in the end month";
            }
        }
    }
}

// The run form's grid shows the lines of the same run: each asset's amount and its
// total after the month, for a back-filled asset, one whose net value caps the
// amount, and amounts past half a million, whose texts carry no cent pattern.
TEST_P(DepreciationRunTest, TheGridShowsTheLinesTheRunCalculates)
{
    add({"G1", 1200, 0, 1, "2023-11-20", "2024-03"});
    add({"G2", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "1", nullptr, 58.07});
    add({"G3", 98765432.17, 0.03, 3, "2024-02-15", nullptr, 7654321.09});
    add({"G4", 2000000, 0.05, 10, "2023-10-20", "2024-03"});

    SpreadGrid grid;
    ReportFillOptions layout;
    layout.connection = connection();
    layout.showErrors = false;
    const ReportFillResult laidOut = FillGridFromReportSet(grid, QStringLiteral("RS05000019"), QStringLiteral(" where 1=2"), layout);
    ASSERT_TRUE(laidOut.ok) << laidOut.error.toStdString();
    DepreciationRun shown(db(), DepreciationBasis::Months);
    QString error;
    ASSERT_TRUE(shown.calculate(QStringLiteral("2024-03"), &error, &grid.sheet())) << error.toStdString();
    const std::vector<DepreciationLine> plain = calculate(QStringLiteral("2024-03"));
    const std::vector<DepreciationLine> shownLines = shown.lines();
    ASSERT_EQ(shownLines.size(), 4u);
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(grid.maxRows(), 4);
    const int barcodeCol = grid.findColById(QStringLiteral("dfBarcode"));
    const int chargeCol = grid.findColById(QStringLiteral("dfMonthDepreciation"));
    const int totalCol = grid.findColById(QStringLiteral("dfTotalDepreciation"));
    for (int r = 1; r <= grid.maxRows(); ++r) {
        const std::string id = grid.getText(barcodeCol, r).mid(3).toStdString();
        const DepreciationLine* l = lineOf(shownLines, id.c_str());
        const DepreciationLine* p = lineOf(plain, id.c_str());
        ASSERT_TRUE(l && p) << id;
        EXPECT_EQ(l->charge, p->charge) << id;
        EXPECT_EQ(l->openingTotal, p->openingTotal) << id;
        EXPECT_EQ(Money::fromText(grid.getText(chargeCol, r)), p->charge) << id;
        EXPECT_EQ(Money::fromText(grid.getText(totalCol, r)), p->closingTotal()) << id;
    }
    EXPECT_EQ(lineOf(plain, "G2")->charge.toString(), QStringLiteral("58.07"));
    EXPECT_EQ(lineOf(plain, "G1")->openingTotal.toString(), QStringLiteral("300.00"));
    EXPECT_EQ(lineOf(plain, "G4")->openingTotal, lineOf(plain, "G4")->charge.times(Quantity::fromUnits(40000)));
}

TEST_P(DepreciationRunTest, DueAssetsFollowTheBasisAndTheScrappingDate)
{
    struct Case { Asset asset; bool months; bool netValue; const char* netCharge; };
    const Case cases[] = {
        {{"D1"}, true, true, "158.33"},
        {{"D2", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "1", nullptr, 40.0}, true, true, "40.00"},
        {{"D3", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "1", nullptr, 0.0}, true, false, nullptr},
        {{"D4", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "1"}, false, true, "158.33"},
        {{"D5", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "3", "2024-03-01"}, true, true, "158.33"},
        {{"D6", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "3", "2024-02-29"}, false, false, nullptr},
        {{"D7", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", "3", "2024-03-17"}, true, true, "158.33"},
        {{"D8", 10000, 0.05, 5, "2024-01-15", "2024-04"}, false, false, nullptr}, // another month
        {{"D9", 10000, 0.05, 5, "2024-02-15", nullptr, 0, "0", nullptr}, true, true, "158.33"}, // no use status
    };
    for (const Case& c : cases) {
        add(c.asset);
    }
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = NULL WHERE fAssetId = 'D9'")));
    const std::vector<DepreciationLine> months = calculate(QStringLiteral("2024-03"), DepreciationBasis::Months);
    const std::vector<DepreciationLine> net = calculate(QStringLiteral("2024-03"), DepreciationBasis::NetValue);
    for (const Case& c : cases) {
        EXPECT_EQ(lineOf(months, c.asset.id) != nullptr, c.months) << c.asset.id;
        const DepreciationLine* l = lineOf(net, c.asset.id);
        ASSERT_EQ(l != nullptr, c.netValue) << c.asset.id;
        if (l) {
            EXPECT_EQ(l->charge.toString(), QLatin1String(c.netCharge)) << c.asset.id;
        }
    }
    // The net value that is left is charged, and the asset is not taken again.
    post(QStringLiteral("2024-03"), DepreciationBasis::NetValue);
    EXPECT_EQ(money("D2", "fNAV").toString(), QStringLiteral("0.00"));
    EXPECT_EQ(lineOf(calculate(QStringLiteral("2024-04"), DepreciationBasis::NetValue), "D2"), nullptr);
}

TEST_P(DepreciationRunTest, OnlyTheOpenMonthMayBeRunOrPosted)
{
    add({"M1"});
    // Before the first posting any month up to the earliest next month.
    struct Case { const char* period; MonthStatus::Kind kind; };
    for (const Case& c : {Case{"2024-01", MonthStatus::Open}, Case{"2024-03", MonthStatus::Open},
                          Case{"2024-04", MonthStatus::NotYetDue}}) {
        const MonthStatus s = CheckDepreciationMonth(db(), QLatin1String(c.period));
        EXPECT_EQ(s.kind, c.kind) << c.period;
        EXPECT_EQ(s.next, QStringLiteral("2024-03"));
    }
    post(QStringLiteral("2024-03"));
    for (const Case& c : {Case{"2024-03", MonthStatus::AlreadyPosted}, Case{"2024-02", MonthStatus::AlreadyPosted},
                          Case{"2024-05", MonthStatus::NotYetDue}, Case{"2024-04", MonthStatus::Open}}) {
        const MonthStatus s = CheckDepreciationMonth(db(), QLatin1String(c.period));
        EXPECT_EQ(s.kind, c.kind) << c.period;
        EXPECT_EQ(s.last, QStringLiteral("2024-03"));
        EXPECT_EQ(s.next, QStringLiteral("2024-04"));
    }
    // A grid calculated for the month before it was posted is refused, and
    // changes nothing.
    DepreciationRun late(db(), DepreciationBasis::Months);
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalanceHistory")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = '2024-03'")));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalance")));
    ASSERT_TRUE(late.calculate(QStringLiteral("2024-03")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES ('2024-03')")));
    EXPECT_EQ(late.post(QStringLiteral("u7"), QStringLiteral("王芳")).kind, DepreciationPostResult::AlreadyPosted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance")), 0);
    EXPECT_EQ(stored("M1", "fNextDepreciationTime"), QStringLiteral("2024-03"));
    // An empty month writes nothing and stays open.
    DepreciationRun empty(db(), DepreciationBasis::Months);
    ASSERT_TRUE(empty.calculate(QStringLiteral("2024-04")));
    EXPECT_EQ(empty.post(QStringLiteral("u7"), QStringLiteral("王芳")).kind, DepreciationPostResult::NothingToPost);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory WHERE fYearMonth = '2024-04'")), 0);
}

TEST_P(DepreciationRunTest, AnAssetChangedAfterTheCalculationIsNotPostedUnseen)
{
    add({"C1"});
    add({"C2"});
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(QStringLiteral("2024-03")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMonthDepreciation = 1 WHERE fAssetId = 'C2'")));
    EXPECT_EQ(run.post(QStringLiteral("u7"), QStringLiteral("王芳")).kind, DepreciationPostResult::Changed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance")), 0);
    EXPECT_EQ(stored("C1", "fNextDepreciationTime"), QStringLiteral("2024-03"));
}

TEST_P(DepreciationRunTest, AnAssetBookedWhileTheMonthIsWrittenIsNotLeftDueInAPostedMonth)
{
    add({"C1"});
    add({"C2"});
    // Another workstation books an asset due in the month once the month's rows
    // are written and before the assets move on.
    const QString book = QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fNextDepreciationTime, fMonthDepreciation, "
                                        "fTotalDepreciation, fNAV, fUseStatus, fDepreciationEnd) "
                                        "VALUES ('C3', '2024-03', 100, 50, 1000, '1', '0')");
    if (isSqlite()) {
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER t_book AFTER INSERT ON tBalance WHEN NEW.fAssetId = 'C2' "
                                                "BEGIN %1; END").arg(book)));
    } else {
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION t_book() RETURNS trigger AS $$ BEGIN %1; RETURN NULL; "
                                                "END $$ LANGUAGE plpgsql").arg(book)));
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE TRIGGER t_book AFTER INSERT ON tBalance FOR EACH STATEMENT EXECUTE FUNCTION t_book()")));
    }
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(QStringLiteral("2024-03")));
    ASSERT_EQ(run.lineCount(), 2);
    EXPECT_EQ(run.post(QStringLiteral("u7"), QStringLiteral("王芳")).kind, DepreciationPostResult::Changed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 2);
    EXPECT_EQ(stored("C1", "fNextDepreciationTime"), QStringLiteral("2024-03"));
}

// The state of everything a posting may write, to compare before and after.
QStringList snapshot(Connection& db)
{
    QStringList out;
    for (const char* sql : {"SELECT fAssetId, fNextDepreciationTime, fTotalDepreciation, fNAV, fRemainMonth, "
                            "fDepreciationEnd FROM tAssetsStock ORDER BY fAssetId",
                            "SELECT COUNT(*) FROM tBalance", "SELECT COUNT(*) FROM tBalanceHistory"}) {
        const Recordset rs = db.query(QLatin1String(sql));
        for (int r = 0; r < rs.recordCount(); ++r)
            for (int c = 0; c < rs.fieldCount(); ++c)
                out << rs.textAt(r, c);
    }
    return out;
}

TEST_P(DepreciationRunTest, AFaultAtTheLastRowLeavesTheDatabaseAsItWas)
{
    add({"B000", 1200, 0, 1, "2023-11-20", "2024-03"}); // takes a back-fill
    ASSERT_TRUE(db().begin());
    for (int i = 1; i < 500; ++i) {
        const QByteArray id = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
        add({id.constData()});
    }
    ASSERT_TRUE(db().commit());
    // The register refuses the update of the last asset.
    if (isSqlite()) {
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE TRIGGER t_fault BEFORE UPDATE OF fNextDepreciationTime ON tAssetsStock "
            "WHEN NEW.fAssetId = 'B499' BEGIN SELECT RAISE(ABORT, 'injected fault'); END")));
    } else {
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE FUNCTION t_fault() RETURNS trigger AS $$ BEGIN IF NEW.fAssetId = 'B499' AND "
            "NEW.fNextDepreciationTime <> OLD.fNextDepreciationTime THEN RAISE EXCEPTION 'injected fault'; END IF; "
            "RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE TRIGGER t_fault BEFORE UPDATE ON tAssetsStock FOR EACH ROW EXECUTE FUNCTION t_fault()")));
    }
    const QStringList before = snapshot(db());
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(QStringLiteral("2024-03")));
    ASSERT_EQ(run.lineCount(), 500);
    const DepreciationPostResult r = run.post(QStringLiteral("u7"), QStringLiteral("王芳"));
    EXPECT_EQ(r.kind, DepreciationPostResult::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("injected fault"))) << r.error.toStdString();
    EXPECT_EQ(snapshot(db()), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(DepreciationRunTest, ADatabaseFaultOfThePostingIsToldInTheOperatorsLanguage)
{
    add({"F1"});
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(QStringLiteral("2024-03")));
    ASSERT_TRUE(test::RefuseWrites(db()));
    const DepreciationPostResult r = run.post(QStringLiteral("u7"), QStringLiteral("王芳"));
    EXPECT_EQ(r.kind, DepreciationPostResult::Failed);
    EXPECT_TRUE(test::ToldAsDbFault(r.error, DbFault::ReadOnly));
}

TEST_P(DepreciationRunTest, TwoWorkstationsPostingOneMonthPostItOnce)
{
    for (const char* id : {"W1", "W2", "W3"}) {
        add({id});
    }
    // A third workstation holds the month ledger, so that both postings are
    // waiting for it when it lets go.
    ConnectionPtr holder = openAnother();
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->beginImmediate()) << holder->lastError().toStdString();
    if (!isSqlite()) {
        ASSERT_TRUE(holder->exec(QStringLiteral("LOCK TABLE tBalanceHistory IN EXCLUSIVE MODE")));
    }

    std::atomic<int> ready = 0;
    DepreciationPostResult::Kind results[2] = {DepreciationPostResult::Failed, DepreciationPostResult::Failed};
    QString errors[2];
    auto workstation = [&](int i) {
        QString error;
        ConnectionPtr conn = Connection::open(settings(), &error);
        if (!conn) {
            errors[i] = error;
            ++ready;
            return;
        }
        DepreciationRun run(*conn, DepreciationBasis::Months);
        if (!run.calculate(QStringLiteral("2024-03"), &errors[i])) {
            ++ready;
            return;
        }
        ++ready;
        const DepreciationPostResult r = run.post(QStringLiteral("u%1").arg(i), QStringLiteral("operator"));
        results[i] = r.kind;
        errors[i] = r.error;
    };
    std::thread a(workstation, 0);
    std::thread b(workstation, 1);
    while (ready < 2)
        QThread::msleep(10);
    QThread::msleep(400); // both are now waiting for the ledger
    ASSERT_TRUE(holder->rollback());
    a.join();
    b.join();

    const int posted = (results[0] == DepreciationPostResult::Posted) + (results[1] == DepreciationPostResult::Posted);
    const int refused = (results[0] == DepreciationPostResult::AlreadyPosted) + (results[1] == DepreciationPostResult::AlreadyPosted);
    EXPECT_EQ(posted, 1) << errors[0].toStdString() << " / " << errors[1].toStdString();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tBalance")), 3);
    for (const char* id : {"W1", "W2", "W3"}) {
        EXPECT_EQ(money(id, "fTotalDepreciation").toString(), QStringLiteral("158.33")) << id;
        EXPECT_EQ(stored(id, "fNextDepreciationTime"), QStringLiteral("2024-04")) << id;
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DepreciationRunTest);


// The demonstration register as it ships: posted up to last month, so that the
// current month is the one to run, with the last twelve months' rows agreeing
// with what each asset has accumulated.
class SampleDepreciationTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

TEST_P(SampleDepreciationTest, TheCurrentMonthIsOpenAndThePostedRowsAgreeWithTheRegister)
{
    const QString current = MonthText(QDate::currentDate());
    const MonthStatus status = CheckDepreciationMonth(db(), current);
    EXPECT_EQ(status.kind, MonthStatus::Open);
    EXPECT_EQ(status.last, MonthText(QDate::currentDate().addMonths(-1)));
    EXPECT_EQ(status.next, current);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT fMonth) FROM tBalance")).toInt(), 12);

    // Per asset: the last row's total is the stored total, and the rows' amounts
    // add up to what was accumulated over the twelve months.
    const Recordset rs = db().query(QStringLiteral(
        "SELECT a.fAssetId, a.fTotalDepreciation, a.fNextDepreciationTime, b.fMonth, b.fMonthDepreciation, "
        "b.fTotalDepreciation FROM tAssetsStock a JOIN tBalance b ON b.fAssetId = a.fAssetId "
        "ORDER BY a.fAssetId, b.fMonth"));
    ASSERT_GT(rs.recordCount(), 100);
    int checked = 0;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const bool lastOfAsset = r + 1 == rs.recordCount() || rs.textAt(r + 1, 0) != rs.textAt(r, 0);
        const bool firstOfAsset = r == 0 || rs.textAt(r - 1, 0) != rs.textAt(r, 0);
        const Money total = Money::fromValue(rs.valueAt(r, 5));
        const Money charge = Money::fromValue(rs.valueAt(r, 4));
        if (!firstOfAsset) {
            EXPECT_EQ(Money::fromValue(rs.valueAt(r - 1, 5)) + charge, total) << rs.textAt(r, 0).toStdString();
        }
        if (lastOfAsset) {
            EXPECT_EQ(total, Money::fromValue(rs.valueAt(r, 1))) << rs.textAt(r, 0).toStdString();
            EXPECT_EQ(NextMonthOf(rs.textAt(r, 3)), rs.textAt(r, 2)) << rs.textAt(r, 0).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);

    // The current month runs and posts.
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(current));
    EXPECT_GT(run.lineCount(), 50);
    EXPECT_EQ(run.post(QStringLiteral("admin"), QStringLiteral("系统管理员")).kind, DepreciationPostResult::Posted);
    EXPECT_EQ(CheckDepreciationMonth(db(), current).kind, MonthStatus::AlreadyPosted);
}

TEST_P(SampleDepreciationTest, AfterThePostingTheFiguresOfTheMovedColumnsTellTheNextMonth)
{
    if (!isSqlite())
        ASSERT_TRUE(db().execRaw(QStringLiteral("ALTER TABLE tAssetsStock SET (autovacuum_enabled = false)")));
    const QString current = MonthText(QDate::currentDate());
    DepreciationRun run(db(), DepreciationBasis::Months);
    ASSERT_TRUE(run.calculate(current));
    ASSERT_EQ(run.post(QStringLiteral("admin"), QStringLiteral("系统管理员")).kind, DepreciationPostResult::Posted);
    const int moved = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fNextDepreciationTime = ?"),
                                  {NextMonthOf(current)}).toInt();
    EXPECT_GE(moved, int(run.lineCount()));
    if (isSqlite())
        return;
    // The value most assets now hold is the one the server's figures know most of.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    const QString common = other->scalar(QStringLiteral(
        "SELECT (most_common_vals::text::text[])[1] FROM pg_stats WHERE tablename = 'tassetsstock' "
        "AND attname = 'fnextdepreciationtime'")).toString();
    EXPECT_EQ(common, NextMonthOf(current));
}

TEMVORA_INSTANTIATE_DB_TEST(SampleDepreciationTest);

} // namespace
