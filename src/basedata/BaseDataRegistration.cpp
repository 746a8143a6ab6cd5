// Registration of the base-data forms.
#include "basedata/BaseDataRegistration.h"

#include "basedata/CodeTreeEditor.h"
#include "basedata/frm_Bas_tStyle.h"
#include "formkit/FormRegistry.h"

namespace temvora {

// Each entry pairs a form's name with a function that makes the form, so no editor is constructed
// here, only when the registry is asked for one. The name is the key it is looked up by; a form
// renamed here is no longer found under its old name.
void RegisterBaseData()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bas_Department"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_Department(parent); });
    forms.add(QStringLiteral("frm_Bas_PropertyRight"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_PropertyRight(parent); });
    forms.add(QStringLiteral("frm_Bas_StoreSite"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_StoreSite(parent); });
    forms.add(QStringLiteral("frm_Bas_tStyle"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_tStyle(parent); });
}

} // namespace temvora
