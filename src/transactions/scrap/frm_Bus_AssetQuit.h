// The scrapping bill editor ("资产报废"): the bill's header and its rows (laid
// out from RS05000036), assets added from the picker or by barcode, removed rows
// kept hidden until the save, the save of header, rows and asset states in one
// transaction (ScrapBill.h), and the exchange with the terminal: Assets2.txt out,
// Scrap.txt or Scrap2.txt in, the scans cleared.
#pragma once

#include "transactions/common/BillEditorFrame.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace temvora {

class TAVIXuclDataSelect;
class uclAuditorSelect;

// The import-type question: "有校验" loads Scrap2.txt, "无校验" Scrap.txt.
class frm_Bus_AQTypeSelect : public QDialog {
    Q_OBJECT
public:
    explicit frm_Bus_AQTypeSelect(QWidget* parent = nullptr);
    QRadioButton* optAddType[2];
    QPushButton* imgEnter;
    QPushButton* imgCancel;
    int outPPState = -1; // 1 with check, 0 without, -1 cancelled
};

class frm_Bus_AssetQuit : public BillEditorFrame {
    Q_OBJECT
public:
    explicit frm_Bus_AssetQuit(QWidget* parent = nullptr);

    // --- inputs ----------------------------------------------------------------------------
    QString inPPID;
    int chkFlag = 0;
    // Starts the delayed load of inPPID (and shows chkShow when chkFlag is -1).
    void startLoad();

    // --- controls ----------------------------------------------------------------------------
    QLineEdit* txtfID;
    QComboBox* cmbfQuitName;
    QComboBox* cmbfQuitId;
    TAVIXuclDataSelect* dstfDate;
    QLineEdit* txtfUserID;
    QLineEdit* txtfUserName;
    uclAuditorSelect* uclAuditor;
    QLineEdit* txtfMemo;
    QCheckBox* chkfIsOver;
    QLineEdit* txtInputBar;
    QPushButton* Command1;
    QCheckBox* chkShow;
    SpreadGrid* fpsDetail;
    QTimer* Timer1;

    // --- seams -----------------------------------------------------------------------------------
    // The import-type question (outPPState); the program's shows frm_Bus_AQTypeSelect.
    std::function<int(QWidget*)> chooseImportType;

    // --- operations -------------------------------------------------------------------------------
    void OprationIt(int operation);      // 3 validate and save, 6 close after asking
    void LoadMe(const QString& billId);
    bool ValidateQuitBill();
    bool SaveQuitBill();
    // Adds the asset of a barcode; fromTerminal gives the row the tick "1".
    bool AddQuitRowByBarcode(const QString& barcode, bool fromTerminal);
    bool LoadQuitScanFile(const QString& name, const QString& folder);
    bool isClosed() const { return closed_; }
    int col(const char* id) const;

protected:
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString& key) override;
    void onDetail() override;
    QString assetSelect() const override;
    int assetIdCol() const override;
    void takeAsset(const Recordset& rs, int r) override;
    bool canRemoveRow(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormatQuitGrid();
    // The grid columns a new row fills (0 for one the layout lacks), looked up once
    // for the rows of a load.
    struct RowColumns {
        int barcode, styleName, modSpec, money, storeSite, cost, tick, memo, assetType;
    };
    RowColumns rowColumns() const;
    int AddQuitRowFromAsset(const Recordset& rs, int r, bool tick, const RowColumns& columns);
    void setClosed(bool closed);
    void exportToTerminal();
    void loadFromTerminal();
    void clearTerminal();
    QString memoText(const char* zh, const char* en) const;
    bool closed_ = false;
};

} // namespace temvora
