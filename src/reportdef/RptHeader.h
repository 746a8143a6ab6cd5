// The fixed column set of the attached-assets grid of the asset entry form: an
// ordered list of headers, each naming its captions in both languages and the
// member of the asset record whose value the column shows. Unlike the other lists
// it is fixed in the program, not stored as a report definition.
#pragma once

#include "reportdef/PositionalList.h"

#include <QString>

namespace temvora {

// One column. No operation sets dTag or the two sizes after creation.
struct cls_rpt_HeaderPro {
    QString dCaptionChineseName;
    QString dCaptionEnglishName;
    QString dFieldName;   // member of the asset record ("dfAssetId")
    QString dTag;         // column id given to the grid column (empty in the fixed list)
    double dColWidth = -1;  // -1: not set
    double dColHeight = -1; // -1: not set

    QString caption(bool english) const { return english ? dCaptionEnglishName : dCaptionChineseName; }
};

using RptHeaderPtr = std::shared_ptr<cls_rpt_HeaderPro>;

// An ordered list without keys; positions count from 1.
class cls_Rpt_Header : public PositionalList<cls_rpt_HeaderPro> {
public:
    // Appends the eleven headers of the fixed asset list; the list is not emptied first.
    void InitAssectRpt();
};

} // namespace temvora
