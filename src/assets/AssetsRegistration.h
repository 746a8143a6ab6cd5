// Plugs the asset register into the program at start: the picture cache files
// that an earlier run left behind (it ended without closing its asset forms)
// are removed.
#pragma once

namespace temvora {

void RegisterAssets();

} // namespace temvora
