// The lending bill editor ("借用单"): a new bill lends the assets of its rows to
// one borrower of one department (rows from a typed barcode, the picker or the
// terminal's AssetManage.txt); a saved bill is changed, or, in return mode, its
// rows are returned one by one or all at once. Saves, returns and the delete
// are one transaction each (LendBill.h).
#pragma once

#include "transactions/common/BillEditorFrame.h"
#include "transactions/lending/LendingWidgets.h"

#include <QStringList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace temvora {

class uclAuditorSelect;
class uclDepartmentSelect;

struct LendScanOutcome {
    qint64 scanned = 0;
    qint64 taken = 0;
    QStringList refused;  // barcodes without an asset that may be lent (in scope, not scrapped, not lent)
};

class frm_Bas_Lendreportlist : public BillEditorFrame {
    Q_OBJECT
public:
    explicit frm_Bas_Lendreportlist(QWidget* parent = nullptr);

    // --- inputs the list sets --------------------------------------------------------------
    QString strStyle;        // "AddNew" or "modify"
    QString strLendID, strAssetId, strPerson, strDepartment, strLendDate, strReturnDate, strDate, strAuditorID;
    // Applies the inputs: the mode's controls, and a saved bill's header and rows.
    void applyStyle(bool returnMode);
    bool returnMode() const { return returnMode_; }

    // --- controls --------------------------------------------------------------------------
    QComboBox* cmbPerson;
    uclDepartmentSelect* uclDepartmentSelect1;
    QDateEdit* DTPLendDate;
    QDateEdit* DTPReturnPlanDate;
    uclAuditorSelect* uclAuditor;
    QLineEdit* txtSerial;
    QLabel* lablendList;
    QLabel* labReturn;
    QLabel* Label5;
    QLineEdit* txtBarcode;
    QToolButton* imgADD;
    QToolButton* imgAsset;
    QLineEdit* txtAsset;
    QLabel* labread;
    SpreadGrid* fpSpread1;

    OneAssetPicker pickOneAsset;

    // --- operations ------------------------------------------------------------------------
    void InitLendGrid();
    void LoadLendRows();
    bool AddLendRowByBarcode();
    void imgAsset_Click();
    bool SaveLendBill();
    void ReturnLendRow();
    void ReturnLendBill();
    void DeleteLendBill();
    // Reads AssetManage.txt from folder ("" for HT470Cache); true when read to its end.
    bool LoadLendScanFile(const QString& folder);
    const LendScanOutcome& lastScan() const { return lastScan_; }

protected:
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString& key) override;
    QString pickCondition() const override;
    QString assetSelect() const override;
    int assetIdCol() const override { return 2; }
    void takeAsset(const Recordset& rs, int r) override;
    bool formKey(QKeyEvent* event) override;

private:
    // A new row with the header's borrower, department and dates (and the operator).
    int appendLendRow(const QString& assetId, const QString& barcode, const QString& modSpec, const QString& fixYears);
    LendScanOutcome lastScan_;
    bool returnMode_ = false;
};

} // namespace temvora
