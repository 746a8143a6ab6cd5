// The return bill editor ("归还单明细"): lent assets come back on a bill of one
// returner (rows from a typed barcode, the picker of lent assets or the
// terminal's ReturnAsset.txt); saving a new bill closes the lendings it ends.
// A saved bill is changed or printed here and deleted from the list
// (ReturnBill.h).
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

struct ReturnScanOutcome {
    qint64 scanned = 0;
    qint64 taken = 0;
    QStringList refused;  // barcodes without an asset that may come back (lent, in scope)
};

class frm_Bas_ReturnReportList : public BillEditorFrame {
    Q_OBJECT
public:
    explicit frm_Bas_ReturnReportList(QWidget* parent = nullptr);

    // --- inputs the list sets -----------------------------------------------------------------
    QString strStyle;        // "AddNew" or "modify"
    QString strReturnID, strAssetId, strPerson, strDate, strReturnDate, strAuditorID;
    // Applies the inputs: a saved bill's header and rows, or an empty new bill.
    void applyStyle();

    // --- controls -------------------------------------------------------------------------------
    QLabel* lblreturnList;
    QComboBox* cmbPerson;
    QDateEdit* DTPReturnDate;
    uclAuditorSelect* uclAuditor;
    QLineEdit* txtSerial;
    QLabel* Label5;
    QLineEdit* txtBarcode;
    QToolButton* imgADD;
    QToolButton* imgAsset;
    QLineEdit* txtAsset;
    QLabel* labread;
    SpreadGrid* fpSpread1;

    OneAssetPicker pickOneAsset;

    // --- operations -----------------------------------------------------------------------------
    void InitReturnGrid();
    void LoadReturnRows();
    bool AddReturnRowByBarcode();
    void imgAsset_Click();
    bool SaveReturnBill();
    // Reads ReturnAsset.txt from folder ("" for HT470Cache); true when read to its end.
    bool LoadReturnScanFile(const QString& folder);
    const ReturnScanOutcome& lastScan() const { return lastScan_; }

protected:
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString& key) override;
    QString pickCondition() const override;
    QString assetSelect() const override;
    int assetIdCol() const override { return 2; }
    void takeAsset(const Recordset& rs, int r) override;

private:
    int appendReturnRow(const QString& assetId, const QString& barcode, const QString& person, const QString& day);
    ReturnScanOutcome lastScan_;
};

} // namespace temvora
