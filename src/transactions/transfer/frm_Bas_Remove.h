// The transfer bill editor ("资产转移"): a new bill moves the assets of its rows
// to the receiving department, site, keeper and user of its header (assets
// added from the picker or from the terminal's scans), or a saved bill shown
// read-only ("view"). The save is one transaction (TransferBill.h).
#pragma once

#include "transactions/common/BillEditorFrame.h"
#include "transactions/transfer/TransferBill.h"

#include <QStringList>

class QDateEdit;

namespace temvora {

class uclAuditorSelect;
class uclDepartmentSelect;
class uclKeeperSelect;
class uclStorageSite;

class frm_Bas_Remove : public BillEditorFrame {
    Q_OBJECT
public:
    explicit frm_Bas_Remove(QWidget* parent = nullptr);

    // --- inputs: "AddNew" or "view", and the bill to view ------------------------------------
    QString strStyle = QStringLiteral("AddNew");
    QString strID;
    // Applies the mode (and loads strID in view mode); the list calls it once set.
    void applyStyle();
    bool isView() const { return strStyle == QStringLiteral("view"); }

    // --- controls ---------------------------------------------------------------------------------
    uclDepartmentSelect* uclDepartmentSelect1;
    uclStorageSite* uclStorageSite1;
    uclKeeperSelect* uclKeeperSelect1;
    uclKeeperSelect* uclActiveUser;
    QDateEdit* DTPicker1;
    uclAuditorSelect* uclAuditor;
    SpreadGrid* fpSpread1;

    // --- operations -------------------------------------------------------------------------------
    void RefreshMoveForm();
    void InitMoveBillGrid();
    // Writes the 18 columns of a row from an asset record (row r of rs).
    void FillMoveRow(const Recordset& rs, int r, int row);
    void LoadMoveBill();
    // Checks and saves; true when the bill was stored.
    bool SaveMoveBill();
    // Reads MoveDepart.txt and MoveList.txt from folder ("" for HT470Cache).
    bool LoadMoveScanFiles(const QString& folder);
    const TransferScanOutcome& lastScan() const { return lastScan_; }

protected:
    // --- the rows the frame adds: register assets, one row each ---------------------------------
    QString assetSelect() const override;
    int assetIdCol() const override { return 1; }
    void takeAsset(const Recordset& rs, int r) override;
    // --- the toolbars: the save and the printed bill; the terminal's scans --------------------------
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString& key) override;

private:
    TransferScanOutcome lastScan_;
};

} // namespace temvora
