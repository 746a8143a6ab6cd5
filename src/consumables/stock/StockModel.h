// The two stock models of the consumables: the general model keeps one stock
// quantity and one moving-average price on each item, the batch model keeps the
// stock per goods-in batch.
#pragma once

namespace temvora {

enum class StockModel { General, Batch };

} // namespace temvora
