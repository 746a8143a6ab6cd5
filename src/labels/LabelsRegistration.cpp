// Registration of the label design forms.
#include "labels/LabelsRegistration.h"

#include "labels/LabelOutput.h"
#include "labels/PrinterSettingsForms.h"
#include "labels/LabelPrintWindow.h"
#include "labels/FrmNormalPrinterSet.h"

#include "formkit/FormRegistry.h"
#include "labels/frmLabelSetting11.h"

namespace temvora {

void RegisterLabels()
{
    labels::InstallLabelOutput();
    labels::RegisterPrinterSettingsForms();
    labels::RegisterLabelPrintWindows();
    labels::RegisterNormalPrinterSet();
    // The form is registered under its name with a factory, so no window is built here. Each call
    // of the lambda creates a new form with the parent it is given; the string is the lookup key.
    FormRegistry::instance().add(QStringLiteral("frmLabelSetting11"), FormKind::Modal,
                                 [](QWidget* parent) { return new labels::frmLabelSetting11(parent); });
}

} // namespace temvora
