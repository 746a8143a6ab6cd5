// The asset record by itself: a new record, the copy list, fields by name, the
// field copy, and the month and value arithmetic of the asset forms.
#include "register/AssetRecord.h"
#include "register/DepreciationMonths.h"
#include "register/TagBinding.h"

#include <gtest/gtest.h>

using namespace temvora;

// Walks the field table and reads each value by name, so a field added to the table is checked
// without a change here, unless it needs a start value of its own.
TEST(AssetRecord, ANewRecordIsEmptyButForOneCopyOfOne)
{
    cls_Bus_AssetsStockPro r;
    for (const AssetFieldInfo& f : cls_Bus_AssetsStockPro::Fields()) {
        const QVariant v = r.Value(QLatin1String(f.name));
        if (QLatin1String(f.name) == QLatin1String("dfNumber"))
            EXPECT_EQ(v.toInt(), 1);
        else if (f.kind == AssetFieldKind::Amount)
            EXPECT_EQ(v.toString(), QStringLiteral("0.00")) << f.name; // an amount with its cents
        else if (v.typeId() == QMetaType::QString)
            EXPECT_TRUE(v.toString().isEmpty()) << f.name;
        else
            EXPECT_EQ(v.toDouble(), 0.0) << f.name; // numbers 0, the flag false
    }
    EXPECT_EQ(r.dClsSubProperty.Count(), 0);
    // The copy list is not reachable by name and is checked separately above. Adding or removing a
    // field in the table means changing this number.
    EXPECT_EQ(cls_Bus_AssetsStockPro::Fields().size(), 110u) << "every field but the copy list";
}

// Places count from 1, as in the asset collection. A place outside the list is answered with false
// or a null pointer and leaves the list unchanged.
TEST(AssetRecord, CopyListKeepsItsOrderAndRefusesPlacesOutside)
{
    cls_Bus_AssetAttach list;
    // Both calls on an empty list must do nothing and leave the count at 0, not below it.
    list.RemoveLast();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (const char* id : {"1", "2", "3"}) {
        auto c = std::make_shared<cls_Bus_AssetAttachPro>();
        c->dfAssetId = QLatin1String(id);
        list.Add(c);
    }
    // With three entries the valid places are 1 to 3, so 0 and 4 test both edges.
    EXPECT_FALSE(list.Remove(0));
    EXPECT_FALSE(list.Remove(4));
    EXPECT_EQ(list.Item(4), nullptr);
    ASSERT_TRUE(list.Remove(2));
    ASSERT_EQ(list.Count(), 2);
    // The entries behind the removed one move up: "3" was at place 3 and is now at place 2.
    EXPECT_EQ(list.Item(2)->dfAssetId, QStringLiteral("3"));
}

// SetValue converts what it is given to the type of the field. When that is not possible it
// returns false with a message and leaves the field as it was.
TEST(AssetRecord, FieldsByNameIgnoreCaseAndRefuseWhatTheTypeCannotHold)
{
    cls_Bus_AssetsStockPro r;
    QString error;
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfstoresiteid"), QStringLiteral("S1"), &error));
    EXPECT_EQ(r.dfStoreSiteId, QStringLiteral("S1"));
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfkeeperID"), 12, &error));
    EXPECT_EQ(r.dfKeeperId, QStringLiteral("12")) << "a number into a text field becomes its text";
    // Dates are kept as text in the record, so a date value is turned into the yyyy-MM-dd form.
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfOrderDate"), QDate(2024, 5, 6)));
    EXPECT_EQ(r.dfOrderDate, QStringLiteral("2024-05-06"));
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfFixYears"), QStringLiteral("2.5")));
    EXPECT_DOUBLE_EQ(r.dfFixYears, 2.5) << "service life keeps its fraction";
    // 2.5 lies halfway between 2 and 3 and goes to the even one, 2. Ordinary rounding would give
    // 3.
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfService"), QStringLiteral("2.5")));
    EXPECT_EQ(r.dfService, 2) << "whole numbers round half to even";
    EXPECT_TRUE(r.SetValue(QStringLiteral("dfIsCheckDevice"), QStringLiteral("True")));
    EXPECT_TRUE(r.dfIsCheckDevice);

    struct Refused { const char* field; QVariant value; };
    // An unknown name, an empty text for an amount, a thousands separator, letters for a number
    // and a word that is neither true nor false. The empty text matters most: it is refused and
    // not taken as 0.
    for (const Refused& c : {Refused{"dfNoSuchField", QStringLiteral("x")}, Refused{"dfMoney", QString()},
                             Refused{"dfMoney", QStringLiteral("3,000")}, Refused{"dfNumber", QStringLiteral("abc")},
                             Refused{"dfIsCheckDevice", QStringLiteral("maybe")}}) {
        // Cleared for each case, so that a message left by the case before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(r.SetValue(QLatin1String(c.field), c.value, &error)) << c.field;
        EXPECT_FALSE(error.isEmpty()) << c.field;
    }
    // The refused calls left the start values in place: no amount, and one copy.
    EXPECT_EQ(r.dfMoney, Money());
    EXPECT_EQ(r.dfNumber, 1);
}

