// Registration of the consumables stock bill windows of the general model.
#pragma once

namespace temvora {

void RegisterStockBills();

} // namespace temvora
