// Registration of the search forms.
#include "search/SearchRegistration.h"

#include "formkit/FormRegistry.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "search/frm_Comm_PowerSearch.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "search/uclQorCommSearch.h"

namespace temvora {

// Fills the one FormRegistry instance with six factories keyed by form name, two as MDI children
// and four as modal dialogs. No form is built here: each entry stores a lambda that creates its
// form with new, under the parent passed in, when the lambda is called.
void RegisterSearch()
{
    FormRegistry& forms = FormRegistry::instance();
    // The report centre embeds the older builder in its older form and the newer
    // builder in its newer form.
    forms.add(QStringLiteral("frm_Bus_ReportCenter"), FormKind::MdiChild, [](QWidget* parent) {
        // One class serves both report centre entries, so the name is given twice, as registry key
        // and as constructor argument, and the inner lambda decides which builder the form
        // creates.
        return new frm_Bus_ReportCenter(QStringLiteral("frm_Bus_ReportCenter"),
                                        [](QWidget* p) -> ReportConditionBuilder* { return new uclQorCommSearch(p); },
                                        parent);
    });
    forms.add(QStringLiteral("frm_Bus_ReportCenterNew"), FormKind::MdiChild, [](QWidget* parent) {
        return new frm_Bus_ReportCenter(QStringLiteral("frm_Bus_ReportCenterNew"),
                                        [](QWidget* p) -> ReportConditionBuilder* { return new uclQorCommSearchNew(p); },
                                        parent);
    });
    // This entry and the next differ only in the key and the bool.
    forms.add(QStringLiteral("frm_Comm_AdvanceSearch"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Comm_AdvanceSearch(false, parent); });
    forms.add(QStringLiteral("frm_Comm_AdvanceSearchNew"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Comm_AdvanceSearch(true, parent); });
    forms.add(QStringLiteral("frm_Comm_PowerSearchNew"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Comm_PowerSearchNew(parent); });
    forms.add(QStringLiteral("frm_Comm_PowerSearch"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Comm_PowerSearch(parent); });
}

} // namespace temvora
