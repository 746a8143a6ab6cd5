// The repair cost totals: one row per asset with the number of its repair
// records and the sum of their costs, a total row, the print preview and the
// spreadsheet export, and a double click that opens the repair query for the
// row's barcode in query mode.
#pragma once

#include "transactions/common/BillListFrame.h"
#include "transactions/repair/RepairQuery.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace temvora {

class frm_Prt_PrintView;
class uclDepartmentSelect;

class frm_Bas_RepairTotal : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bas_RepairTotal(QWidget* parent = nullptr);

    SpreadGrid* fpSpread1;
    uclDepartmentSelect* uclDepartment;
    QLineEdit *txtBarcode, *txtfStyleName, *txtsupply;
    QToolButton *imgSearchClass, *imgQuery;
    QCheckBox* chkDate;
    QDateEdit *DTPicker1, *DTPicker2;

    RepairTotalTerms panelTerms() const;
    // Computes the totals into the grid; false when the read failed (shown).
    bool ComputeTotals();
    // The double click on a row: the repair query of its barcode.
    void OpenRowRecords(int row);
    // The totals layout: headings, widths and number formats.
    static void LayOutTotals(SpreadGrid& grid);

    // Seams for the tests: the preview and the query window.
    std::function<void(frm_Prt_PrintView&)> showPreview;
    std::function<void(QWidget*)> queryOpened;

protected:
    void onButton(const QString& key) override;
};

} // namespace temvora
