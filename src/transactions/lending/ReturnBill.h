// The return bill without a window: its save (a new bill takes its assets back
// and closes the lendings it ends), its change and deletion, and the list's
// statement.
//
// A return takes only lent assets: each row closes the asset's open lending
// rows ("UPDATE ... WHERE fReturnFlag = 0", rows affected checked, so two
// workstations never return one lending twice) and sets the asset "1". Every
// lending bill a save touches is closed once all its rows are returned. A
// return row that a change or delete takes away reopens the lending row it
// closed (the latest returned lending row of the asset lent on or before the
// return date), that row's bill, and sets the asset "2"; when the asset was
// lent again since or scrapped, the operation is refused, named by barcode.
// Every operation is one transaction.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

struct ReturnBillHeader {
    QString returnId;   // "" for a new bill
    QString person;     // returner, written into every row
    QDate returnDate;
    QString auditorId;
    QString userName;   // stored in fUserId, as the bill always has
};

struct ReturnBillRow {
    QString assetId;
    QString barcode;    // named in messages
    QString returnDate; // the row's own date text (the header's at adding, or a scan's)
};

struct ReturnSaveOptions {
    QDate today;                                // the entry date; the clock's day when invalid
    std::function<bool(size_t row)> faultHook;  // tests: false makes the save fail at that row
};

struct ReturnSaveResult {
    bool ok = false;
    QString error;
    QString returnId;
    QStringList closedBills;  // lending bills closed by this save
};

// A new bill, or a stored one rewritten: rows kept take the returner, rows taken
// away reopen their lending, rows added take their assets back; the lendings
// of the added assets are closed as for a new bill.
ReturnSaveResult SaveReturnBill(Connection& conn, const ReturnBillHeader& header, const std::vector<ReturnBillRow>& rows,
                                const ReturnSaveOptions& options = {});

// Inside the caller's transaction: marks every open lending row of each asset
// returned and sets the asset "1" (an asset without an open lending row is
// refused, named by its barcode), then closes every lending bill touched whose
// rows are all returned, however many there are.
bool CloseReturnedLendings(Connection& conn, const QStringList& assetIds, const QStringList& barcodes,
                           QStringList* closedBills, QString* error);

enum class ReturnDeleteOutcome { Deleted, Gone, Refused, Failed };
// Deletes the bill with its rows, reopening each row's lending (see above).
ReturnDeleteOutcome DeleteReturnBill(Connection& conn, const QString& returnId, QString* error);

// --- the list -----------------------------------------------------------------------------------
struct ReturnListTerms {
    QString assetId, barcode, person;  // trimmed; "" for no term
    QDate from, to;                    // always applied; an invalid date drops its bound
};
// The ten columns of each bill's representative row (its greatest fFid), by
// return date, then by bill number.
BoundStatement ReturnListStatement(const ReturnListTerms& terms);

} // namespace temvora
