// The date texts the program reads and writes, and the days of a month.
#include "core/DateText.h"

#include <gtest/gtest.h>

using namespace temvora;

// Passes each text of one table through three functions, which give the date itself and the first
// and last day of its month, then checks the variants that take a QDate. Text that is no real
// date, such as 2024-02-30, must give an empty string from all three.
TEST(DateText, ReadsTheDateTextsAndWritesTheDaysOfTheirMonth)
{
    struct Case { QString value; QString formatted; QString first; QString last; };
    const Case cases[] = {
        {QStringLiteral("2024-03-15"), QStringLiteral("2024-03-15"), QStringLiteral("2024-3-1"), QStringLiteral("2024-03-31")},
        {QStringLiteral("2024-2-9"), QStringLiteral("2024-02-09"), QStringLiteral("2024-2-1"), QStringLiteral("2024-02-29")},
        {QStringLiteral("2023/2/28"), QStringLiteral("2023-02-28"), QStringLiteral("2023-2-1"), QStringLiteral("2023-02-28")},
        {QStringLiteral("2024-12-31 23:59:59"), QStringLiteral("2024-12-31"), QStringLiteral("2024-12-1"), QStringLiteral("2024-12-31")},
        {QStringLiteral("2024-12-05T08:00:00"), QStringLiteral("2024-12-05"), QStringLiteral("2024-12-1"), QStringLiteral("2024-12-31")},
        {QStringLiteral("20241105"), QStringLiteral("2024-11-05"), QStringLiteral("2024-11-1"), QStringLiteral("2024-11-30")},
        {QStringLiteral("2024-02-30"), QString(), QString(), QString()},
        {QStringLiteral("abc"), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDate(c.value), c.formatted) << c.value.toStdString();
        // The first day is written without padding, 2024-2-1, while the other two results have two
        // digits, 2024-02-29, so these texts must not be compared as strings.
        EXPECT_EQ(FirstDayOfMonth(c.value), c.first) << c.value.toStdString();
        EXPECT_EQ(LastDayOfMonth(c.value), c.last) << c.value.toStdString();
    }
    EXPECT_EQ(LastDateOfMonth(QDate(2024, 12, 10)), QDate(2024, 12, 31));
    EXPECT_EQ(FirstDateOfMonth(QDate(2024, 3, 15)), QDate(2024, 3, 1));
    // An invalid date stays invalid instead of turning into some month's end.
    EXPECT_FALSE(LastDateOfMonth(QDate()).isValid());
}
