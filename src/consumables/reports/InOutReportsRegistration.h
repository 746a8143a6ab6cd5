// Registration of the eight consumables in-out report windows.
#pragma once

namespace temvora {

void RegisterInOutReports();

} // namespace temvora
