// Registers the repair forms by name, so the main window's repair menu items and
// the toolbar key open them.
#pragma once

namespace temvora {

void RegisterRepairForms();

} // namespace temvora
