// The one stock bill form: search frame with a date range, the list of bills
// found, the header and line editor of the chosen bill and the toolbar (add,
// update, save, cancel, delete, post, print, export, exit) with the editor keys.
// Every bill window is this form with its shape (StockBillKinds.h); the windows
// of the general model below only pass theirs. The form is a view: saving,
// deleting and posting are StockBillStore and StockPosting.
//
// For the batch stock model (its four windows derive from StockBillForm):
//  - give the constructor a shape with model = StockModel::Batch, the "Order"
//    tables and views, batchColumn = "fESID", and (for lines laid out in code)
//    linesKey = "" together with an override of layOutLines();
//  - override the hooks of the "what a bill kind does" section:
//      pickIds()          opens the picker (the batch picker for issue, scrap and
//                         count) and returns the ids chosen, nullopt for none;
//      pickedRows()       the statement that reads one group of chosen ids
//                         (v_ExpendableStockOrder where fESID in (...));
//      FillExpendableBillLine()  writes one picked row into a grid row (the batch
//                         lines also take dfESID);
//      duplicateColumn()  the grid column whose value a second pick skips
//                         ("dfENo", batch lines "dfESID");
//      postBill()         the posting (the batch postings are their own);
//      printBill()        "print" (the batch goods-in and issue bills print the
//                         formal bill);
//  - virtual hooks do not reach a subclass from this constructor: a subclass
//    whose lines are laid out in code calls its layOutLines(" where 1=2") in its
//    own constructor;
//  - the save needs nothing more: StockBillLine.batchId is read from the
//    batchColumn's grid cell and stored in that column.
#pragma once

#include "consumables/stock/StockBillKinds.h"
#include "consumables/stock/StockBillStore.h"
#include "consumables/stock/StockPosting.h"
#include "core/BoundStatement.h"
#include "core/KeyedCollections.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace temvora {

class ComboPicker;
class EditorForm;
class Recordset;
class SpreadGrid;
class TAVIXuclDataSelect;
class uclButtonTextBox;
class uclProgressOnlyCaption;
class uclProgressWithCaption;

class StockBillForm : public QWidget {
    Q_OBJECT
public:
    StockBillForm(const StockBillShape& shape, QWidget* parent = nullptr);
    ~StockBillForm() override;

    const StockBillShape& shape() const { return shape_; }
    EditorForm* kit() const { return kit_; }
    int mode() const;
    bool browsing() const { return browsing_; }

    // --- the routines of the bill windows -----------------------------------------------
    virtual bool CheckExpendableBillAction(int action);
    void DoExpendableBillAction(int action);
    void ClearExpendableBill();
    void ClearExpendableLineInputs();
    void SetExpendableBillEditMode(bool enabled);
    bool SaveExpendableBill();
    bool PostExpendableBill();
    virtual void RecalcExpendableLineMoney();

    // --- events the windows handle (public for the tests) ----------------------------------
    void imgSearch_Click();
    void imgAdvance_Click();
    void fpSpread1_Click();
    void fpSpread2_Click();
    void imgAddSub_Click();
    void imgReduceSub_Click();
    void Toolbar1_ButtonClick(const QString& key);
    // Adds lines for chosen ids (the part of imgAddSub_Click after the picker).
    void addPickedLines(const QStringList& ids);

    // --- controls (named as the windows name them) ----------------------------------------
    QToolBar* Toolbar1 = nullptr;
    QLabel* Label8 = nullptr;
    QGroupBox* framSearch = nullptr;
    TAVIXuclDataSelect* dstfDate = nullptr;
    TAVIXuclDataSelect* dstfDate1 = nullptr;
    QPushButton* imgSearch = nullptr;
    QPushButton* imgAdvance = nullptr;
    QGroupBox* framList = nullptr;       // framRuku, framChuku, ...
    SpreadGrid* fpSpread1 = nullptr;
    QGroupBox* framBill = nullptr;       // framRukuList, ...
    QLineEdit* txtBillNo = nullptr;      // txtfERukuID, ...
    TAVIXuclDataSelect* dstBillDate = nullptr; // dstfERukuDate, ...
    QLineEdit* txtfESummary = nullptr;
    QLineEdit* txtfEUserName = nullptr;
    QLineEdit* txtfEUserId = nullptr;
    QList<QWidget*> peoplePickers;       // in the order of shape().people
    QLineEdit* txtfENo = nullptr;
    QLineEdit* txtfEName = nullptr;
    QLineEdit* txtfEQty = nullptr;       // count: txtfENewQty
    QLineEdit* txtfEPrice = nullptr;     // count: txtfEOldQty
    QLineEdit* txtfEMoney = nullptr;     // count: txtfEDifQty
    QGroupBox* framLines = nullptr;      // framRukuDet, ...
    SpreadGrid* fpSpread2 = nullptr;
    QPushButton* imgAddSub = nullptr;
    QPushButton* imgReduceSub = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;
    uclProgressOnlyCaption* uclProgressOnlyCaption2 = nullptr;

    // The condition of the last search, to list again.
    BoundStatement lastSearch() const { return search_; }

protected:
    // --- what a bill kind does (the batch bills override these) -------------------------------
    virtual std::optional<QStringList> pickIds();
    virtual BoundStatement pickedRows(const QStringList& ids);
    virtual void FillExpendableBillLine(const Recordset& item, int itemRow, int gridRow);
    virtual QString duplicateColumn() const { return QStringLiteral("dfENo"); }
    virtual PostResult postBill(const QString& billId);
    virtual void printBill();
    // Lays the line grid out and fills it with the lines of a condition.
    virtual void layOutLines(const BoundStatement& condition);

    // A cell of a grid by column id ("" when the grid has no such column).
    QString cell(const SpreadGrid* grid, const QString& id, int row) const;
    void setCell(SpreadGrid* grid, const QString& id, int row, const QString& text);

    // The quantity box (and on some bills the price box) selects its text on focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    bool beginEdit();
    bool saveStep();
    bool deleteStep();
    void modeChanged(int mode);
    void loadHeader(const Recordset& header);
    void lineBoxChanged(const QString& column, const QString& text);
    void countedQtyEntered();
    void exportLines();
    StockBillDraft draftFromScreen() const;
    QString personId(int index) const;
    void setPerson(int index, const QString& id, const QString& name);
    void say(const QString& text);

    StockBillShape shape_;
    EditorForm* kit_ = nullptr;
    bool browsing_ = true;
    bool clearing_ = false;
    BoundStatement search_;
};

// --- the general-model windows ----------------------------------------------------------------
class frm_Exp_ExpendableRuku : public StockBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableRuku(QWidget* parent = nullptr);
};

class frm_Exp_ExpendableChuku : public StockBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableChuku(QWidget* parent = nullptr);
};

class frm_Exp_ExpendableBaofei : public StockBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableBaofei(QWidget* parent = nullptr);
};

class frm_Exp_ExpendablePanDian : public StockBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendablePanDian(QWidget* parent = nullptr);
};

} // namespace temvora
