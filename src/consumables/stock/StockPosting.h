// Posting (登帐) a general-model stock bill: the stored bill, never the screen, in
// one transaction. The header row is locked first, then the bill's items in item
// number order, so two workstations posting bills of one item, or one bill
// twice, run one after the other. Goods-in tests the state, then re-prices each
// line by moving average on the row as the previous line left it; issue, scrap
// and count first test the stock (the lines summed per item, so two lines of one
// item cannot overdraw it), then the state. The header flips from "0" to "1" with
// a guarded update that must change one row; each item's row is then written
// once, many items a statement (its new price and stock, or its lines summed
// relative to the stock as it stands); any failure rolls everything back and the
// bill stays "0".
#pragma once

#include "consumables/stock/StockBillKinds.h"
#include "core/Connection.h"

#include <QString>

namespace temvora {

enum class PostOutcome {
    Posted,
    NoBill,        // no bill number given
    NotFound,      // the header row is gone (nothing is said)
    AlreadyPosted,
    Shortage,      // a line asks for more than its item holds
    UnknownItem,   // a line's item number names no item
    Failed,        // a database error
};

struct PostResult {
    PostOutcome outcome = PostOutcome::Failed;
    QString message;   // what the operator is told ("" for NotFound)
    QString itemNo;    // the item a Shortage or UnknownItem concerns
};

PostResult PostStockBill(Connection& conn, const StockBillShape& shape, const QString& billId, const QString& userId);

} // namespace temvora
