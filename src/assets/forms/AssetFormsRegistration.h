// Registers the asset register's working forms in the form registry, so the main
// window's menu and toolbar items that open them become usable.
#pragma once

namespace temvora {

void RegisterAssetForms();

} // namespace temvora
