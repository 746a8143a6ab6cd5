// The repair query: repair records found by barcode, category, shop, result and
// repair-date range; viewed, edited or deleted from the list, printed as one
// repair bill per shop, and the hand-over to the return scans. In query mode
// (opened from the cost totals) it runs its query by itself after loading.
#pragma once

#include "transactions/common/BillListFrame.h"
#include "transactions/repair/RepairQuery.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace temvora {

class frm_Bas_RepairQuery : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bas_RepairQuery(QWidget* parent = nullptr);

    // Set before the window is shown; 1 runs the query once 50 ms after showing.
    qint16 inQueryMode = 0;

    SpreadGrid* fpSpread1;
    QLineEdit *txtBarcode, *txtfStyleName, *txtfStyleID, *txtsupply;
    QToolButton *imgSearchClass, *imgQuery;
    QComboBox* cmbfResult;
    QCheckBox* chkDate;
    QDateEdit *DTPRepairDate1, *DTPRepairDate2;
    QLabel *labRepairQuery, *labRepair, *Label7;
    QTimer* Timer1;

    // The panel's terms as they stand.
    RepairQueryTerms panelTerms() const;
    // Runs the query and keeps its condition for printing.
    bool RunQuery();
    // The kept condition's records as one repair bill (refused for two shops).
    bool PrintRepairBills();
    void ViewRecord(bool viewOnly);
    void DeleteRecord();
    const BoundStatement& keptCondition() const { return kept_; }

    // Seams: the editor and the printed bill are opened through these.
    std::function<void(const QString& id, const QString& assetId, bool viewOnly)> openEditor;
    std::function<void(const BoundStatement& rows)> openBill;

protected:
    void onButton(const QString& key) override;
    void showEvent(QShowEvent* event) override;

private:
    BoundStatement kept_;
    bool shown_ = false;
};

} // namespace temvora
