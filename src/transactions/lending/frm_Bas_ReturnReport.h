// The list of return bills ("归还单汇总"): one row per bill (its row with the
// greatest fFid), found by asset, barcode, returner and return dates (always
// applied). Opens the editor for a new or a saved bill, and deletes a bill,
// which reopens the lendings it closed. It lists every bill, without the
// group's data scope: a bill is the lending desk's record and may hold assets
// of any department.
#pragma once

#include "transactions/common/BillListFrame.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace temvora {

class frm_Bas_ReturnReport : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bas_ReturnReport(QWidget* parent = nullptr);

    QLineEdit* txtAssetId;
    QLineEdit* txtBarcode;
    QComboBox* cmbPerson;
    QDateEdit* DTPReturnDateFrom;
    QDateEdit* DTPReturnDateTo;
    QToolButton* imgQuery;
    SpreadGrid* fpSpreadLendList;

    // Opens the editor (style "AddNew" or "modify", the header's values).
    std::function<QWidget*(const QString& style, const QStringList& header)> openEditor;

    void ResetConditions();
    void ShowReturnBills();
    void OpenReturnBill();
    void NewReturnBill();
    void DeleteReturnBill();

protected:
    void onButton(const QString& key) override;
};

} // namespace temvora
