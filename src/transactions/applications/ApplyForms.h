// The application windows: one editor and one list for each kind (scrapping,
// lending, transfer, repair). The editor files and changes an application while
// it is submitted; the list finds applications, opens them, deletes, audits and
// executes them through ApplyStore.h. The kinds differ by data and by the few
// header fields of their own.
#pragma once

#include "transactions/applications/ApplyStore.h"
#include "transactions/common/BillEditorFrame.h"
#include "transactions/common/BillListFrame.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QTimer;
class QToolButton;

namespace temvora {

class TAVIXuclDataSelect;
class frm_Prt_PrintView;
class uclDepartmentSelect;
class uclKeeperSelect;
class uclStorageSite;

class ApplyEditorForm : public BillEditorFrame {
    Q_OBJECT
public:
    ApplyEditorForm(ApplyKind kind, QWidget* parent);
    ApplyKind applyKind() const { return kind_; }

    // --- inputs, set before startLoad() ------------------------------------------------------
    int inPPFormOprClass = 0; // 2 change, 7 view, 0 new
    QString inPPID;
    bool chkFlag = false;
    void startLoad();

    // --- controls -----------------------------------------------------------------------------
    QLineEdit* txtfID;
    QLineEdit* txtfUserID;
    QLineEdit* txtfUserName;
    QLineEdit* txtfMemo;
    TAVIXuclDataSelect* dstfDate;
    QComboBox* cmbfQuitName = nullptr;          // scrapping
    QComboBox* cmbfQuitId = nullptr;
    QLineEdit* txtPerson = nullptr;             // lending
    TAVIXuclDataSelect* DTPReturnPlanDate = nullptr;
    uclDepartmentSelect* uclDepart = nullptr;   // lending, transfer
    uclStorageSite* uclSite = nullptr;          // transfer
    uclKeeperSelect* uclKeeper = nullptr;
    uclKeeperSelect* uclActiveUser = nullptr;
    QLineEdit* txtfShop = nullptr;              // repair
    SpreadGrid* fpsDetail;
    QTimer* Timer1;

    // Seam: the preview of the stored rows (the program's is ShowReportPreview).
    std::function<void(const QString& key, const BoundStatement& where)> showPreview;

    // --- operations ------------------------------------------------------------------------------
    void OprationIt(int operation); // 3 check and save, 6 close after asking
    void LoadMe(const QString& id);
    bool SaveApply();
    int col(const char* id) const;

protected:
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString&) override {}
    QString pickCondition() const override;
    QString assetSelect() const override;
    int assetIdCol() const override;
    void takeAsset(const Recordset& rs, int r) override;

private:
    void setLive(bool live);
    BoundStatement rowsCondition(const QString& id) const;
    ApplyKind kind_;
};

class ApplyListForm : public BillListFrame {
    Q_OBJECT
public:
    ApplyListForm(ApplyKind kind, QWidget* parent);
    ApplyKind applyKind() const { return kind_; }

    QComboBox* cmbfUserName;
    QComboBox* cmbfState;
    QComboBox* cmbfQuitName = nullptr; // scrapping
    QComboBox* cmbfQuitId = nullptr;
    TAVIXuclDataSelect* dstfDate;
    TAVIXuclDataSelect* dstfDate1;
    QToolButton* imgSearch;
    SpreadGrid* fpSpread1;

    // Seams: the editor on an application ("" and 0 for a new one), the modal
    // preview, and the confirmations (true goes on).
    std::function<void(const QString& id, int operation)> openEditor;
    std::function<void(frm_Prt_PrintView&)> showPreview;
    std::function<bool(ApplyStep)> confirm;
    // What the last execution passed over (for its message and for tests).
    QStringList lastSkipped;

    void Search();
    // The where text of the search fields, values bound.
    BoundStatement searchCondition() const;
    // The application of the active row, "" without rows.
    QString activeId() const;

protected:
    void onButton(const QString& key) override;

private:
    void openActive(int operation);
    ApplyKind kind_;
};

// The forms by the names the menu opens.
#define TEMVORA_APPLY_FORM(Name, Base, Kind)                                      \
    class Name : public Base {                                                    \
    public:                                                                       \
        explicit Name(QWidget* parent = nullptr) : Base(ApplyKind::Kind, parent) {} \
    };
TEMVORA_APPLY_FORM(frm_Bus_AssetQuitApply, ApplyListForm, Quit)
TEMVORA_APPLY_FORM(frm_Bus_AssetLendApply, ApplyListForm, Lend)
TEMVORA_APPLY_FORM(frm_Bus_AssetMoveApply, ApplyListForm, Move)
TEMVORA_APPLY_FORM(frm_Bus_AssetRepairApply, ApplyListForm, Repair)
TEMVORA_APPLY_FORM(frm_Bus_AssetQuitApplyDet, ApplyEditorForm, Quit)
TEMVORA_APPLY_FORM(frm_Bus_AssetLendApplyDet, ApplyEditorForm, Lend)
TEMVORA_APPLY_FORM(frm_Bus_AssetMoveApplyDet, ApplyEditorForm, Move)
TEMVORA_APPLY_FORM(frm_Bus_AssetRepairApplyDet, ApplyEditorForm, Repair)
#undef TEMVORA_APPLY_FORM

void RegisterApplicationForms();

} // namespace temvora
