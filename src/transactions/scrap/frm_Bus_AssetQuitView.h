// The list of scrapping bills ("报废汇总"): finds bills by disposal mode, bill
// date range and maker (or by the advanced search over RS05000017), opens one
// in the bill editor, starts a new bill, deletes an open bill without rows,
// previews and exports the list.
#pragma once

#include "core/BoundStatement.h"
#include "transactions/common/BillListFrame.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace temvora {

class TAVIXuclDataSelect;
class frm_Prt_PrintView;

class frm_Bus_AssetQuitView : public BillListFrame {
    Q_OBJECT
public:
    explicit frm_Bus_AssetQuitView(QWidget* parent = nullptr);

    QComboBox* cmbfQuitName;
    QComboBox* cmbfQuitId;
    TAVIXuclDataSelect* dstfDate;
    TAVIXuclDataSelect* dstfDate1;
    QLineEdit* txtfUserName;
    QToolButton* imgSearch;
    QToolButton* imgAdvance;
    SpreadGrid* fpSpread1;

    // Seams: the advanced search (its condition, " where 1=2" when cancelled)
    // and the modal preview.
    std::function<BoundStatement(QWidget*)> advancedSearch;
    std::function<void(frm_Prt_PrintView&)> showPreview;
    // Opens the editor on a bill ("" for a new one); the program's shows
    // frm_Bus_AssetQuit through the registry.
    std::function<void(const QString& billId)> openEditor;

    void Search();
    void SearchAdvanced();
    void OpenQuitBill();
    void DeleteQuitBill();
    const BoundStatement& listCondition() const { return condition_; }

protected:
    void onButton(const QString& key) override;

private:
    void fill(const BoundStatement& condition);
    BoundStatement condition_;
};

} // namespace temvora
