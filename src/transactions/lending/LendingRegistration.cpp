// The forms of the lending and return bills, by name: the two lists (menu items
// mnuAssetLend and mnuAssetReturn, toolbar key b_assetlend) and their editors.
#include "transactions/lending/LendingRegistration.h"

#include "formkit/FormRegistry.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"

namespace temvora {

void RegisterLending()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bas_Lendreport"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_Lendreport(parent); });
    forms.add(QStringLiteral("frm_Bas_Lendreportlist"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_Lendreportlist(parent); });
    forms.add(QStringLiteral("frm_Bas_ReturnReport"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_ReturnReport(parent); });
    forms.add(QStringLiteral("frm_Bas_ReturnReportList"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_ReturnReportList(parent); });
}

} // namespace temvora
