// The batch stock model's windows: the batch picker (stock batches that still
// hold stock, oldest goods-in first, under a category tree with the items) and
// the four bill windows on the one stock bill form. Goods-in and issue lay out
// their line grids themselves; scrap and count take theirs from definitions.
// Issue, scrap and count lines name a batch (a batch picked twice gives two
// lines); the postings are the batch postings of BatchBills.h.
#pragma once

#include "consumables/ItemPicker.h"
#include "consumables/StockBillForm.h"

class QAction;

namespace temvora {

// The batch picker: returns the fESID of the ticked batches in grid order.
class frm_Exp_ExpendableSelectChukuOrder : public ItemPickerBase {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableSelectChukuOrder(QWidget* parent = nullptr);
    // Accepted and never read: only batches with stock are listed.
    bool SelectNoZero = false;

    // The listing of a tree node: root, category (its whole subtree) or item
    // (by its item number, never its name), batches with stock, oldest first.
    static BoundStatement BatchListCondition(StyleNodeKind kind, const QString& id);

protected:
    BoundStatement conditionOf(StyleNodeKind kind, const QString& id) override;
};

// One batch-model bill window.
class BatchBillForm : public StockBillForm {
    Q_OBJECT
public:
    BatchBillForm(StockBillKind kind, QWidget* parent);

    // Goods-in: takes a posted bill back (behind the hidden, disabled "uncheckin").
    void UnpostBatchReceipt();
    // The line grid of goods-in and issue, laid out in code (no rows).
    void LayoutBatchBillLineGrid();
    // The goods-in save check: every visible line has a price and a quantity.
    bool CheckReceiptLinePrices();
    bool CheckExpendableBillAction(int action) override;
    // Goods-in and issue: price x quantity formatted "0.00" (3 x 2.5 gives 7.50).
    void RecalcExpendableLineMoney() override;

    // The name of the formal bill printout; "print" stays disabled until a form
    // of this name is registered.
    static QString PrintoutFormName() { return QStringLiteral("frm_Prt_ExpendableBill"); }

protected:
    std::optional<QStringList> pickIds() override;
    BoundStatement pickedRows(const QStringList& ids) override;
    void FillExpendableBillLine(const Recordset& row, int rowIndex, int gridRow) override;
    QString duplicateColumn() const override;
    PostResult postBill(const QString& billId) override;
    void printBill() override;
    void layOutLines(const BoundStatement& condition) override;

private:
    bool linesInCode() const;
    void fitPrintButton();
    QAction* unpostButton_ = nullptr;
};

class frm_Exp_ExpendableRukuOrder : public BatchBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableRukuOrder(QWidget* parent = nullptr) : BatchBillForm(StockBillKind::GoodsIn, parent) {}
};

class frm_Exp_ExpendableChukuOrder : public BatchBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableChukuOrder(QWidget* parent = nullptr) : BatchBillForm(StockBillKind::Issue, parent) {}
};

class frm_Exp_ExpendableBaofeiOrder : public BatchBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableBaofeiOrder(QWidget* parent = nullptr) : BatchBillForm(StockBillKind::Scrap, parent) {}
};

class frm_Exp_ExpendablePanDianOrder : public BatchBillForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendablePanDianOrder(QWidget* parent = nullptr) : BatchBillForm(StockBillKind::Count, parent) {}
};

// Registers the batch picker, the four windows (the main menu opens them while
// the stock model is the batch model) and the goods-in and issue printout.
void RegisterBatchStockBills();

} // namespace temvora
