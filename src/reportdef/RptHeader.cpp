// The fixed asset-list headers.
#include "reportdef/RptHeader.h"

namespace temvora {

void cls_Rpt_Header::InitAssectRpt()
{
    static const struct {
        const char* chinese;
        const char* english;
        const char* field;
    } fixedList[] = {
        {"资产编号", "Asset ID", "dfAssetId"},
        {"资产类别", "Style Name", "dfStyleName"},
        {"资产名称", "Name", "dfModSpec"},
        {"资产条码", "Barcode", "dfBarCode"},
        {"资产原值", "Money", "dfMoney"},
        {"资产序号", "Serial Number", "dfSerial"},
        {"存放地点", "StoreSite", "dfStoreSiteName"},
        {"使用年限", "Fix Years", "dfFixYears"},
        {"残值率", "Remain", "dfRemain"},
        {"资产类型", "Asset Type", "dfAssetType"},
        {"保修期", "Service Month", "dfService"},
    };
    // The table order is the column order: on an empty list dfAssetId gets position 1 and
    // dfService position 11. Each call creates new header objects, so lists filled separately
    // share none.
    for (const auto& h : fixedList) {
        auto header = std::make_shared<cls_rpt_HeaderPro>();
        // The table holds UTF-8 bytes, so the Chinese captions need fromUtf8; a Latin-1 conversion
        // would garble them.
        header->dCaptionChineseName = QString::fromUtf8(h.chinese);
        header->dCaptionEnglishName = QString::fromUtf8(h.english);
        header->dFieldName = QString::fromUtf8(h.field);
        Add(header);
    }
}

} // namespace temvora
