// The exact decimal amounts: reading stored and typed values, writing them, and
// the arithmetic the register and the stock compute with.
#include "core/Fixed.h"
#include "core/StraightLine.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(Fixed, ReadsStoredAndWrittenAmountsAsTheirUnits)
{
    struct Case {
        QVariant value;
        qint64 cents;
    };
    const Case cases[] = {
        {QVariant(158.33), 15833},                // binary 158.3299999...
        {QVariant(2.675), 268},                   // binary just below the half
        {QVariant(QStringLiteral("2.675")), 268}, // the server's exact text
        {QVariant(QStringLiteral("-0.005")), -1}, // halves away from zero
        {QVariant(QStringLiteral("0.00499999999999999999")), 0},
        {QVariant(QStringLiteral(" 12 ")), 1200},
        {QVariant(QStringLiteral("1.5e2")), 15000},
        {QVariant(QStringLiteral("abc")), 0},
        {QVariant(QStringLiteral("")), 0},
        {QVariant(qint64(-7)), -700},
        {QVariant(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromValue(c.value).cents(), c.cents) << c.value.toString().toStdString();
    EXPECT_EQ(Quantity::fromText(u"1.00005").units(), 10001);
    // A bill's number cell counts only when it reads as a number.
    EXPECT_EQ(Fixed<6>::read(u" 0.1 ")->units(), 100000);
    EXPECT_EQ(Fixed<6>::read(u"1e3")->units(), 1000000000);
    EXPECT_FALSE(Fixed<6>::read(u"").has_value());
    EXPECT_FALSE(Fixed<6>::read(u"12 台").has_value());
    // Beyond what 64 bits of cents hold a text is no amount, never a wrapped one.
    EXPECT_EQ(Money::read(u"9999999999999999.99")->cents(), qint64(999999999999999999));
    for (const char16_t* tooLarge : {u"99999999999999999.99", u"123456789012345678", u"-99999999999999999.99", u"1e30"})
        EXPECT_FALSE(Money::read(tooLarge).has_value()) << QString::fromUtf16(tooLarge).toStdString();
}

// A double of the file database stands for the decimal its shortest text is:
// amounts of sixteen digits the double keeps read back to the cent (where the
// rounded product of the double and 100 may be a cent off), and those it cannot
// keep are told apart.
TEST(Fixed, DoublesAreTheDecimalTheyStandFor)
{
    const struct {
        qint64 cents;
        bool kept;
        const char* text; // what the double reads as
    } cases[] = {
        {1234567890123456, true, "12345678901234.56"},
        {4418210862295005, true, "44182108622950.05"}, // 100 x the double rounds to ...04
        {7036874417766399, true, "70368744177663.99"},
        {15833, true, "158.33"},
        {-1, true, "-0.01"},
        {9999999999999999, false, "99999999999999.98"},   // shares its double with ...98
        {999999999999999999, false, "10000000000000000"}, // the largest the server keeps
    };
    for (const auto& c : cases) {
        const Money m = Money::fromCents(c.cents);
        EXPECT_EQ(m.keptByDouble(), c.kept) << c.text;
        EXPECT_EQ(fixed::DoubleText(m.toDouble()), QLatin1String(c.text)) << c.text;
        if (c.kept) {
            EXPECT_EQ(Money::fromDouble(m.toDouble()), m) << c.text;
        }
    }
    // The binary noise of a sum is no decimal of its own.
    EXPECT_EQ(fixed::DoubleText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(fixed::DoubleText(5645.5 * 0.05), QStringLiteral("282.275"));

    // A server's text: a double where one stands for it, nothing where none does.
    const struct {
        const char* text;
        std::optional<double> value;
    } texts[] = {
        {"6217.70", 6217.7},
        {"12345678901234.56", 12345678901234.56},
        {"-0.10", -0.1},
        {"0", 0.0},
        {"9999999999999999.99", std::nullopt},
        {"0.1234567890123456789", std::nullopt},
        {"123456789012345678901234.5", std::nullopt},
        {"NaN", std::nullopt},
    };
    for (const auto& t : texts)
        EXPECT_EQ(fixed::KeptDouble(QLatin1StringView(t.text)), t.value) << t.text;
    // The value an amount is bound as is its exact text.
    EXPECT_EQ(Money::fromCents(999999999999999999).toValue(), QVariant(QStringLiteral("9999999999999999.99")));
}

TEST(Fixed, TypedAmountsHoldToTheirPlacesAndSign)
{
    struct Case {
        const char16_t* text;
        fixed::TypedRule rule;
        std::optional<qint64> units;
    };
    const fixed::TypedRule unsignedRule{.negative = false};
    const Case cases[] = {
        {u"", {}, 0},
        {u" 3.5 ", {}, 35000},
        {u"5.", {}, 50000},
        {u".25", {}, 2500},
        {u"1.00005", {}, std::nullopt}, // five places on a four-place quantity
        {u"-1", {}, -10000},
        {u"-1", unsignedRule, std::nullopt},
        {u"+1", {}, std::nullopt},
        {u"+1", {.plus = true}, 10000},
        {u"00000000000001", {}, 10000},            // leading zeros are no digits
        {u"123456789012345", {}, std::nullopt}, // NUMERIC(18,4) holds 14 digits before the point
        {u"12345678901234", {}, qint64(12345678901234) * 10000},
        {u"1,5", {}, std::nullopt},
        {u"-", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Quantity> q = Quantity::parse(c.text, c.rule);
        ASSERT_EQ(q.has_value(), c.units.has_value()) << QString::fromUtf16(c.text).toStdString();
        if (q)
            EXPECT_EQ(q->units(), *c.units) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(Fixed, WritesEveryPlaceOrPlainText)
{
    EXPECT_EQ(Money::fromCents(15833).toString(), QStringLiteral("158.33"));
    EXPECT_EQ(Money::fromCents(-6).toString(), QStringLiteral("-0.06"));
    EXPECT_EQ(Money().toString(), QStringLiteral("0.00"));
    EXPECT_EQ(Money::fromCents(std::numeric_limits<qint64>::min()).toString(),
              QStringLiteral("-92233720368547758.08"));
    EXPECT_EQ(Quantity::fromUnits(25000).toPlainString(), QStringLiteral("2.5"));
    EXPECT_EQ(Quantity::fromUnits(-5000).toPlainString(), QStringLiteral("-0.5"));
    EXPECT_EQ(Quantity::fromUnits(30000).toPlainString(), QStringLiteral("3"));
    EXPECT_EQ(Quantity().toPlainString(), QStringLiteral("0"));
}

TEST(Fixed, ComputesAsDecimalArithmeticDoes)
{
    // Fourteen months of 158.33 in cents, where doubles drift.
    Money total;
    for (int i = 0; i < 14; ++i)
        total += Money::fromText(u"158.33");
    EXPECT_EQ(total.toString(), QStringLiteral("2216.62"));

    // A price times a quantity, to the cent.
    EXPECT_EQ(Money::fromText(u"0.99").times(Quantity::fromText(u"2.5")).toString(), QStringLiteral("2.48"));
    EXPECT_EQ(Money::fromText(u"-0.99").times(Quantity::fromText(u"2.5")).toString(), QStringLiteral("-2.48"));

    // The moving average: 1 x 1.00 + 1 x 1.01 over 2 is 1.005, to the cent 1.01;
    // nothing left in stock keeps the old price.
    const Quantity one = Quantity::fromText(u"1");
    EXPECT_EQ(Money::weightedAverage(Money::fromText(u"1.00"), one, Money::fromText(u"1.01"), one).toString(),
              QStringLiteral("1.01"));
    EXPECT_EQ(Money::weightedAverage(Money::fromText(u"4.00"), one, Money::fromText(u"9.00"), -one).toString(),
              QStringLiteral("4.00"));

    // Shares in proportion whose last piece takes the remainder.
    const std::vector<Money> pieces = Money::fromText(u"100.00").sharedBy(std::vector<Money>(3, Money::fromText(u"1.00")), Money::fromText(u"3.00"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].toString(), QStringLiteral("33.33"));
    EXPECT_EQ(pieces[2].toString(), QStringLiteral("33.34"));
    EXPECT_EQ(Money::fromText(u"10.00").share(1, 0), Money());

    // A three-place price times a quantity to the cent, rounded once: 0.001 x 4.5
    // is 0.0045, which is 0.00 (rounding to three places first would make 0.01).
    EXPECT_EQ(BatchPrice::fromText(u"0.001").timesTo<2>(Quantity::fromText(u"4.5")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(BatchPrice::fromText(u"-2.345").timesTo<2>(Quantity::fromText(u"3")).toString(), QStringLiteral("-7.04"));

    // Places gained exactly, places lost rounded.
    EXPECT_EQ(BatchPrice::fromText(u"1.005").rescaled<2>().toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Money::fromText(u"1.25").rescaled<4>().units(), 12500);
}

TEST(StraightLine, ChargesTheDepreciablePartMonthByMonthToTheCent)
{
    struct Case {
        const char16_t* value;
        double rate;
        int months;
        const char* monthly;
    };
    const Case cases[] = {
        {u"12000.00", 0.05, 60, "190.00"},
        {u"10.10", 0.0, 4, "2.53"},      // 2.525: the half goes up
        {u"-10.10", 0.0, 4, "-2.53"},    // and away from zero below it
        {u"3500.00", 0.03, 96, "35.36"}, // 0.03 is stored just above itself
        {u"100.00", 1.0, 12, "0.00"},
        {u"100.00", 0.05, 0, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthlyDepreciation(Money::fromText(c.value), c.rate, c.months).toString(),
                  QString::fromLatin1(c.monthly))
            << QString::fromUtf16(c.value).toStdString() << " over " << c.months;
    EXPECT_EQ(DepreciableValue(Money::fromText(u"3500.00"), 0.03).toString(), QStringLiteral("3395.00"));
    EXPECT_EQ(ResidualValue(Money::fromText(u"1234.50"), 0.05).toString(), QStringLiteral("61.73"));
}

// Rates as the imports store them (residual / value, unrounded) are taken as the
// decimal they print as, with every digit: the amounts below are (1 - rate) x
// value / months worked out by hand to the cent.
TEST(StraightLine, TakesTheRateWithEveryDigitItIsStoredWith)
{
    struct Case {
        double rate;
        const char16_t* value;
        int months;
        const char* monthly;
        const char* depreciable;
        const char* residual;
    };
    const Case cases[] = {
        {0.03333333, u"1000000.00", 60, "16111.11", "966666.67", "33333.33"},
        {0.0100001000010000, u"12000000.00", 12, "989999.90", "11879998.80", "120001.20"},
        {1.0 / 3.0, u"1000000.00", 60, "11111.11", "666666.67", "333333.33"},
        {0.05, u"168000.00", 48, "3325.00", "159600.00", "8400.00"},
        {0.05, u"12345.10", 1, "11727.85", "11727.85", "617.26"}, // 11727.845: the half goes up
        {0.03333333, u"98765432109876.54", 120, "795610428073.05", "95473251368765.43", "3292180741111.11"},
        {1.0 / 3.0, u"12345678901234.56", 240, "34293552503.43", "8230452600823.04", "4115226300411.52"},
        // Seventeen digits and 21 places; the column's largest amount.
        {1.2345678901234568e-05, u"9999999999999999.99", 7, "1428553791887283.95", "9999876543210987.64",
         "123456789012.35"},
        // Far below a cent, yet it takes the half that 0.005 would round up.
        {7e-30, u"0.01", 2, "0.00", "0.01", "0.00"},
    };
    for (const Case& c : cases) {
        const Money value = Money::fromText(c.value);
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromUtf16(c.value)).arg(c.rate, 0, 'g', 17).toStdString());
        EXPECT_EQ(MonthlyDepreciation(value, c.rate, c.months).toString(), QLatin1String(c.monthly));
        EXPECT_EQ(DepreciableValue(value, c.rate).toString(), QLatin1String(c.depreciable));
        EXPECT_EQ(ResidualValue(value, c.rate).toString(), QLatin1String(c.residual));
    }
    // Five years of 16111.11 stay within the depreciable 966666.67.
    const Money monthly = MonthlyDepreciation(Money::fromText(u"1000000.00"), 0.03333333, 60);
    EXPECT_LE(monthly.times(Quantity::fromText(u"60")), DepreciableValue(Money::fromText(u"1000000.00"), 0.03333333));
    // A negative rate is not refused; a rate of 1 or more charges nothing.
    EXPECT_EQ(DepreciableValue(Money::fromText(u"100.00"), -0.5).toString(), QStringLiteral("150.00"));
    EXPECT_EQ(MonthlyDepreciation(Money::fromText(u"100.00"), 1.5, 12).toString(), QStringLiteral("0.00"));
}
