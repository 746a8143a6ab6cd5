// The transfer bill without a window: its save (the assets moved, the header
// and one row per asset in one transaction, stopping at the first error), the
// list's statement and delete, the asset columns a bill row shows, and taking the
// barcodes scanned on the terminal.
//
// The "before" values of a row are read from the asset inside the save, so an
// asset moved meanwhile on another workstation is recorded with where it really
// was; a scrapped or vanished asset stops the save and is named.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "transactions/common/BillWrite.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

struct TransferBillHeader {
    QString departId;     // receiving department
    QString siteId;
    QString keeperId;     // "" allowed
    QString activeUserId; // "" allowed
    QString auditorId;
    QString moveDate;     // "yyyy-MM-dd"
    QString today;        // "yyyy-MM-dd"
    QString userId;
    QString userName;
};

struct TransferSaveOptions {
    std::function<bool(size_t row)> faultHook; // tests: false makes the save fail at that row
};

struct TransferSaveResult {
    bool ok = false;
    QString error;   // in the operator's language, never the statement
    QString billId;
};

// assetIds and barcodes run in step (barcodes for the messages).
TransferSaveResult SaveTransferBill(Connection& conn, const TransferBillHeader& header, const QStringList& assetIds,
                                    const QStringList& barcodes, const TransferSaveOptions& options = {});

// The columns of v_AssetsStock a bill row shows, in the grid's order.
QString TransferAssetColumns();

// --- the list ---------------------------------------------------------------------------
struct TransferListTerms {
    QString departName;  // trimmed; "" for any
    bool useDates = false;
    QDate from, to;      // both days included
};
// The list's statement: bill, department id and name, dates, maker, auditor; by
// transfer date, then by bill number.
BoundStatement TransferListStatement(const TransferListTerms& terms);

using TransferDeleteOutcome = BillDeleteOutcome;
// Deletes a bill header that no row names, checked inside its transaction.
TransferDeleteOutcome DeleteTransferBill(Connection& conn, const QString& billId, QString* error);

// --- terminal scans ---------------------------------------------------------------------
// What a scan file gave: every barcode read, the assets taken, and the barcodes
// refused (no such asset, scrapped, or outside the operator's data scope).
struct TransferScanOutcome {
    qint64 scanned = 0;
    qint64 taken = 0;
    QStringList refused;
};

} // namespace temvora
