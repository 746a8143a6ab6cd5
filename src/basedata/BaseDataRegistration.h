// Plugs the base data into the program: the editors of the four code trees in
// the form registry, so the main window's menu items open them.
#pragma once

namespace temvora {

void RegisterBaseData();

} // namespace temvora
