// The forms of the depreciation area, registered with the form registry at start-up.
#pragma once

namespace temvora {

// "frm_Bus_Balance", the monthly run, opened by the menu item "mnuOldReg".
void RegisterDepreciation();

} // namespace temvora
