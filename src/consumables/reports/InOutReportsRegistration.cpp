// Registration of the eight in-out report windows; the main menu picks the
// general or the batch model's window by the stock model setting.
#include "consumables/reports/InOutReportsRegistration.h"

#include "consumables/reports/InOutReportForm.h"
#include "consumables/reports/frm_Prt_ExpendableView.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterInOutReports()
{
    FormRegistry& forms = FormRegistry::instance();
    for (const InOutReportShape& shape : InOutReportShapes()) {
        const InOutReportShape* s = &shape;
        forms.add(shape.formName, FormKind::MdiChild, [s](QWidget* parent) { return new InOutReportForm(*s, parent); });
    }
    // Registered for completeness; no window opens it.
    forms.add(QStringLiteral("frm_Prt_ExpendableView"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Prt_ExpendableView(parent); });
}

} // namespace temvora
