// The result list of the pick dialogs and the field-update record.
#include "core/KeyedCollections.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace temvora;

TEST(KeyedCollections, ResultListKeepsOrderAndPositionsFromOne)
{
    cls_Comm_Result list;
    EXPECT_EQ(list.Count(), 0);
    list.Clear(); // nothing to clear
    EXPECT_EQ(list.Count(), 0);
    list.Add_text(QStringLiteral("A"));
    list.Add_text(QStringLiteral("B"));
    cls_Comm_ResultPro c;
    c.IDString = QStringLiteral("C");
    list.Add(c);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(2).IDString, QStringLiteral("B"));
    EXPECT_EQ(list(3).IDString, QStringLiteral("C"));
    QStringList seen;
    for (const cls_Comm_ResultPro& item : list)
        seen << item.IDString;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    list.Remove(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1).IDString, QStringLiteral("B"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(KeyedCollections, PositionsOutsideTheListAreRefused)
{
    cls_Comm_Result list;
    list.Add_text(QStringLiteral("only"));
    EXPECT_THROW(list.Item(0), std::out_of_range);
    EXPECT_THROW(list.Item(2), std::out_of_range);
    EXPECT_THROW(list.Remove(-1), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
}

TEST(KeyedCollections, NewRecordsHoldEmptyText)
{
    const cls_Comm_ResultPro item;
    EXPECT_TRUE(item.IDString.isEmpty());
    const cls_Comm_UpdatePro u;
    for (const QString* f : {&u.dU_TableName, &u.dU_DispChineseName, &u.dU_DispEnglishName, &u.dU_DispFieldName,
                             &u.dU_DispFieldType, &u.dU_DispValue, &u.dU_UpdateChineseName, &u.dU_UpdateEnglishName,
                             &u.dU_UpdateFieldName, &u.dU_UpdateFieldType, &u.dU_UpdateValue})
        EXPECT_TRUE(f->isEmpty());
}
