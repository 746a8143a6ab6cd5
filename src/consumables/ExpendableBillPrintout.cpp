// The batch-model bill printout on the print frame.
#include "consumables/ExpendableBillPrintout.h"

#include "bills/BillPrintForms.h"
#include "consumables/ExpendableBillSheet.h"
#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"

namespace temvora {

frm_Prt_ExpendableBill::frm_Prt_ExpendableBill(QWidget* parent)
    : PrintFormFrame(QStringLiteral("frm_Prt_ExpendableBill"), parent)
{
}

// The model parameter is unnamed because buildKind takes the sheet from fpSpread1. The outcome
// travels through layout_: LoadBillSheet fills it and BillPrintResult turns it into what the frame
// expects.
PrintBuild frm_Prt_ExpendableBill::buildSheet(SpreadModel&)
{
    // Clears any error or record count left by an earlier build.
    layout_ = BillLayout{};
    LoadBillSheet();
    return BillPrintResult(layout_);
}

void frm_Prt_ExpendableBill::LoadBillSheet()
{
    // Both inputs must be set by the opener. With the defaults, false and 0, the bill is refused.
    if (inIsOrder && inBillStyle == 1)
        BuildExpendableBillSheet();
    else if (inIsOrder && inBillStyle == 2)
        BuildExpendableChukuSheet();
    else
        // No sheet is laid out for the general stock model or another kind; the
        // operator learns why the preview is empty.
        layout_.error = Tr2("只能打印批次管理模式的入库单和出库单",
                            "only goods-in and issue bills of the batch stock model can be printed");
}

void frm_Prt_ExpendableBill::BuildExpendableBillSheet()
{
    buildKind(ExpendableBillKind::GoodsIn);
}

void frm_Prt_ExpendableBill::BuildExpendableChukuSheet()
{
    buildKind(ExpendableBillKind::Issue);
}

void frm_Prt_ExpendableBill::buildKind(ExpendableBillKind kind)
{
    // The connection is dereferenced below, so a missing one ends here with a message in layout_.
    if (!MainConnection) {
        layout_.error = Tr2("数据库未连接", "no database connection");
        return;
    }
    // Replaces layout_ as a whole, including error, found and emptyValues.
    layout_ = LayOutExpendableBill(fpSpread1->sheet(), *MainConnection, kind, inBillId, inPPRptTitle,
                                   organisationName());
}

void RegisterExpendableBillPrintout()
{
    FormRegistry::instance().add(QStringLiteral("frm_Prt_ExpendableBill"), FormKind::Modal,
                                 [](QWidget* parent) -> QWidget* { return new frm_Prt_ExpendableBill(parent); });
}

} // namespace temvora
