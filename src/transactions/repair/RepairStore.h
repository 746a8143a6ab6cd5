// Repair records without a window: adding, changing and deleting a tRepair
// record, the terminal's send and return saves, and the rule that the asset's
// use status follows its repairs ("2" under repair, "1" back in use).
//
// Every write is one transaction (SQLite: immediate) and the state change runs
// inside it, after the record. A scrapped asset ("3") is never taken out of
// scrapping: the state update is "... WHERE fUseStatus<>'3'"; a new record for an
// asset scrapped meanwhile is refused, while a change of an old record is saved
// and leaves the asset scrapped. Deleting a record leaves the state alone.
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace temvora {

struct RepairRecord {
    QString id;            // fID; "" for a record not added yet
    QString assetId;
    QDateTime repairDate;  // fRepairDate
    QString shop;
    QString money;         // the cost as typed; "" stores NULL
    QString remark;
    bool repaired = false; // fResult "1"
    QString userName;
    QDate date;            // fDate, the entry day
    QString auditorId;
};

struct RepairWriteResult {
    bool ok = false;
    QString error;        // in the operator's language
    QString id;           // the record's number
    bool stateSet = false;// the asset's fUseStatus was written
};

// A cost text as stored: NULL for "", a number otherwise; *valid false for a
// text that is no number.
QVariant RepairMoneyValue(const QString& text, bool* valid);

// Adds the record with the next number of "tRepair" and sets the asset "1"/"2";
// refused (nothing stored, no number spent) when the asset is scrapped or gone.
RepairWriteResult InsertRepairRecord(Connection& conn, const RepairRecord& record);
// Writes the record's fields by fID and the asset's state from its result (the
// last save wins); a record deleted meanwhile is refused. fUserId is kept.
RepairWriteResult UpdateRepairRecord(Connection& conn, const RepairRecord& record);
// Deletes one record; the asset's state stays as it is. False with *error when
// the record is gone or the delete fails.
bool DeleteRepairRecord(Connection& conn, const QString& id, QString* error);

// --- the terminal's saves ----------------------------------------------------------------
struct RepairScanSaveOptions {
    QDateTime now;                              // fRepairDate; the database's clock when invalid
    std::function<bool(int row)> faultHook;     // tests: false makes the save fail at that row (0-based)
};

struct RepairScanSaveResult {
    bool ok = false;
    QString error;
    int written = 0;        // records added (send) or assets brought back (return)
    QStringList unchanged;  // return: assets without an open repair, left as they are
};

// Send: one new open record per asset (no shop, cost NULL, fResult "0", the
// signed-in operator's name, fDate the day of now) and the asset "2". An asset
// scrapped meanwhile rolls the whole save back, named by assetId.
RepairScanSaveResult SaveRepairSends(Connection& conn, const QStringList& assetIds,
                                     const RepairScanSaveOptions& options = {});
// Return: every open record of each asset repaired and the asset "1"; an asset
// without an open record (or scrapped) is left alone and listed in unchanged.
RepairScanSaveResult SaveRepairReturns(Connection& conn, const QStringList& assetIds,
                                       const RepairScanSaveOptions& options = {});

} // namespace temvora
