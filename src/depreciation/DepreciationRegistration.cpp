// Registers the depreciation forms.
#include "depreciation/DepreciationRegistration.h"

#include "depreciation/frm_Bus_Balance.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterDepreciation()
{
    FormRegistry::instance().add(QStringLiteral("frm_Bus_Balance"), FormKind::MdiChild,
                                 [](QWidget* parent) { return new frm_Bus_Balance(parent); });
}

} // namespace temvora
