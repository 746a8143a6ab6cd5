// The number rule behind loads, totals, imports and the editors' number cells.
#include "core/NumberText.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(NumberTextTest, LeadingNumberTakesTheNumericPrefix)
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

TEST(NumberTextTest, SixteenBitRoundsHalfToEvenAndRefusesOverflow)
{
    EXPECT_EQ(ToInt16(2.5).value(), 2);
    EXPECT_EQ(ToInt16(3.5).value(), 4);
    EXPECT_EQ(ToInt16(-2.5).value(), -2);
    EXPECT_EQ(ToInt16(32767).value(), 32767);
    EXPECT_FALSE(ToInt16(32768).has_value());
    EXPECT_FALSE(ToInt16(-32769).has_value());
}

TEST(NumberTextTest, TwoDecimalsOnlyForNumbers)
{
    EXPECT_EQ(FormatTwoDecimals("12.345"), "12.35");
    EXPECT_EQ(FormatTwoDecimals("2.675"), "2.68");
    EXPECT_EQ(FormatTwoDecimals("1.0049999999"), "1.00"); // below the half, however near
    EXPECT_EQ(FormatTwoDecimals(" 7 "), "7.00");
    EXPECT_EQ(FormatTwoDecimals("-0.001"), "0.00");
    EXPECT_EQ(FormatTwoDecimals("12abc"), "12abc");
    EXPECT_EQ(FormatTwoDecimals(""), "");
}

TEST(NumberTextTest, SummandIsTheTwoDecimalValueOfTheText)
{
    // The same as taking the leading number of the "0.00" form of the text.
    for (const char* t : {"12.345", "2.675", " 7 ", "-0.004", "12abc", "", "abc", "1e2", "3.999x", "-2.5"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_DOUBLE_EQ(SummandOf(text), LeadingNumber(FormatTwoDecimals(text))) << t;
    }
}

TEST(NumberTextTest, SummandOfUtf8BytesIsTheSummandOfTheText)
{
    // Grid cells are summed from their stored UTF-8: blanks beyond ASCII (the
    // ideographic space, no-break space), signs, exponents, long digit runs and
    // values out of range count as they do in the text.
    const QString longDigits = QString(70, u'9') + QStringLiteral(".5");
    struct Case { QString text; double expected; };
    const Case cases[] = {
        {QStringLiteral("12.345"), 12.35},      {QStringLiteral(" 7 "), 7},
        {QStringLiteral("+.25"), 0.25},         {QStringLiteral("-2.675"), -2.68},
        {QStringLiteral("1e2"), 100},           {QStringLiteral("3.999x"), 3.999},
        {QStringLiteral("\u3000" "42\u3000"), 42}, {QStringLiteral("\u00a0" "5"), 5},
        {QStringLiteral("资产12"), 0},           {QStringLiteral("12资产"), 12},
        {QStringLiteral("1e999"), 0},           {QStringLiteral("1e-999"), 0},
        {QString(), 0},                         {QStringLiteral("\t-0.004\n"), 0},
        {longDigits, 1e70},
    };
    for (const Case& c : cases) {
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_DOUBLE_EQ(SummandOf(QUtf8StringView(utf8)), SummandOf(c.text)) << qPrintable(c.text);
        EXPECT_DOUBLE_EQ(SummandOf(c.text), c.expected) << qPrintable(c.text);
    }
}

TEST(NumberTextTest, PlainNumberHasNoExponentNorTrailingZeros)
{
    EXPECT_EQ(PlainNumber(0), "0");
    EXPECT_EQ(PlainNumber(1500), "1500");
    EXPECT_EQ(PlainNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(PlainNumber(-12.5), "-12.5");
    EXPECT_EQ(PlainNumber(123456789012.34), "123456789012.34");
    EXPECT_EQ(PlainNumber(1e20), "100000000000000000000");
}

TEST(NumberTextTest, WholeNumberTextsAndNumberValues)
{
    struct Case { const char* text; bool numeric; };
    const Case texts[] = {
        {" 12.5 ", true}, {"1e3", true},  {"+.5", true},  {"-7", true},     {"1e", false},
        {"12abc", false}, {"", false},    {"  ", false},  {".", false},     {"1 2", false},
        {"\xef\xbc\x91\xef\xbc\x92", false}, // full-width digits are no number
    };
    for (const Case& c : texts)
        EXPECT_EQ(IsNumeric(QString::fromUtf8(c.text)), c.numeric) << c.text;

    // Integer and floating values are numbers; a Boolean, a text, a date and
    // Null are not, though a Boolean's leading number is its value.
    const QVariant numbers[] = {QVariant(3), QVariant(2.5), QVariant(qint64(1) << 40), QVariant(7u),
                                QVariant(short(-2)), QVariant(1.5f)};
    for (const QVariant& v : numbers)
        EXPECT_TRUE(IsNumberValue(v)) << v.typeName();
    const QVariant others[] = {QVariant(true), QVariant(QStringLiteral("3")), QVariant(QDate(2024, 1, 2)), QVariant()};
    for (const QVariant& v : others)
        EXPECT_FALSE(IsNumberValue(v)) << (v.isValid() ? v.typeName() : "null");
    EXPECT_DOUBLE_EQ(LeadingNumber(QVariant(true)), 1);
    EXPECT_DOUBLE_EQ(LeadingNumber(QVariant(QStringLiteral(" 4.5kg"))), 4.5);
}
