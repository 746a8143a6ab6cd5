// Registration of the stock movement report windows and stock queries of both stock models.
#pragma once

namespace temvora {
void RegisterStockReports();
}
