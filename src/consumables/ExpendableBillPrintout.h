// The printout of one batch-model consumables bill, "frm_Prt_ExpendableBill": the
// goods-in and issue bill windows open it from "print" with the bill's title, id
// and kind set as properties, and exec() it. It runs on the print frame
// (PrintFormFrame.h), which builds the sheet once, 200 ms after the window is up:
//
//   property        goods-in window            issue window
//   inPPRptTitle    "入库单"                    "出库单"
//   inBillId        its bill id                its bill id
//   inBillStyle     1                          2
//   inIsOrder       true                       true
//
// The sheet and its texts are Chinese in both languages; the frame's messages
// follow the interface language.
#pragma once

#include "bills/PrintFormFrame.h"
#include "consumables/ExpendableBillSheet.h"

namespace temvora {

class frm_Prt_ExpendableBill : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(QString inBillId MEMBER inBillId)
    Q_PROPERTY(int inBillStyle MEMBER inBillStyle)
    Q_PROPERTY(bool inIsOrder MEMBER inIsOrder)
public:
    explicit frm_Prt_ExpendableBill(QWidget* parent = nullptr);

    // --- inputs ------------------------------------------------------------------------
    QString inBillId;
    int inBillStyle = 0;     // 1 goods-in, 2 issue
    bool inIsOrder = false;  // the batch stock model

    // --- procedures (the frame runs them once, through its build) ------------------------
    // Chooses the sheet by inBillStyle; only the batch model's goods-in and issue
    // bills have one, anything else is refused with a message and nothing to print.
    void LoadBillSheet();
    void BuildExpendableBillSheet();   // goods-in
    void BuildExpendableChukuSheet();  // issue

    const BillLayout& layout() const { return layout_; }

protected:
    PrintBuild buildSheet(SpreadModel& sheet) override;

private:
    void buildKind(ExpendableBillKind kind);
    BillLayout layout_;
};

// Registers the printout under its name (a modal window).
void RegisterExpendableBillPrintout();

} // namespace temvora
