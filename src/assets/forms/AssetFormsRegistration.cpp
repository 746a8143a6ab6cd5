#include "assets/forms/AssetFormsRegistration.h"

#include "assets/forms/AssetBrowseRegistration.h"

#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterAssetForms()
{
    RegisterAssetBrowseForms();
}

} // namespace temvora
