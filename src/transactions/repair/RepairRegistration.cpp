// The repair forms, by name.
#include "transactions/repair/RepairRegistration.h"

#include "formkit/FormRegistry.h"
#include "transactions/repair/RepairScanForms.h"
#include "transactions/repair/frm_Bas_Repair.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"

namespace temvora {

// Adds the six repair forms to the shared registry as MDI children, each under its class name, and
// has to run before one of them is looked up by name.
void RegisterRepairForms()
{
    FormRegistry& forms = FormRegistry::instance();
    // The registry is given a factory and not a finished form, so the parent is chosen by whoever
    // calls it. The name is plain text that the compiler does not check against the class.
    forms.add(QStringLiteral("frm_Bas_Repair"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Bas_Repair(parent); });
    forms.add(QStringLiteral("frm_Bas_RepairTotal"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RepairTotal(parent); });
    forms.add(QStringLiteral("frm_Bas_RepairEdit"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RepairEdit(parent); });
    forms.add(QStringLiteral("frm_Bas_RepairQuery"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RepairQuery(parent); });
    // This form and the next are thin variants of RepairScanForm, one for assets sent to repair
    // and one for assets coming back.
    forms.add(QStringLiteral("frm_Bas_RepairLoad"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RepairLoad(parent); });
    forms.add(QStringLiteral("frm_Bas_RepairOkLoad"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RepairOkLoad(parent); });
}

} // namespace temvora
