// The lending bill without a window: its save, the return of one row or of the
// whole bill, its deletion, and the list's statement.
//
// "Lent" means an unreturned tLendReport row (fReturnFlag 0); the asset's
// fStatusFlag "2" is kept in step with it. A save claims every new asset with
// "UPDATE tAssetsStock SET fStatusFlag='2' WHERE ... <>'2' AND fUseStatus<>'3'"
// and checks the rows affected, so two workstations never lend one asset at
// once, and an asset scrapped after the bill was filled is never lent: the save
// rolls back naming the barcode. Returns and deletions test no use status: an
// asset scrapped while out still comes back. An asset goes back to "1" only
// when no open lending row is left for it, so a return, change or delete on one
// bill never frees an asset that another bill has lent since. Every operation
// is one transaction; a failure leaves the database as it was.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

// The refusal of a save that would put a scrapped asset to a new use, naming it.
QString ScrappedAssetText(const QString& barcode);

// A date as the bill's cells hold it: "yyyy-MM-dd" (a time after it is ignored)
// or "yyyy/M/d". Invalid for anything else, also for "".
QDate LendDateFromText(const QString& text);

struct LendBillHeader {
    QString lendId;          // "" for a new bill
    QString person;          // borrower
    QString departmentName;  // written into every row
    QDate lendDate;
    QDate planDate;          // invalid: no planned return date (NULL)
    QString auditorId;
    QString userName;
};

struct LendBillRow {
    QString key;             // tLendReport.fID of a stored row, "" for a new one
    QString assetId;
    QString barcode;         // named in messages
    QString lendDate;        // the row's texts (a scan's date, or the header's)
    QString planDate;        // "" for none
};

struct LendSaveOptions {
    QDate today;                                // the entry date; the clock's day when invalid
    std::function<bool(size_t row)> faultHook;  // tests: false makes the save fail at that row
};

struct LendSaveResult {
    bool ok = false;
    QString error;           // in the operator's language
    QString lendId;
};

// Saves a new bill (numbers drawn, every asset claimed) or a stored one: rows
// still open on the bill are rewritten with the header's borrower and
// department, returned rows stay as they are, rows no longer on the bill are
// deleted (an open one frees its asset), new rows claim their assets. A row
// whose lend date is no date, or whose planned date is neither empty nor a
// date, is refused, named by its barcode.
LendSaveResult SaveLendBill(Connection& conn, const LendBillHeader& header, const std::vector<LendBillRow>& rows,
                            const LendSaveOptions& options = {});

// Sets the asset "1" unless it still has an open lending row.
bool ReleaseLentAsset(Connection& conn, const QString& assetId, QString* error);

// Returns one open row (by its fID); *returned tells whether it was still open.
// The bill's header is not touched.
bool ReturnLendRow(Connection& conn, const QString& rowKey, bool* returned, QString* error);
// Returns every open row of the bill and closes it.
bool ReturnLendBill(Connection& conn, const QString& lendId, QString* error);

enum class LendDeleteOutcome { Deleted, Gone, Failed };
// Deletes the header and every row; the assets of the open rows go back to "1"
// unless another bill lends them.
LendDeleteOutcome DeleteLendBill(Connection& conn, const QString& lendId, QString* error);

// --- the list ---------------------------------------------------------------------------------
enum class LendState { Any = 0, Returned = 1, Out = 2, Overdue = 3 };
struct LendListTerms {
    QString assetId, barcode, departmentName, person;  // trimmed; "" for no term
    bool useDates = true;
    QDate from, to;                                    // invalid: no bound
    LendState state = LendState::Any;
    QDate today;                                       // the server's day, for "overdue"
};
// The fourteen columns of each bill's representative row (its greatest fFid),
// every condition tested on that row, every value bound; by lending date, then
// by bill number.
BoundStatement LendListStatement(const LendListTerms& terms);

} // namespace temvora
