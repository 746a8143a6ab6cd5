// The list of transfer bills ("转移单汇总"): headers of tAssetMove with the
// receiving department's name, found by that department and a range of transfer
// dates; opens a bill read-only in the editor, starts a new bill, and deletes a
// bill that has no rows.
#pragma once

#include "transactions/common/BillListFrame.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QToolButton;

namespace temvora {

class uclDepartmentSelect;

class frm_Bas_RemoveView : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bas_RemoveView(QWidget* parent = nullptr);

    temvora::uclDepartmentSelect* uclDepartmentSelect;
    QDateEdit* DTPMoveDateFrom;
    QDateEdit* DTPMoveDateTo;
    QCheckBox* chkDate;
    QToolButton* imgQuery;
    SpreadGrid* fpSpread;

    // Opens the editor: strStyle "view" with the bill, or "AddNew".
    std::function<void(const QString& style, const QString& billId)> openEditor;

    void ResetMoveFilter();
    void InitMoveGrid();
    void ShowMoveBills();
    void OpenMoveBill();
    void NewMoveBill();
    void DeleteMoveBill();

protected:
    void onButton(const QString& key) override;
};

} // namespace temvora
