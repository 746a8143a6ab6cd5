// The asset tree browse "资产浏览": the register by department, storage site or
// category. A node lists its assets and those of every node below it, narrowed
// by the asset-type and use-status filters and the group's data scope; the list
// carries the commands of AssetListForm.
#pragma once

#include "assets/forms/AssetListForm.h"

class QComboBox;
class QLabel;

namespace temvora {

class CodeTreeFilter;

class frm_Bus_AssetsBrowse : public AssetListForm {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsBrowse(QWidget* parent = nullptr);

    CodeTreeFilter* treeFilter = nullptr;   // Opt1..Opt3 and TreeView1
    QGroupBox* Frame2 = nullptr;            // "查询条件"
    QComboBox* cmbfAssetType = nullptr;
    QComboBox* cmbfUseStatus = nullptr;
    QLabel* lblAssetType = nullptr;
    QLabel* lblUseStatus = nullptr;

    // Lists the node's subtree (the node-click handler).
    void QueryNodeAssets(const QString& key, const QString& fullPath);

    // The asset id is the grid's first column.
    QString assetIdOfRow(int row) const override;
    BoundStatement GetLabelAssetsSql() override;
    // The header text of the printout: "<tree>：<node>" or "<tree>：所有<tree>",
    // padded to 110 GBK bytes.
    QString printHeaderMiddle() const;

protected:
    void preparePrint(frm_Prt_PrintView& view) override;
    QString selectedOrder() const override { return QStringLiteral(" order by fBarcode"); }
};

} // namespace temvora
