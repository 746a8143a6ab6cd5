// Guards for deleting base data, consumables and assets: whether an id is still
// named by the register or by the transaction tables, and the forced removal of
// an asset's history before the asset itself is deleted. The database keeps no
// foreign keys, so these checks are the only guard.
#pragma once

#include <QString>

namespace temvora {

// The kinds of id a reference check looks for.
enum ReferenceKind {
    RefDepartment = 1,
    RefAsset = 2,
    RefAssetCategory = 3,
    RefStoreSite = 4,
    RefKeeper = 5,
    RefPurchaseMode = 6,
    RefDisposalMode = 7,
    RefPropertyRight = 8,
    RefAssetUser = 9,
    RefUseOfAsset = 10,
    RefAssetStatus = 11,
    RefManufacturer = 12,
    RefSupplier = 13,
    RefConsumableItem = 14,
    RefConsumableCategory = 15,
    RefBatchConsumableItem = 16,
    RefStockBatch = 17,
    RefStockBatchIssued = 18, // a batch that a later issue, scrap or count names
};

// True when the id (compared as text, bound as a parameter) occurs in any of the
// columns that can name an id of that kind; false for a kind outside 1..18
// without a query. Runs on MainConnection. A read that fails answers true ("in
// use", so nothing is deleted on a guess) after showing the error.
bool IsIdReferenced(const QString& id, int kind);

// Mode 2 deletes the asset's rows from its history tables: scrapping, transfer,
// lending and return rows, depreciation records, stock-check rows and repairs.
// A lending bill header goes only once no row of the bill remains. Any other mode
// deletes nothing and gives false.
//
// One transaction: the caller's when it holds one on MainConnection (then a false
// answer leaves it to the caller to roll back), else its own. True only when
// every delete ran; a failure is shown and nothing stays deleted. The asset row,
// its attached assets and its pictures are the caller's. With error given, a
// failure is handed back there instead of shown, so a caller that reports it in
// its own words shows one box, not two.
bool DeleteAssetHistory(const QString& assetId, int mode, QString* error = nullptr);

} // namespace temvora
