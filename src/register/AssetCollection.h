// The asset collection: the one place where asset rows become asset records and
// records are stored back into tAssetsStock. After a full load item 1 is the
// asset asked for and the items behind it its attached assets and components.
// Statements run on MainConnection with every value bound; dates are bound as
// dates.
#pragma once

#include "register/AssetRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace temvora {

class Recordset;

// What a save of many new rows reads once, however many rows it writes: the
// database's date and the last balanced month.
struct AssetSaveContext {
    QDate today;
    QString lastBalanceMonth;
};

class cls_Bus_AssetsStock {
public:
    void Add(const AssetRecordPtr& record) { items_.push_back(record); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    // The record at place index (1..Count); nullptr outside.
    AssetRecordPtr Item(int index) const;
    // Removes the record at place index from the collection (not the database);
    // false outside 1..Count.
    bool Remove(int index);
    void RemoveLast();
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The full load: appends the asset and its attached assets and components,
    // every name looked up and the pictures in cache files of their own. False
    // without a message for a blank or unknown id; false after showing the error
    // when the read fails (records appended before it stay).
    bool PowerLoadMe(const QString& assetId);
    // The asset's own row as a new record (no names looked up), not added;
    // nullptr for a blank or unknown id or a failed read.
    AssetRecordPtr LoadMe(const QString& assetId);

    // Stores the record as one row: a new row with a drawn id when dfAssetId is
    // blank (the id is put into the record), else the row with that id. Writes
    // fMonths = round(years x 12) and the first, next and last depreciation
    // months, and marks the end of depreciation when the next month lies past the
    // last. Runs in the caller's transaction when it holds one, else in its own.
    // False when nothing was stored (the row is as it was); the error goes to
    // *error when given, else it is shown.
    bool SaveMe(cls_Bus_AssetsStockPro& record, QString* error = nullptr);
    bool SaveMe(const AssetRecordPtr& record, QString* error = nullptr) { return SaveMe(*record, error); }

    // The parts of SaveMe for a write of many new rows (RowWriter): the context,
    // read once on MainConnection (false after showing the error, or with it in
    // *error), and the columns and values of a new record's row with a drawn id,
    // the same SaveMe would insert.
    static bool ReadSaveContext(AssetSaveContext* context, QString* error = nullptr);
    static void NewRowOf(cls_Bus_AssetsStockPro& record, const QString& assetId, const AssetSaveContext& context,
                         QStringList* columns, QVariantList* values);
    // Turns the row NewRowOf made for one copy of the record into the row of
    // another copy: only the columns a copy has of its own are written again (id,
    // barcode, serial, parent, add batch, use status), so n copies cost one full
    // row and n small changes.
    static void CopyRowOf(const cls_Bus_AssetsStockPro& record, const QString& assetId, const QStringList& columns,
                          QVariantList* values);

    // Deletes the asset's own row (attached rows and history are the caller's).
    // An id without a row is no error. False after a failure (shown, or handed
    // to *error).
    bool DeleteIt(const QString& assetId, QString* error = nullptr);

    // Fills a record from the current row of a result (the columns of
    // tAssetsStock, and with withNames the looked-up names too).
    static bool FillRecordFromRecordset(const Recordset& rs, cls_Bus_AssetsStockPro& record, bool withNames,
                                        QString* error);

    // The joined query of the full load, without its condition.
    static QString JoinedSelect();

private:
    std::vector<AssetRecordPtr> items_;
};

} // namespace temvora
