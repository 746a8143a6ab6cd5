// The asset summary "资产信息汇总": the register as one flat list, searched with
// the fixed asset query panel or the advanced search, always within the data
// scope of the operator's group, with the list commands of AssetListForm.
#pragma once

#include "assets/forms/AssetListForm.h"

class QLabel;
class QPushButton;

namespace temvora {

class TAVIXuclAssetSearch;

class frm_Bus_AssetsView : public AssetListForm {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsView(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* imgAdvance = nullptr;
    QPushButton* imgSearch = nullptr;
    TAVIXuclAssetSearch* TAVIXuclAssetSearch1 = nullptr;

    void imgSearch_Click();
    void imgAdvance_Click();

protected:
    void preparePrint(frm_Prt_PrintView& view) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace temvora
