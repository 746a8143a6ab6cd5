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

// The list holds copies: the caller's record changed after Add leaves the list as
// it was, while an item reached through the list is changed in place; ids() gives
// the ids in list order.
TEST(KeyedCollections, TheListHoldsItsOwnCopies)
{
    cls_Comm_Result list;
    cls_Comm_ResultPro c;
    c.IDString = QStringLiteral("first");
    list.Add(c);
    c.IDString = QStringLiteral("changed");
    list.Add_text(QStringLiteral("second"));
    EXPECT_EQ(list.Item(1).IDString, QStringLiteral("first"));
    list.Item(2).IDString = QStringLiteral("edited");
    EXPECT_EQ(list.ids(), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("edited")}));
    EXPECT_FALSE(list.isEmpty());
}
