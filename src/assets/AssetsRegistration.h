// Plugs the asset register into the program at start: the picture cache files
// that an earlier run left behind (it ended without closing its asset forms)
// are removed; the forms that the main window opens are registered.
#pragma once

namespace temvora {

void RegisterAssets();

} // namespace temvora
