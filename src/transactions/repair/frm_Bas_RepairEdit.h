// The repair editor: one repair of one asset, entered new (from the picker),
// changed or viewed (from the repair query). Its saves are RepairStore's, so the
// record and the asset's state are written together or not at all.
#pragma once

#include <QDateTime>
#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;

namespace temvora {

class uclAuditorSelect;
struct RepairRecord;

class frm_Bas_RepairEdit : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bas_RepairEdit(QWidget* parent = nullptr);

    // Set by the opener before the window is shown.
    QString strAssetId;
    QString strID;
    QString strStyle;   // "F": an existing record

    QToolBar* Toolbar1;
    QLabel* Label1;
    QGroupBox* Frame1;
    QLineEdit *txtBarcode, *txtStylename, *txtUnit, *txtModSpec, *txtMoney1, *txtPurchaseNo, *txtOrderDate,
        *txtFixYears, *txtID, *txtShop, *txtMoney, *txtUserName;
    QDateEdit *DTPRepair, *DTPDate;
    uclAuditorSelect* uclAuditor;
    QPlainTextEdit* txtRemark;
    QCheckBox* chkResult;

    QAction* toolbarAction(const QString& key) const;
    // Fills the window from the asset and, for "F", the record.
    void LoadAsset();
    // New, Edit and View modes as the openers set them up.
    void SetNewMode(const QString& assetId, const QString& userName);
    void SetEditMode(const QString& id, const QString& assetId, bool viewOnly);
    bool InsertRepairRecord();
    bool UpdateRepairRecord();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool formKey(QKeyEvent* event);
    void onToolbar(const QString& key);
    void resetFields();
    // The record as the fields hold it: everything but the id and the entry day.
    RepairRecord fieldsRecord() const;
    bool loaded_ = false;
    QDateTime storedRepairDate_; // the opened record's repair date and time
};

} // namespace temvora
