// Registration of the stock movement report windows of both stock models.
#pragma once

namespace temvora {
void RegisterStockReports();
}
