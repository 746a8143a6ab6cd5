// The entry form's write: n copies of a main asset and its attached assets in one
// transaction, and its delete with the history check.
#include "assets/forms/AssetEntrySave.h"

#include "core/Globals.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "register/AssetTexts.h"
#include "register/ReferenceChecks.h"

namespace temvora {

namespace {

// What a save changes in one record and its copies, to put back after a failure.
struct RecordState {
    // The record is held by pointer so that restore writes into the very object the form is using,
    // while everything below is held by value.
    AssetRecordPtr record;
    QString assetId, barcode, serial, parentId, batchNo, useStatus;
    // Copies of the objects, not of their pointers: the save writes ids and barcodes into the live
    // objects, and a stored pointer would show the changed values.
    std::vector<cls_Bus_AssetAttachPro> copies;
    // The length of the copy list before the save, which SizeCopySet may extend.
    int copyCount = 0;
};

// Must run before anything in the records is changed, including the drawing of the batch number.
std::vector<RecordState> snapshot(const cls_Bus_AssetsStock& records)
{
    std::vector<RecordState> states;
    for (const AssetRecordPtr& r : records) {
        RecordState s {r,
                       r->dfAssetId,
                       r->dfBarcode,
                       r->dfSerial,
                       r->dfParentAssetID,
                       r->dfAddBatchNo,
                       r->dfUseStatus,
                       {},
                       r->dClsSubProperty.Count()};
        for (const AssetCopyPtr& c : r->dClsSubProperty)
            s.copies.push_back(*c);
        states.push_back(std::move(s));
    }
    return states;
}

// Drops the copies the save added, then assigns the old contents into the remaining objects. The
// objects are not replaced, so the addresses by which CopyBarcodeOrigins knows them stay valid.
void restore(const std::vector<RecordState>& states)
{
    for (const RecordState& s : states) {
        cls_Bus_AssetsStockPro& r = *s.record;
        r.dfAssetId = s.assetId;
        r.dfBarcode = s.barcode;
        r.dfSerial = s.serial;
        r.dfParentAssetID = s.parentId;
        r.dfAddBatchNo = s.batchNo;
        r.dfUseStatus = s.useStatus;
        while (r.dClsSubProperty.Count() > s.copyCount)
            r.dClsSubProperty.RemoveLast();
        // Item counts from 1 and the vector from 0, so s.copies[0] belongs to Item(1).
        for (int k = 0; k < s.copyCount; ++k)
            *r.dClsSubProperty.Item(k + 1) = s.copies[size_t(k)];
    }
}

// Needs an open MainConnection and a non-null error. An empty result comes with a non-empty
// *error, which lets callers test the text alone.
QString drawBarcode(const QString& styleId, QString* error)
{
    QString drawError;
    const QString code = GetNextBarcode(*MainConnection, styleId, AssetStyleStandard, &drawError);
    if (code.isEmpty())
        *error = drawError.isEmpty() ? Tr2("无法生成资产条码。", "No barcode could be made for the asset.") : drawError;
    return code;
}

} // namespace

// A copy with no recorded origin is never stale, so a barcode typed by hand or loaded with the
// asset is kept. If the barcode was drawn for class X and the record now has class Y, the copy is
// stale and gets a new one.
bool CopyBarcodeOrigins::stale(const cls_Bus_AssetAttachPro* copy, const QString& styleId) const
{
    const auto it = origins_.find(copy);
    return it != origins_.end() && it->second != styleId;
}

// Collects the copies that need a barcode, draws all the codes in one transaction and hands them
// out only after the commit. A record without a class counts as success with nothing drawn, since
// the barcode depends on the class.
bool DrawCopyBarcodes(cls_Bus_AssetsStockPro& record, CopyBarcodeOrigins* origins, QString* error)
{
    if (record.dfStyleId.trimmed().isEmpty())
        return true;
    if (!MainConnection || !MainConnection->isOpen()) {
        if (error)
            *error = DatabaseNotOpenText();
        return false;
    }
    std::vector<AssetCopyPtr> due;
    for (const AssetCopyPtr& copy : record.dClsSubProperty) {
        // Only a copy without an asset id can be stale: an asset already stored keeps its barcode
        // when its class changes.
        const bool stale = copy->dfAssetId.isEmpty() && origins && origins->stale(copy.get(), record.dfStyleId);
        if (copy->dfBarcode.trimmed().isEmpty() || stale)
            due.push_back(copy);
    }
    if (due.empty())
        return true;
    // One commit for the whole batch of draws instead of one per copy.
    QString failure;
    std::vector<QString> drawn;
    {
        JoinedTransaction tx(*MainConnection, Transaction::Immediate);
        if (!tx.isActive())
            failure = MainConnection->lastError();
        // The loop stops at the first failure, so when failure is still empty afterwards, drawn
        // holds exactly one code for each entry of due and the indexes below match.
        for (size_t i = 0; failure.isEmpty() && i < due.size(); ++i) {
            const QString code = drawBarcode(record.dfStyleId, &failure);
            if (!code.isEmpty())
                drawn.push_back(code);
        }
        if (failure.isEmpty() && !tx.commit())
            failure = MainConnection->lastError();
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false; // nothing drawn is kept: the copies keep what they had
    }
    // Remembering the class next to each code is what lets a later change of class be noticed by
    // stale.
    for (size_t i = 0; i < due.size(); ++i) {
        due[i]->dfBarcode = drawn[i];
        if (origins)
            origins->drawnFor(due[i].get(), record.dfStyleId);
    }
    return true;
}

// Only grows the list: with 2 copies present and 5 asked for it adds 3, and with 5 present and 2
// asked for it leaves all 5. Callers therefore loop to their own count and not to the list's. With
// draw false it cannot fail.
bool SizeCopySet(cls_Bus_AssetsStockPro& record, int copies, bool draw, CopyBarcodeOrigins* origins, QString* error)
{
    while (record.dClsSubProperty.Count() < copies)
        record.dClsSubProperty.Add(std::make_shared<cls_Bus_AssetAttachPro>());
    return !draw || DrawCopyBarcodes(record, origins, error);
}

// Works in two passes inside one transaction: the first counts and draws the ids and barcodes that
// are needed, the second hands them out and writes the rows. Records and copies are changed along
// the way and put back unless the result is Saved. error must not be null; a cancelled save leaves
// it untouched.
EntrySaveResult SaveAssetEntry(cls_Bus_AssetsStock& records, const AssetEntrySaveRequest& request, QString* error)
{
    QString failure;
    auto fail = [&](const QString& text) {
        failure = text;
        return EntrySaveResult::Failed;
    };
    if (!MainConnection || !MainConnection->isOpen()) {
        *error = DatabaseNotOpenText();
        return EntrySaveResult::Failed;
    }
    if (records.Count() == 0) {
        *error = Tr2("没有可保存的资产。", "There is no asset to save.");
        return EntrySaveResult::Failed;
    }
    Connection& conn = *MainConnection;
    // A request for 0 or fewer copies still saves one.
    const int copies = std::max(1, request.copies);
    const std::vector<RecordState> before = snapshot(records);

    // The lambda gives every early return the same way out: the transaction object is gone before
    // the records are restored below, so database and memory go back together.
    const EntrySaveResult result = [&] {
        // The write lock first: every draw below and the rows go in together.
        Transaction tx(conn, Transaction::Immediate);
        if (!tx.isActive())
            return fail(conn.lastError());

        // Runs inside the transaction, so what the callback writes on this connection stands or
        // falls with the rows, and its failure stops the save before any number is drawn.
        if (request.beforeRows) {
            QString beforeError;
            if (!request.beforeRows(&beforeError))
                return fail(beforeError.isEmpty() ? conn.lastError() : beforeError);
        }

        // The first record is the main asset; all others are attached to it. A batch number
        // already present is kept, and attached records without one take it over in the write
        // loop.
        cls_Bus_AssetsStockPro& main = *records.Item(1);
        if (request.needBatchNo && main.dfAddBatchNo.trimmed().isEmpty()) {
            QString drawError;
            main.dfAddBatchNo = GetNextSerialNo(conn, AddBatchNoKey, true, &drawError);
            if (main.dfAddBatchNo.isEmpty())
                return fail(drawError.isEmpty() ? Tr2("无法取得登记批号。", "No add-batch number could be drawn.")
                                                : drawError);
        }

        // Every number the new rows need is drawn first, a block per counter, in a
        // fixed order of counters (categories by id), so two workstations saving
        // at once never wait for each other's locks.
        std::map<QString, int> barcodesDue;
        // The conditions in this pass must stay the same as those in the write loop, which takes
        // numbers by index without a bounds check. For two new records of one class with 3 copies
        // each and blank barcodes, idsDue becomes 6, and barcodesDue becomes 6 with copy lists.
        int idsDue = 0;
        for (const AssetRecordPtr& recordPtr : records) {
            cls_Bus_AssetsStockPro& record = *recordPtr;
            if (!SizeCopySet(record, copies, false))
                return fail(DatabaseNotOpenText());
            // Without copy lists the barcode belongs to the record and is filled once, at its
            // first copy, so it is counted once however many copies there are.
            bool recordBarcodeDue = !request.fromCopyLists && record.dfBarcode.trimmed().isEmpty();
            for (int k = 1; k <= copies; ++k) {
                const cls_Bus_AssetAttachPro& copy = *record.dClsSubProperty.Item(k);
                if (copy.dfAssetId.trimmed().isEmpty())
                    ++idsDue;
                if (request.fromCopyLists) {
                    const bool stale = copy.dfAssetId.trimmed().isEmpty() && request.origins
                        && request.origins->stale(&copy, record.dfStyleId);
                    if (copy.dfBarcode.trimmed().isEmpty() || stale)
                        ++barcodesDue[record.dfStyleId];
                } else if (recordBarcodeDue) {
                    ++barcodesDue[record.dfStyleId];
                    recordBarcodeDue = false;
                }
            }
        }
        std::map<QString, QStringList> barcodes;
        // The map iterates in key order, which provides the fixed order of counters; an unordered
        // container would lose it.
        for (const auto& [styleId, count] : barcodesDue) {
            QString drawError;
            barcodes[styleId] = DrawBarcodes(conn, styleId, AssetStyleStandard, count, &drawError);
            if (barcodes[styleId].size() != count)
                return fail(drawError.isEmpty() ? Tr2("无法生成资产条码。", "No barcode could be made for the asset.")
                                                : drawError);
        }
        // Main and attached assets share one counter, so a single block covers the ids of all new
        // rows.
        QStringList ids;
        if (idsDue > 0) {
            QString drawError;
            ids = DrawSerialNos(conn, QStringLiteral("tAssetsStock"), idsDue, &drawError);
            if (ids.size() != idsDue)
                return fail(drawError.isEmpty() ? Tr2("无法取得新资产编号。", "No new asset id could be drawn.")
                                                : drawError);
        }
        std::map<QString, int> barcodesUsed;
        // The use count of a class starts at 0 when first looked up, so a block of 2 is handed out
        // as entries 0 and 1.
        const auto nextBarcode = [&](const QString& styleId) { return barcodes[styleId][barcodesUsed[styleId]++]; };
        int idsUsed = 0;
        // The clock and the last balanced month, once for the whole save.
        AssetSaveContext context;
        // Only NewRowOf uses the context, and it runs only for copies without an id, so a save of
        // stored assets alone skips the read.
        if (idsDue > 0) {
            QString contextError;
            if (!cls_Bus_AssetsStock::ReadSaveContext(&context, &contextError))
                return fail(contextError);
        }

        const int total = records.Count() * copies;
        int done = 0;
        cls_Bus_AssetsStock writer;
        RowWriter rows(conn, QStringLiteral("tAssetsStock"));
        QStringList columns;
        QVariantList values;
        // The main record has to come first: its copies receive their ids in this pass, and the
        // attached records read them as parent ids.
        for (const AssetRecordPtr& recordPtr : records) {
            cls_Bus_AssetsStockPro& record = *recordPtr;
            const bool isMain = recordPtr == records.Item(1);
            bool rowBuilt = false; // the record's row, built for its first new copy
            for (int k = 1; k <= copies; ++k) {
                // Asked before each row with the number of rows already handled: 2 records with 3
                // copies give 0 to 5 out of 6. Cancelling at any of them discards the rows before
                // it too.
                if (request.step && !request.step(done, total))
                    return EntrySaveResult::Cancelled;
                ++done;
                cls_Bus_AssetAttachPro& copy = *record.dClsSubProperty.Item(k);
                // The record serves as a working row that takes on each copy's id, barcode and
                // serial in turn. A blank id marks a new asset, and only then is the status set; a
                // stored asset keeps its own.
                record.dfAssetId = copy.dfAssetId;
                if (record.dfAssetId.trimmed().isEmpty())
                    record.dfUseStatus = QStringLiteral("1");
                if (request.fromCopyLists) {
                    const bool stale = copy.dfAssetId.trimmed().isEmpty() && request.origins
                        && request.origins->stale(&copy, record.dfStyleId);
                    if (copy.dfBarcode.trimmed().isEmpty() || stale)
                        copy.dfBarcode = nextBarcode(record.dfStyleId);
                    record.dfBarcode = copy.dfBarcode;
                    record.dfSerial = copy.dfSerial;
                } else if (record.dfBarcode.trimmed().isEmpty()) {
                    record.dfBarcode = nextBarcode(record.dfStyleId);
                }
                if (isMain) {
                    record.dfParentAssetID.clear();
                } else {
                    // Copy k of an attached asset belongs to copy k of the main asset, so the
                    // second set of attachments points to the second main asset and not to the
                    // first.
                    record.dfParentAssetID = main.dClsSubProperty.Item(k)->dfAssetId;
                    if (record.dfAddBatchNo.trimmed().isEmpty())
                        record.dfAddBatchNo = main.dfAddBatchNo;
                }
                if (record.dfAssetId.trimmed().isEmpty()) {
                    record.dfAssetId = ids[idsUsed++];
                    // columns and values live outside the loops, so later new copies adapt the row
                    // built for the first one. rowBuilt starts false for each record, because the
                    // values left from the previous record describe another asset.
                    if (rowBuilt) {
                        cls_Bus_AssetsStock::CopyRowOf(record, record.dfAssetId, columns, &values);
                    } else {
                        cls_Bus_AssetsStock::NewRowOf(record, record.dfAssetId, context, &columns, &values);
                        rowBuilt = true;
                    }
                    if (!rows.add(columns, values))
                        return fail(rows.lastError());
                } else {
                    // An asset that already has an id is saved on its own through SaveMe; only new
                    // rows go through the row writer.
                    QString saveError;
                    if (!writer.SaveMe(record, &saveError))
                        return fail(saveError);
                }
                // Writes the final numbers back to the copy, where the attached records look up
                // their parent and where the caller finds them after the save.
                copy.dfAssetId = record.dfAssetId;
                copy.dfBarcode = record.dfBarcode;
                copy.dfSerial = record.dfSerial;
            }
        }
        // Rows the writer still holds must reach the database before the commit, or they would be
        // missing from the transaction.
        if (!rows.flush())
            return fail(rows.lastError());
        if (!tx.commit())
            return fail(conn.lastError());
        return EntrySaveResult::Saved;
    }();

    // Without this, copies would keep ids that were never stored, and the next attempt would treat
    // them as existing assets and update them instead of inserting.
    if (result != EntrySaveResult::Saved) {
        restore(before);
        if (result == EntrySaveResult::Failed)
            *error = failure;
    }
    return result;
}

// Deletes the asset and everything attached to it only if none of them has history; one hit gives
// InUse and nothing is removed. Unlike ArchiveAndDeleteAsset it writes no archive rows. error must
// not be null, and it is set only for Failed.
EntryDeleteResult DeleteAssetEntry(const QString& assetId, QString* error)
{
    if (!MainConnection || !MainConnection->isOpen()) {
        *error = DatabaseNotOpenText();
        return EntryDeleteResult::Failed;
    }
    Connection& conn = *MainConnection;
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *error = conn.lastError();
        return EntryDeleteResult::Failed;
    }
    // The attached assets and components are read inside the transaction, so one
    // added meanwhile at another workstation is checked too.
    const Recordset rs =
        conn.query(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fParentAssetID = ?"), {assetId});
    if (!rs.isOpen()) {
        *error = rs.error();
        return EntryDeleteResult::Failed;
    }
    // The asset itself comes first, so its own history is checked even when nothing is attached.
    QStringList ids {assetId};
    for (int i = 0; i < rs.recordCount(); ++i)
        ids << rs.textAt(i, 0).trimmed();
    for (const QString& id : ids)
        if (IsIdReferenced(id, RefAsset))
            return EntryDeleteResult::InUse;
    // A single statement removes the whole family, and a failed commit is reported in the same way
    // as a failed delete.
    if (!conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fParentAssetID = ? OR fAssetId = ?"),
                   {assetId, assetId})
        || !tx.commit()) {
        *error = conn.lastError();
        return EntryDeleteResult::Failed;
    }
    return EntryDeleteResult::Deleted;
}

} // namespace temvora
