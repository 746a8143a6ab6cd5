// The text form of stored values, which lists, exports and comparisons rely on.
#include "QtPrinters.h"
#include "core/Recordset.h"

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
