#include "assets/forms/AssetFormsRegistration.h"

#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterAssetForms()
{
}

} // namespace temvora
