// The value conversions behind loads, totals and the editors' number cells.
#include "reportdef/ReportValues.h"

#include <gtest/gtest.h>

using namespace temvora::reportdef;

// Leading blanks and a sign are accepted, and reading stops at the first character that no longer
// fits: "12.3.4" gives 12.3, and "1e" gives 1 because its exponent has no digits. Without any
// digit the result is 0.
TEST(ReportValuesTest, LeadingNumberTakesTheNumericPrefix)
{
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        {"250", 250},       {"250 rows", 250}, {"  -3.5x", -3.5}, {"+.25", 0.25},
        {"1e3", 1000},      {"1e", 1},         {"12.3.4", 12.3},  {"abc", 0},
        {"", 0},            {".", 0},          {"-", 0},          {"0.00", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(LeadingNumber(QVariant()), 0);
    EXPECT_DOUBLE_EQ(LeadingNumber(QVariant(7)), 7);
}

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Outside -32768 to 32767 the
// result is empty, not a wrapped number.
TEST(ReportValuesTest, SixteenBitRoundsHalfToEvenAndRefusesOverflow)
{
    EXPECT_EQ(ToInt16(2.5).value(), 2);
    EXPECT_EQ(ToInt16(3.5).value(), 4);
    EXPECT_EQ(ToInt16(-2.5).value(), -2);
    EXPECT_EQ(ToInt16(32767).value(), 32767);
    EXPECT_FALSE(ToInt16(32768).has_value());
    EXPECT_FALSE(ToInt16(-32769).has_value());
}

TEST(ReportValuesTest, TwoDecimalsOnlyForNumbers)
{
    EXPECT_EQ(FormatTwoDecimals("12.345"), "12.35");
    // As a double, 2.675 lies slightly below the half and would round to 2.67, so the rounding has
    // to follow the decimal digits.
    EXPECT_EQ(FormatTwoDecimals("2.675"), "2.68");
    EXPECT_EQ(FormatTwoDecimals(" 7 "), "7.00");
    EXPECT_EQ(FormatTwoDecimals("-0.001"), "0.00");
    EXPECT_EQ(FormatTwoDecimals("12abc"), "12abc");
    EXPECT_EQ(FormatTwoDecimals(""), "");
}

// "3.999x" is not a number, so formatting leaves it alone and it counts as 3.999, not 4.
TEST(ReportValuesTest, SummandIsTheTwoDecimalValueOfTheText)
{
    // The same as taking the leading number of the "0.00" form of the text.
    for (const char* t : {"12.345", "2.675", " 7 ", "-0.004", "12abc", "", "abc", "1e2", "3.999x", "-2.5"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_DOUBLE_EQ(SummandOf(text), LeadingNumber(FormatTwoDecimals(text))) << t;
    }
}

TEST(ReportValuesTest, PlainNumberHasNoExponentNorTrailingZeros)
{
    EXPECT_EQ(PlainNumber(0), "0");
    EXPECT_EQ(PlainNumber(1500), "1500");
    // The double sum is 0.30000000000000004; the noise must not reach the text.
    EXPECT_EQ(PlainNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(PlainNumber(-12.5), "-12.5");
    EXPECT_EQ(PlainNumber(123456789012.34), "123456789012.34");
    EXPECT_EQ(PlainNumber(1e20), "100000000000000000000");
}

// A default QString is null and could be stored as NULL, so it is turned into an empty text.
TEST(ReportValuesTest, EmptyTextBindsAsEmptyNotNull)
{
    EXPECT_FALSE(TextParam(QString()).isNull());
    EXPECT_EQ(TextParam(QString()).toString(), "");
    EXPECT_EQ(TextParam("x").toString(), "x");
}
