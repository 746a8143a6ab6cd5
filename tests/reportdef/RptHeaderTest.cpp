// The fixed asset-list headers of the attached-assets grid.
#include "reportdef/RptHeader.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(RptHeaderTest, FixedListHasElevenColumnsAndAddsUpOnASecondCall)
{
    // Positions count from 1. InitAssectRpt appends its columns without clearing first, so a
    // second call gives 22 entries and item 12 is the first column again. A caller that wants a
    // fresh list has to call Clear before it.
    cls_Rpt_Header headers;
    headers.InitAssectRpt();
    ASSERT_EQ(headers.Count(), 11);
    EXPECT_EQ(headers.Item(1)->dCaptionChineseName, "资产编号");
    EXPECT_EQ(headers.Item(1)->caption(true), "Asset ID");
    EXPECT_EQ(headers.Item(4)->dFieldName, "dfBarCode");
    EXPECT_EQ(headers.Item(11)->caption(false), "保修期");
    EXPECT_EQ(headers.Item(11)->caption(true), "Service Month");
    for (const RptHeaderPtr& h : headers)
        EXPECT_TRUE(h->dTag.isEmpty()) << h->dFieldName.toStdString();
    headers.InitAssectRpt();
    EXPECT_EQ(headers.Count(), 22);
    EXPECT_EQ(headers.Item(12)->dFieldName, "dfAssetId");
    headers.Clear();
    EXPECT_EQ(headers.Count(), 0);
}

TEST(RptHeaderTest, UnfilledHeaderHasEmptyTextsAndUnsetSizes)
{
    cls_Rpt_Header headers;
    headers.Add(std::make_shared<cls_rpt_HeaderPro>());
    const RptHeaderPtr h = headers.Item(1);
    EXPECT_TRUE(h->dCaptionChineseName.isEmpty());
    EXPECT_TRUE(h->dFieldName.isEmpty());
    EXPECT_EQ(h->dColWidth, -1);
    EXPECT_EQ(h->dColHeight, -1);
    // A position past the end gives a null pointer, so callers test the result. Remove reports
    // false once nothing stands at the position.
    EXPECT_EQ(headers.Item(2), nullptr);
    EXPECT_TRUE(headers.Remove(1));
    EXPECT_FALSE(headers.Remove(1));
}