// The fields set here fall into two groups: those that describe the asset and are copied, and
// those that belong to one record, which the target must not take over.
TEST(AssetRecord, CopyTakesEveryFieldButThoseOfOneRecord)
{
    cls_Bus_AssetsStockPro source;
    source.dfModSpec = QStringLiteral("Laptop");
    source.dfMoney = Money::fromCents(123450);
    source.dfExtend17 = QStringLiteral("16 GB");
    source.dfKeeperName = QStringLiteral("王芳");
    source.dfIsCheckDevice = true;
    source.dfSpecMod = QStringLiteral("X1");
    source.dfPicture = QStringLiteral("/tmp/a.jpg");
    source.dfAddBatchNo = QStringLiteral("Add1");
    source.dfoldAssetId = QStringLiteral("OLD");
    source.dClsSubProperty.Add(std::make_shared<cls_Bus_AssetAttachPro>());
    cls_Bus_AssetsStockPro target;
    // The target gets its own text, so the test can tell a field that is left alone from one that
    // is emptied or overwritten.
    target.dfSpecMod = QStringLiteral("kept");
    // The target comes first and the source second. Both have the same type, so swapped arguments
    // would compile.
    CopyAssetRecord(target, source);
    EXPECT_EQ(target.dfModSpec, QStringLiteral("Laptop"));
    EXPECT_EQ(target.dfMoney, Money::fromCents(123450));
    EXPECT_EQ(target.dfExtend17, QStringLiteral("16 GB"));
    EXPECT_EQ(target.dfKeeperName, QStringLiteral("王芳"));
    EXPECT_TRUE(target.dfIsCheckDevice);
    EXPECT_EQ(target.dfSpecMod, QStringLiteral("kept"));
    EXPECT_TRUE(target.dfPicture.isEmpty());
    EXPECT_TRUE(target.dfAddBatchNo.isEmpty());
    EXPECT_TRUE(target.dfoldAssetId.isEmpty());
    EXPECT_EQ(target.dClsSubProperty.Count(), 0);
}

TEST(DepreciationMonths, MonthlyAmount)
{
    // The life in months: half a year is 6 months, 6.5 years 78.
    struct Case { double value, rate; int months; double amount; };
    // The amount is value times (1 - rate) divided by the months, rounded to cents: 10000 × 0.95 /
    // 60 = 158.333, so 158.33. No months, negative months or a rate of 1 or more give 0, not an
    // error or a negative amount. A small result is rounded too: 0.3 / 48 = 0.00625 becomes 0.01.
    for (const Case& c : {Case{10000, 0.05, 60, 158.33}, Case{1000, 0, 36, 27.78}, Case{100, 0, 12, 8.33},
                          Case{50, 0, 12, 4.17}, Case{1000, 0, 0, 0}, Case{1000, 0, -24, 0}, Case{1000, 1, 36, 0},
                          Case{1000, 1.5, 36, 0}, Case{0.3, 0, 48, 0.01}, Case{5000, 0.1, 6, 750},
                          Case{7800, 0, 78, 100}})
        EXPECT_DOUBLE_EQ(CalcMonthDepreciation(c.value, c.rate, c.months), c.amount) << c.value << " " << c.months;
    EXPECT_EQ(LifeMonths(6.5), 78);
    EXPECT_EQ(LifeMonths(0.5), 6);
}

