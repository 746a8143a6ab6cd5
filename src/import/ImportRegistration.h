// Registers the import windows with the form registry.
#pragma once

namespace temvora {

void RegisterImports();

} // namespace temvora
