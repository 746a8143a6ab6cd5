// Plugs the terminal area into the form registry: the settings dialog
// ("frmTerminalSet") and the list exports ("frm_Comm_User", "frm_Comm_LoadOutSite",
// "frm_Comm_LoadOutDepart"; the last two start on the configured terminal model),
// and the stock-check plan editor and execution form ("frm_Bus_StockCheck",
// "frm_Bus_StockCheckExec").
#pragma once

namespace temvora {

void RegisterTerminal();

} // namespace temvora
