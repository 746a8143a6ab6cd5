// Applying the layout editor's two lists to a definition's columns.
#include "reportdef/ReportLayout.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(ReportLayoutTest, ShownColumnsTakeTheirPlacesPlusOneExceptTheIdColumn)
{
    cls_Sys_RptSetDet cols;
    const char* names[] = {"dfID", "dfA", "dfB", "dfC", "dfFixed"};
    for (int i = 0; i < 5; ++i) {
        auto c = std::make_shared<cls_Sys_RptSetDetPro>();
        c->dRsd_ClassName = QString::fromLatin1(names[i]);
        c->dRsd_Sn = qint16(10 + i);
        c->dRsd_IsVisible = i % 2 == 0;
        cols.AddFromCls(c);
    }
    ReportLayout::ApplyColumnLists(cols, {"dfa", "unknown"}, {"dfC", "dfId", "dfB"});
    EXPECT_FALSE(cols.Item("dfA")->dRsd_IsVisible);
    EXPECT_TRUE(cols.Item("dfC")->dRsd_IsVisible);
    EXPECT_EQ(cols.Item("dfC")->dRsd_Sn, 2);
    EXPECT_TRUE(cols.Item("dfID")->dRsd_IsVisible);
    EXPECT_EQ(cols.Item("dfID")->dRsd_Sn, 10); // "dfid" keeps its number wherever it stands
    EXPECT_EQ(cols.Item("dfB")->dRsd_Sn, 4);
    EXPECT_EQ(cols.Item("dfA")->dRsd_Sn, 11);
    // A column in neither list keeps visibility and number.
    EXPECT_TRUE(cols.Item("dfFixed")->dRsd_IsVisible);
    EXPECT_EQ(cols.Item("dfFixed")->dRsd_Sn, 14);
}
