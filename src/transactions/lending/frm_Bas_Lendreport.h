// The list of lending bills ("借用单汇总"): one row per bill (its row with the
// greatest fFid), found by asset, barcode, department, borrower, lending dates
// and state (returned, out, overdue). Opens the editor for a new bill, for a
// change or for returning, and deletes a whole bill. It lists every bill,
// without the group's data scope: a bill is the lending desk's record and may
// hold assets of any department.
#pragma once

#include "transactions/common/BillListFrame.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace temvora {

class frm_Bas_Lendreport : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bas_Lendreport(QWidget* parent = nullptr);

    QLineEdit* txtAssetId;
    QLineEdit* txtBarcode;
    QLineEdit* txtDepartmentName;
    QComboBox* cmbPerson;
    QCheckBox* chkDate;
    QDateEdit* DTPLendDateFrom;
    QDateEdit* DTPLendDateTo;
    QComboBox* cmbReturn;
    QToolButton* imgQuery;
    SpreadGrid* fpSpreadLendList;
    QString Style;  // "" for a change, "return" for returning

    // Opens the editor (style "AddNew" or "modify", return mode, the header's values).
    std::function<QWidget*(const QString& style, bool returnMode, const QStringList& header)> openEditor;

    void ResetConditions();
    void ShowLendBills();
    void OpenLendBill();
    void NewLendBill();
    void OpenLendBillForReturn();
    void DeleteLendBill();

protected:
    void onButton(const QString& key) override;
};

} // namespace temvora
