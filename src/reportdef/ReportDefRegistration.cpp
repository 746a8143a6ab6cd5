// Registration of the report-definition forms.
#include "reportdef/ReportDefRegistration.h"

#include "formkit/FormRegistry.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "reportdef/frm_Sys_RptSet.h"
#include "reportdef/frm_Sys_RptSetEffect.h"
#include "reportdef/frm_prt_ReportSetNew.h"

namespace temvora {

// Adds five forms to the shared FormRegistry, each under its own class name, with the kind of
// window it opens as and a factory. Registering creates no form: the new sits inside each lambda
// and runs only when the factory is called with a parent. The names are lookup keys, so they must
// match what callers ask for.
void RegisterReportDefinitions()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Sys_RptSet"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Sys_RptSet(parent); });
    forms.add(QStringLiteral("frm_Sys_RptSetView"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Sys_RptSetView(parent); });
    forms.add(QStringLiteral("frm_Sys_RptSetEffect"), FormKind::Modeless,
              [](QWidget* parent) { return new frm_Sys_RptSetEffect(parent); });
    forms.add(QStringLiteral("frm_Prt_PrintView"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Prt_PrintView(parent); });
    forms.add(QStringLiteral("frm_prt_ReportSetNew"), FormKind::Modal,
              [](QWidget* parent) { return new frm_prt_ReportSetNew(parent); });
}

} // namespace temvora
