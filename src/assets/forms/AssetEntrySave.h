// Writing and deleting what the asset entry form holds, without the window: the
// main asset with its attached assets and components, once per copy, as one
// transaction. Every id, barcode and add-batch number the write needs is drawn
// inside that transaction, so a failure or a cancel leaves the database as it was
// and the records and copy lists as they were before the attempt (a number drawn
// by a rolled-back write is never kept, because another workstation may draw it
// next).
#pragma once

#include "register/AssetCollection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace temvora {

// The T_SysNo key of the add-batch numbers ("Add" + two-digit year + counter, 20
// characters in all).
inline const QString AddBatchNoKey = QStringLiteral("AddBatchNo");

// Barcodes drawn ahead of a save (for the barcode grid) remember the category
// they were drawn for; a copy whose record has since changed category gets a new
// barcode in the save, since the old one carries the old category's head.
class CopyBarcodeOrigins {
public:
    void drawnFor(const cls_Bus_AssetAttachPro* copy, const QString& styleId) { origins_[copy] = styleId; }
    // Whether the copy's barcode no longer fits its record's category.
    bool stale(const cls_Bus_AssetAttachPro* copy, const QString& styleId) const;
    void clear() { origins_.clear(); }

private:
    std::map<const cls_Bus_AssetAttachPro*, QString> origins_;
};

// Gives every copy of the record that has not been stored yet and whose barcode
// is blank, or was drawn for another category, a barcode of the record's
// category (an empty category draws nothing), all in one transaction; origins
// remembers the draws. False with *error when a draw fails: then no copy changed.
bool DrawCopyBarcodes(cls_Bus_AssetsStockPro& record, CopyBarcodeOrigins* origins, QString* error = nullptr);

// Grows the record's copy list to copies entries (never shrinks it); with draw
// set, DrawCopyBarcodes follows. False with *error when a draw fails (the entries
// are added all the same, without barcodes).
bool SizeCopySet(cls_Bus_AssetsStockPro& record, int copies, bool draw, CopyBarcodeOrigins* origins = nullptr,
                 QString* error = nullptr);

struct AssetEntrySaveRequest {
    int copies = 1; // copies of every record (GetCopyCount)
    bool fromCopyLists = true; // barcodes and serials of the copy lists (batch, or more than one copy)
    bool needBatchNo = false; // draw an add-batch number when the main record has none
    // Runs inside the transaction before any row is written (the rows the operator
    // removed from the entry are deleted here); false with *error fails the save.
    std::function<bool(QString* error)> beforeRows;
    const CopyBarcodeOrigins* origins = nullptr;
    // Called before each row is written with the rows done and the rows in all;
    // false cancels the save (nothing is written).
    std::function<bool(int done, int total)> step;
};

enum class EntrySaveResult { Saved, Failed, Cancelled };

// Writes every record of the collection once per copy (record 1, the main asset,
// first). On success each copy entry holds its row's id and barcode, each record
// the values of its last copy, and the main record its add-batch number. On a
// failure (*error in the operator's language) or a cancel nothing is written and
// the records are as they were. Runs on MainConnection.
EntrySaveResult SaveAssetEntry(cls_Bus_AssetsStock& records, const AssetEntrySaveRequest& request, QString* error);

enum class EntryDeleteResult { Deleted, InUse, Failed };

// Deletes the asset and every attached asset and component stored under it, in
// one transaction, unless one of them has history (scrapping, transfer, lending,
// depreciation, stock check, repair): then nothing is deleted and the answer is
// InUse. *error carries a failure's description.
EntryDeleteResult DeleteAssetEntry(const QString& assetId, QString* error);

} // namespace temvora
