// The scrapping bill without a window: its save (header, rows and the assets'
// state in one transaction), the asset state change in both directions, the
// list's condition and delete, and the terminal's asset file Assets2.txt.
//
// A save never scraps an asset twice nor restores one that another bill still
// scraps: scrapping is "UPDATE ... WHERE fUseStatus<>'3'" with the rows affected
// checked, and a stored header is updated only while it is still open, so a bill
// closed or an asset scrapped meanwhile on another workstation rolls the whole
// save back with a message that names the bill or the barcode.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "transactions/common/BillWrite.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace temvora {

struct ScrapBillHeader {
    QString id;        // "" for a bill not saved yet
    QString quitId;    // disposal mode (tQuitMode.fQuitID)
    QString date;      // "yyyy-MM-dd"
    QString userId;
    QString userName;
    QString auditorId;
    QString memo;
    bool isOver = false;
};

struct ScrapBillRow {
    QString key;       // tAssetQuitDet.fID; "" for a row not saved yet
    QString assetId;
    QString barcode;   // named in messages
    QString cost;      // residual value as typed ("" counts as 0)
    bool tick = false; // scrapped by this bill
    QString memo;
    bool removed = false;
};

struct ScrapSaveOptions {
    QDateTime now;                              // the quit date of assets scrapped now; the database's clock when invalid
    std::function<bool(size_t row)> faultHook;  // tests: false makes the save fail at that row
};

struct ScrapSaveResult {
    bool ok = false;
    QString error;           // in the operator's language
    QString billId;
    std::vector<QString> keys; // the key of every row after the save ("" for removed rows)
    int scrapped = 0;
    int restored = 0;
};

// Saves the bill in one transaction (SQLite: immediate). A stored bill whose
// header is gone, or that was closed meanwhile, is refused; an asset that is
// scrapped already when its new tick would scrap it rolls everything back.
ScrapSaveResult SaveScrapBill(Connection& conn, const ScrapBillHeader& header, const std::vector<ScrapBillRow>& rows,
                              const ScrapSaveOptions& options = {});

// Scraps one asset with a disposal mode as every scrapping does (ScrapAsset,
// register/AssetScrapping.h). False when the asset is scrapped already or gone,
// *error then naming the barcode, or on a database failure.
bool ScrapAssetState(Connection& conn, const QString& assetId, const QString& quitId, const QDateTime& now,
                     const QString& barcode, QString* error);
// Puts an asset back into use unless another bill than billId still has a ticked
// row for it: fUseStatus "1", fQuitId "", fQuitDate null, fOverState 2 becomes 0.
// *restored tells whether it was put back.
bool RestoreAssetState(Connection& conn, const QString& assetId, const QString& billId, bool* restored,
                       QString* error);

// --- the list -------------------------------------------------------------------------
struct ScrapListTerms {
    QString quitId;     // "" for any mode
    QDate from, to;     // invalid: no bound
    QString userName;   // compared exactly as typed
};
// " where ..." over the list's alias x, or "" for every bill.
BoundStatement ScrapListCondition(const ScrapListTerms& terms);

using ScrapDeleteOutcome = BillDeleteOutcome;
// Deletes an open bill that has no rows, checking both inside its transaction.
ScrapDeleteOutcome DeleteScrapBill(Connection& conn, const QString& billId, QString* error);

// --- the terminal --------------------------------------------------------------------------
// The bill's assets from v_AssetQuitHT470In, by barcode, as the 172-byte records
// of Assets2.txt, each followed by CR LF.
bool ScrapAssetsBytes(Connection& conn, const QString& billId, QByteArray* bytes, int* count, QString* error);
// Writes folder/Assets2.txt (owner-only, replaced whole).
bool WriteQuitAssetsFile(Connection& conn, const QString& billId, const QString& folder, QString* error);

} // namespace temvora
