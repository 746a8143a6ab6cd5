// Registration of the four general-model stock bill windows; the main menu opens
// them while the stock model is not the batch model.
#include "consumables/StockBillsRegistration.h"

#include "consumables/StockBillForm.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterStockBills()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Exp_ExpendableRuku"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableRuku(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableChuku"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableChuku(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableBaofei"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableBaofei(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendablePanDian"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendablePanDian(parent); });
}

} // namespace temvora
