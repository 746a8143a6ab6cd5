// The print windows of the bills in the form registry: modal dialogs that their
// openers (bill editors, repair query, asset cards) find by name.
#include "bills/BillsRegistration.h"

#include "bills/BillPrintForms.h"
#include "formkit/FormRegistry.h"

namespace temvora {

namespace {

template <class Form>
void registerBillPrintForm(const char* name)
{
    FormRegistry::instance().add(QString::fromLatin1(name), FormKind::Modal,
                                 [](QWidget* parent) -> QWidget* { return new Form(parent); });
}

} // namespace

void RegisterAssetDocs();

void RegisterBills()
{
    RegisterAssetDocs();
    registerBillPrintForm<frm_Prt_PrintQuitBill>("frm_Prt_PrintQuitBill");
    registerBillPrintForm<frm_Prt_PrintMoveBill>("frm_Prt_PrintMoveBill");
    registerBillPrintForm<frm_Prt_PrintLendBill>("frm_Prt_PrintLendBill");
    registerBillPrintForm<frm_Prt_PrintReturnBill>("frm_Prt_PrintReturnBill");
    registerBillPrintForm<frm_Prt_PrintRepairBill>("frm_Prt_PrintRepairBill");
    registerBillPrintForm<frm_Prt_PrintMove>("frm_Prt_PrintMove");
}

} // namespace temvora