TEST(DepreciationMonths, MonthTexts)
{
    // NormalizeYearMonth falls back to the current month for some inputs, so that expectation has
    // to be computed at run time.
    const QString thisMonth = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    struct Case { const char* text; const char* normalized; const char* next; bool ok; };
    // Six digits and full dates are accepted. Empty text and "abc" are no error: they normalize to
    // the current month, while NextMonthOf gives empty text for them. Month 13 and the short
    // "2024-5" are errors and give empty text. The day plays no part: the month after 2024-01-31
    // is 2024-02.
    for (const Case& c : {Case{"", "", "", true}, Case{"abc", "", "", true}, Case{"202405", "2024-05", "2024-06", true},
                          Case{"200412", "2004-12", "2005-01", true}, Case{"2024-7-15", "2024-07", "2024-08", true},
                          Case{"2024-01-31", "2024-01", "2024-02", true}, Case{"202413", "", "", false},
                          Case{"2024-5", "", "", false}}) {
        bool ok = true;
        const QString n = NormalizeYearMonth(QLatin1String(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // An empty expectation has two meanings. With ok it stands for the current month; without
        // ok the result really is empty.
        const QString expected = *c.normalized || !c.ok ? QLatin1String(c.normalized) : thisMonth;
        EXPECT_EQ(n, expected) << c.text;
        ok = true;
        EXPECT_EQ(NextMonthOf(QLatin1String(c.text), &ok), QLatin1String(c.next)) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// The current date is a parameter, so the cases can use a fixed day and do not depend on when the
// test runs.
TEST(DepreciationMonths, ANewAssetStartsInAnOpenMonth)
{
    const QDate now(2024, 5, 20);
    struct Case { QDate booked; const char* lastPosted; const char* next; };
    // Two limits apply and the later one wins: the current month, or the next if booked in it, and
    // the month after the last posted one. Booked in February with 2024-05 posted gives 2024-06.
    // The posted "2024-4" is read as April although it has one digit, and a missing booking date
    // counts as booked earlier.
    for (const Case& c : {Case{QDate(2024, 5, 3), "", "2024-06"},       // booked this month: from next month
                          Case{QDate(2024, 2, 1), "", "2024-05"},       // booked earlier: this month
                          Case{QDate(2024, 2, 1), "2024-05", "2024-06"}, // this month already posted
                          Case{QDate(2024, 2, 1), "2024-4", "2024-05"},
                          Case{QDate(2024, 5, 3), "2024-03", "2024-06"}, Case{QDate(), "", "2024-05"}})
        EXPECT_EQ(NewAssetNextDepreciationMonth(c.booked, now, QLatin1String(c.lastPosted)), QLatin1String(c.next))
            << c.booked.toString().toStdString() << " " << c.lastPosted;
}

TEST(DepreciationMonths, ValueBoxesFollowTheSourceBoxes)
{
    // A new asset: the net value from value and rate, the months from the years.
    AssetValueTexts t{QStringLiteral("1234.56"), QStringLiteral("0.03"), QStringLiteral("2.5"), {}, {}, {}};
    // The net value is 1234.56 × 0.97 = 1197.5232, shown in full with Plain. The monthly amount is
    // that value over 2.5 × 12 = 30 months, 39.917, shown as 39.92.
    RecalculateAssetValues(t, AssetValueChange::Money, true, NavText::Plain);
    EXPECT_EQ(t.nav, QStringLiteral("1197.5232"));
    EXPECT_EQ(t.monthDepreciation, QStringLiteral("39.92")) << "2.5 years divide by 30 months, as the save stores them";
    RecalculateAssetValues(t, AssetValueChange::Remain, true, NavText::TwoDecimals);
    EXPECT_EQ(t.nav, QStringLiteral("1197.52"));
    RecalculateAssetValues(t, AssetValueChange::FixYears, true, NavText::TwoDecimals);
    EXPECT_EQ(t.remainMonth, QStringLiteral("30"));

    // A stored asset: the months from its net value, which stays as typed.
    struct Case { const char* nav; const char* money; const char* before; const char* after; };
    // 1800 over 5 years is 30 a month; 1000 / 30 = 33.3, and a started month counts, so 34. A
    // negative net value leaves 0 months. Without a value there is no monthly amount to divide by,
    // and the box keeps its 7. 1.1 / 0.1 is exactly 11 and must not be pushed up to 12 by a binary
    // remainder.
    for (const Case& c : {Case{"1000", "1800", "7", "34"}, Case{"-5", "1800", "7", "0"}, Case{"1000", "0", "7", "7"},
                          Case{"1.1", "1.2", "7", "11"}}) {
        AssetValueTexts s{QLatin1String(c.money), QStringLiteral("0"), QStringLiteral("5"), {}, QLatin1String(c.nav),
                          QLatin1String(c.before)};
        if (QLatin1String(c.money) == QLatin1String("1.2"))
            s.fixYears = QStringLiteral("1"); // 0.1 a month
        RecalculateAssetValues(s, AssetValueChange::Money, false, NavText::TwoDecimals);
        EXPECT_EQ(s.remainMonth, QLatin1String(c.after)) << c.nav << " / " << c.money;
        EXPECT_EQ(s.nav, QLatin1String(c.nav));
    }
}

// The entry form's boxes charge every digit of the rate and of the value typed.
TEST(DepreciationMonths, ValueBoxesTakeEveryDigitOfRateAndValue)
{
    struct Case { const char* money; const char* remain; const char* years; const char* monthly; const char* nav; };
    // A rate cut to a few digits would be off by far more than a cent on such values: 1000000 at
    // 0.03333333 leaves 966666.67, at 0.03 it would be 970000. Half a cent goes up: 12345.10 ×
    // 0.95 = 11727.845 is shown as 11727.85. The net value keeps two decimals, while the monthly
    // amount drops a trailing zero, so 989999.90 reads 989999.9.
    for (const Case& c : {Case{"1000000", "0.03333333", "5", "16111.11", "966666.67"},
                          Case{"12000000", "0.0100001000010000", "1", "989999.9", "11879998.80"},
                          Case{"12345678901234.56", "0.3333333333333333", "20", "34293552503.43", "8230452600823.04"},
                          Case{"12345.10", "0.05", "5", "195.46", "11727.85"}}) {
        AssetValueTexts t{QLatin1String(c.money), QLatin1String(c.remain), QLatin1String(c.years), {}, {}, {}};
        RecalculateAssetValues(t, AssetValueChange::Remain, true, NavText::TwoDecimals);
        EXPECT_EQ(t.monthDepreciation, QLatin1String(c.monthly)) << c.money << " at " << c.remain;
        EXPECT_EQ(t.nav, QLatin1String(c.nav)) << c.money << " at " << c.remain;
    }
}

TEST(DepreciationMonths, AccountMonthWarningComparesMonthsOnly)
{
    // The last minute of the month still belongs to it, 30 days after the booking.
    EXPECT_FALSE(AccountMonthDiffers(QDate(2024, 5, 1), QDateTime(QDate(2024, 5, 31), QTime(23, 59))));
    // One day apart is enough when the month changes in between.
    EXPECT_TRUE(AccountMonthDiffers(QDate(2024, 4, 30), QDateTime(QDate(2024, 5, 1), QTime(0, 0))));
    // The year counts as well: May 2023 and May 2024 are different months.
    EXPECT_TRUE(AccountMonthDiffers(QDate(2023, 5, 10), QDateTime(QDate(2024, 5, 10), QTime(12, 0))));
}
