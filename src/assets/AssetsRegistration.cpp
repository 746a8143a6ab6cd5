#include "assets/AssetsRegistration.h"

#include "assets/PictureCache.h"

namespace temvora {

void RegisterAssets()
{
    RemoveStalePictureCache();
}

} // namespace temvora
