#include "assets/AssetsRegistration.h"

#include "assets/PictureCache.h"
#include "assets/frm_Bus_Warranty.h"

namespace temvora {

void RegisterAssets()
{
    RemoveStalePictureCache();
    RegisterWarrantyForms();
}

} // namespace temvora
