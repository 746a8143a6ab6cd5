// Registration of the consumables catalogue's forms: the category editor, the
// item lists of both stock models (the main menu chooses by the setting) and the
// settings dialogs.
#include "consumables/ConsumablesRegistration.h"

#include "consumables/ConsumablesSettingsForms.h"
#include "consumables/ItemListForm.h"
#include "consumables/frm_Exp_Style.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterConsumables()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Exp_Style"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_Style(parent); });
    forms.add(QStringLiteral("frm_Exp_Expendable"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_Expendable(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableOrder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableOrder(parent); });
    forms.add(QStringLiteral("frmExpendableSet"), FormKind::Modal,
              [](QWidget* parent) { return new frmExpendableSet(parent); });
    forms.add(QStringLiteral("frmExpendableModel"), FormKind::Modal,
              [](QWidget* parent) { return new frmExpendableModel(parent); });
}

} // namespace temvora
