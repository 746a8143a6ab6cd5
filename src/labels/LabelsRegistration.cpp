// Registration of the label design forms.
#include "labels/LabelsRegistration.h"

#include "formkit/FormRegistry.h"
#include "labels/frmLabelSetting11.h"

namespace temvora {

void RegisterLabels()
{
    FormRegistry::instance().add(QStringLiteral("frmLabelSetting11"), FormKind::Modal,
                                 [](QWidget* parent) { return new labels::frmLabelSetting11(parent); });
}

} // namespace temvora
