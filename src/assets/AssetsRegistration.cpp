/*
 * Removes stale picture cache files, then adds the warranty forms and one modal form, stored by
 * name with a factory, to the shared form registry.
 */
#include "assets/AssetsRegistration.h"

#include "assets/frm_Bus_Warranty.h"
#include "assets/frm_bus_AssetNewMode.h"
#include "formkit/FormRegistry.h"
#include "register/PictureCache.h"

namespace temvora {

void RegisterAssets()
{
    RemoveStalePictureCache();
    RegisterWarrantyForms();
    FormRegistry::instance().add(QStringLiteral("frm_bus_AssetNewMode"), FormKind::Modal,
                                 [](QWidget* parent) { return new frm_bus_AssetNewMode(parent); });
}

} // namespace temvora
