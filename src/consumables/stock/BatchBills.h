// The batch stock model's four bills: their shapes (the general bills' shapes on
// the "Order" tables, lines naming a batch in fESID, prices of three places) and
// their postings. A goods-in posting creates one batch per line; issue, scrap and
// count postings change only the batches their lines name. Each posting is one
// transaction: the header row is locked first, then the batches in batch-id
// order, so two workstations drawing on one batch, or posting one bill twice,
// run one after the other; the header flips from "0" to "1" with a guarded
// update, and any failure leaves every batch and the bill as they were.
#pragma once

#include "consumables/stock/StockBillKinds.h"
#include "consumables/stock/StockPosting.h"
#include "core/Connection.h"

#include <QString>

namespace temvora {

// The shape of a batch-model bill kind.
StockBillShape BatchBillShape(StockBillKind kind);
// Adds the four batch shapes, so StockBillShapeOf(kind, StockModel::Batch) finds them.
void AddBatchBillShapes();

// Posts a stored batch-model bill. Goods-in stamps its batches with the bill
// date and the database server's time of day ("yyyy-MM-dd HH:mm:ss").
PostResult PostBatchBill(Connection& conn, const StockBillShape& shape, const QString& billId,
                         const QString& userId);

// Takes a posted batch goods-in bill back: its batches deleted, its lines naming
// none, the bill "0" again; refused while any issue, scrap or count line names
// one of its batches.
PostResult UnpostBatchReceipt(Connection& conn, const QString& billId);

// The stamp of a batch: the bill date (any form ParseDateText reads) and a time
// of day, normalised to "yyyy-MM-dd HH:mm:ss"; "" when either is unreadable.
QString BatchStamp(const QString& billDate, const QString& timeOfDay);

} // namespace temvora
