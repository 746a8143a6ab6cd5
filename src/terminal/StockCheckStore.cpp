// The stock check's saves, clearing and disposal (see the header).
#include "terminal/StockCheckStore.h"

#include "core/Database.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "register/AssetScrapping.h"

#include <QMetaType>

#include <algorithm>

namespace temvora {

namespace {

// The variant is valid in type and null in value, so it binds as SQL NULL and still counts as
// text.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
// Used for status, proposal and result, where an empty string in the grid is stored as NULL.
// Queries that test the result therefore wrap it in COALESCE before comparing it with ''.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? nullText() : QVariant(s); }

// Returns false in every case, so a loader can end with "select(...) || failWith(...)" and pass
// the failure on in one expression. The text comes from the connection, so call this directly
// after the statement that failed. A null error pointer is allowed.
bool failWith(Connection& conn, QString* error)
{
    if (error)
        *error = conn.lastError();
    return false;
}

// Turns a connection error into the status of a save, so that a caller can write "return
// undo(saveFailed(...))". The error text is then read before the transaction object goes out of
// scope.
StockSaveStatus saveFailed(Connection& conn, QString* error)
{
    failWith(conn, error);
    return StockSaveStatus::Failed;
}
StockRemoveStatus removeFailed(Connection& conn, QString* error)
{
    failWith(conn, error);
    return StockRemoveStatus::Failed;
}
StockClearStatus clearFailed(Connection& conn, QString* error)
{
    failWith(conn, error);
    return StockClearStatus::Failed;
}

// The dialect chooses how a valid date is bound. An invalid date becomes NULL instead of reaching
// the dialect.
QVariant dateValue(Connection& conn, const QDate& d)
{
    return d.isValid() ? conn.dialect().dateParam(d) : nullText();
}

// The stored header's state: 1 present, 0 gone, -1 read failed; *closed its flag.
int headerState(Connection& conn, const QString& checkId, bool* closed)
{
    // *closed is assigned only when the header was found, so callers set it beforehand and look at
    // the returned state first.
    const Recordset rs = conn.query(QStringLiteral("SELECT fIsOver FROM tStockCheck WHERE fCheckID = ?"), {checkId});
    if (!rs.isOpen())
        return -1;
    if (rs.recordCount() == 0)
        return 0;
    *closed = rs.integer(QStringLiteral("fIsOver")) != 0;
    return 1;
}

// Writes the header inside the caller's transaction; a new check draws its key.
StockSaveStatus writeHeader(Connection& conn, StockCheckHeader& h, bool plan, bool refuseClosed, QString* error)
{
    // An empty key is the sole sign of a new check. A header that has a key but no stored row is
    // reported as NotFound and is not created again.
    const bool isNew = h.checkId.isEmpty();
    if (!isNew) {
        bool closed = false;
        const int state = headerState(conn, h.checkId, &closed);
        if (state < 0)
            return saveFailed(conn, error);
        if (state == 0)
            return StockSaveStatus::NotFound;
        if (closed && refuseClosed)
            return StockSaveStatus::Closed;
    } else {
        // The serial number call receives the error pointer itself, so an empty key returns Failed
        // directly and does not go through saveFailed, which would overwrite that text.
        const QString key = GetNextSerialNo(conn, QStringLiteral("tStockCheck"), true, error);
        if (key.isEmpty())
            return StockSaveStatus::Failed;
        // The caller's header changes here, long before the commit. Both saves hold a SaveUndo
        // that restores the empty key if a later step fails.
        h.checkId = key;
        // Just the key and an open flag go in here; the UPDATE below fills in the rest, so new and
        // stored checks share one list of columns.
        if (!conn.exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fIsOver) VALUES (?, 0)"), {key}))
            return saveFailed(conn, error);
    }
    QString sql = QStringLiteral("UPDATE tStockCheck SET fMainTitle = ?, fName = ?, fUserID = ?, fUserName = ?, fDate = ?");
    QVariantList values{h.mainTitle, h.name, h.userId, h.userName, dateValue(conn, h.date)};
    // The auditor and the closed flag belong to the plan. When a count is saved they stay out of
    // the statement, so the stored values survive whatever the caller's header holds.
    if (plan) {
        sql += QStringLiteral(", fAuditorId = ?, fIsOver = ?");
        values << h.auditorId << (h.isOver ? 1 : 0);
    }
    sql += QStringLiteral(" WHERE fCheckID = ?");
    values << h.checkId;
    if (!conn.exec(sql, values))
        return saveFailed(conn, error);
    return StockSaveStatus::Saved;
}

// A subquery with one placeholder of its own, the asset id, so each statement that embeds it must
// bind that id once more. An asset that is missing or has no site gives '' and not NULL.
const QString bookSiteOf = QStringLiteral("COALESCE((SELECT fStoreSiteId FROM tAssetsStock WHERE fAssetId = ?), '')");

// A failed save rolls back its writes, so the caller's header and the row keys
// drawn on the way must fall back too, or a retry would reuse keys never stored.
template <typename Row>
class SaveUndo
{
public:
    // The header is copied at construction, so the object must exist before writeHeader runs;
    // created later, it would keep the new key as the old state.
    SaveUndo(StockCheckHeader& header, std::vector<Row>& rows) : header_(header), before_(header), rows_(rows) {}
    // Records a row whose key was drawn in this save. Rows that arrived with a key are not
    // recorded and keep it after a failure.
    void drew(size_t i) { drawn_.push_back(i); }
    // Hands the status back unchanged, so that every failing exit can be written as "return
    // undo(status)". An exit added after writeHeader without it would leave keys in memory that
    // the rollback removed from the tables.
    StockSaveStatus operator()(StockSaveStatus s)
    {
        header_ = before_;
        for (size_t i : drawn_)
            rows_[i].subCheckId.clear();
        return s;
    }

private:
    StockCheckHeader& header_;
    const StockCheckHeader before_;
    std::vector<Row>& rows_;
    std::vector<size_t> drawn_;
};

} // namespace

// Tries an update for each row that has a key and inserts the row when there was no key or the
// update met nothing. The header is written first because the rows need its key.
StockSaveStatus SaveStockCheckPlan(Connection& conn, StockCheckHeader& header, std::vector<StockPlanRow>& rows,
                                   QString* error)
{
    SaveUndo undo(header, rows);
    Transaction tx(conn, Transaction::Immediate);
    // No undo is needed at this exit, since neither the header nor any row has been touched yet.
    if (!tx.isActive())
        return saveFailed(conn, error);
    const StockSaveStatus head = writeHeader(conn, header, true, true, error);
    if (head != StockSaveStatus::Saved)
        return undo(head);
    // Binds check, asset, asset again for the book site subquery, then the row key. A row whose
    // found site is already filled keeps its old book site, so a later register change does not
    // alter what the count was compared with.
    const QString update = QStringLiteral(
        "UPDATE tStockCheckDet SET fCheckID = ?, fAssetID = ?, fStoreId_theory = CASE WHEN COALESCE(fStoreId_Actual, '') "
        "= '' THEN %1 ELSE fStoreId_theory END WHERE fSubCheckID = ?").arg(bookSiteOf);
    // Binds row key, check, asset, and the asset again for the subquery. The found site starts as
    // '', which the update above treats as not counted yet.
    const QString insert = QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, "
                                          "fStoreId_Actual) VALUES (?, ?, ?, %1, '')").arg(bookSiteOf);
    for (size_t i = 0; i < rows.size(); ++i) {
        StockPlanRow& row = rows[i];
        int changed = 0;
        // A row without a key skips the update through the short circuit and leaves changed at 0,
        // so both a new row and a vanished one fall through to the insert.
        if (!row.subCheckId.isEmpty()
            && !conn.exec(update, {header.checkId, row.assetId, row.assetId, row.subCheckId}, &changed))
            return undo(saveFailed(conn, error));
        if (changed > 0)
            continue;
        // A vanished row still has its key and passes by this block, so a number is drawn for new
        // rows alone.
        if (row.subCheckId.isEmpty()) {
            row.subCheckId = GetNextSerialNo(conn, QStringLiteral("tStockCheckDet"), true, error);
            if (row.subCheckId.isEmpty())
                return undo(StockSaveStatus::Failed);
            undo.drew(i);
        }
        // A row removed meanwhile elsewhere comes back under its own key.
        if (!conn.exec(insert, {row.subCheckId, header.checkId, row.assetId, row.assetId}))
            return undo(saveFailed(conn, error));
    }
    // A failed commit stores nothing either, so it takes the same way back as a failed statement.
    if (!tx.commit())
        return undo(saveFailed(conn, error));
    return StockSaveStatus::Saved;
}

// An empty key means the row was never saved, so it counts as removed without touching the
// database. A key whose row is already gone also ends in Removed.
StockRemoveStatus RemoveStockCheckRow(Connection& conn, const QString& subCheckId, QString* error)
{
    const QString key = subCheckId.trimmed();
    if (key.isEmpty())
        return StockRemoveStatus::Removed;
    const QVariant result =
        conn.scalar(QStringLiteral("SELECT COALESCE(fCheckResult, '') FROM tStockCheckDet WHERE fSubCheckID = ?"), {key});
    // An invalid value alone is no failure, because it may just mean that no row has this key. The
    // connection's error text tells the two apart.
    if (!result.isValid() && !conn.lastError().isEmpty())
        return removeFailed(conn, error);
    if (!result.toString().trimmed().isEmpty())
        return StockRemoveStatus::Processed;
    if (!conn.exec(QStringLiteral("DELETE FROM tStockCheckDet WHERE fSubCheckID = ? AND "
                                  "TRIM(COALESCE(fCheckResult, '')) = ''"),
                   {key}))
        return removeFailed(conn, error);
    return StockRemoveStatus::Removed;
}

// The list is emptied first, so rows of an earlier check are not mixed with these.
bool LoadStockCheckRows(Connection& conn, const QString& checkId, std::vector<StockCheckRow>* rows, QString* error)
{
    rows->clear();
    return conn.select(
               QStringLiteral("SELECT fSubCheckID, fCheckID, fAssetID, fBarcode, fModSpec, fStatus, fStoreId_theory, "
                              "fStoreSiteNo_Theory, fStoreSiteName_Theory, fStoreId_Actual, fStoreSiteNo_Actual, "
                              "fStoreSiteName_Actual, fCheckDispose, fCheckResult, fCheckMemo "
                              "FROM v_Grid_StockCheckDet WHERE fCheckID = ? ORDER BY fSubCheckID"),
               {checkId},
               [&](QSqlQuery& q) {
                   while (q.next()) {
                       StockCheckRow r;
                       // Columns are read by position, so this list must keep the order of the
                       // SELECT: index 0 is fSubCheckID and index 14 is fCheckMemo. A new column
                       // needs a place in both, and the loop bound of 15 must grow with them.
                       QString* fields[] = {&r.subCheckId, &r.checkId, &r.assetId, &r.barcode, &r.modSpec,
                                            &r.status, &r.storeIdTheory, &r.storeSiteNoTheory,
                                            &r.storeSiteNameTheory, &r.storeIdActual, &r.storeSiteNoActual,
                                            &r.storeSiteNameActual, &r.checkDispose, &r.checkResult, &r.checkMemo};
                       // NULL becomes an empty string here, so an unprocessed row arrives with an
                       // empty result whether NULL or '' is stored.
                       for (int i = 0; i < 15; ++i)
                           *fields[i] = q.value(i).toString();
                       rows->push_back(std::move(r));
                   }
                   return true;
               })
           || failWith(conn, error);
}

bool LoadStockSites(Connection& conn, StockSiteIndex* sites, QString* error)
{
    sites->clear();
    return conn.select(QStringLiteral("SELECT fStoreID, fStoreSiteNo, fStoreSiteName FROM tStoreSite ORDER BY fStoreID"),
                       {},
                       [&](QSqlQuery& q) {
                           while (q.next()) {
                               const QString no = q.value(1).toString();
                               // When two sites share a number, the one with the lower fStoreID
                               // wins, because the rows come in that order and later ones are
                               // passed over.
                               if (!sites->contains(no))
                                   sites->insert(no, {q.value(0).toString(), no, q.value(2).toString()});
                           }
                           return true;
                       })
           || failWith(conn, error);
}

// Adds to *assets without clearing it, and an entry already there is kept. Barcodes without an
// asset simply get no entry, and an empty list returns true without a query.
bool LookupStockAssets(Connection& conn, const QStringList& barcodes, QHash<QString, StockAssetInfo>* assets,
                       QString* error)
{
    // Limits the placeholders in one statement. With 450 barcodes the loop runs at 0, 200 and 400
    // and asks for 200, 200 and 50; mid() cuts the last part short by itself.
    constexpr int batch = 200;
    for (int from = 0; from < barcodes.size(); from += batch) {
        const QStringList part = barcodes.mid(from, batch);
        QStringList marks;
        QVariantList values;
        for (const QString& b : part) {
            marks << QStringLiteral("?");
            values << b;
        }
        const bool ok = conn.select(
            QStringLiteral("SELECT fAssetId, fBarCode, fModSpec FROM v_AssetsStockBase WHERE fBarCode IN (%1) "
                           "ORDER BY fAssetId").arg(marks.join(QLatin1Char(','))),
            values, [&](QSqlQuery& q) {
                while (q.next()) {
                    const QString barcode = q.value(1).toString();
                    // The key is the barcode as the view returns it. Of several assets with one
                    // barcode in a batch, the lowest fAssetId is kept, thanks to the ORDER BY.
                    if (!assets->contains(barcode))
                        assets->insert(barcode, {q.value(0).toString(), barcode, q.value(2).toString()});
                }
                return true;
            });
        if (!ok)
            return failWith(conn, error);
    }
    return true;
}

// Sorts the rows into three kinds: stored ones are updated in place, those without a key are
// collected in fresh, and those whose update met no row in gone. The last two are inserted
// together afterwards.
StockSaveStatus SaveStockCheck(Connection& conn, StockCheckHeader& header, std::vector<StockCheckRow>& rows,
                               QString* error)
{
    SaveUndo undo(header, rows);
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return saveFailed(conn, error);
    // The two false flags leave the auditor and closed flag alone and let the counting columns of
    // a closed check still be saved.
    const StockSaveStatus head = writeHeader(conn, header, false, false, error);
    if (head != StockSaveStatus::Saved)
        return undo(head);
    // The CASE protects the processed mark: if the table already holds a result and an older grid
    // sends none, the stored one stays. The other columns are overwritten in either case.
    const QString update = QStringLiteral(
        "UPDATE tStockCheckDet SET fCheckID = ?, fAssetID = ?, fStatus = ?, fStoreId_theory = ?, fStoreId_Actual = ?, "
        "fCheckDispose = ?, fCheckMemo = ?, fCheckResult = CASE WHEN TRIM(COALESCE(fCheckResult, '')) <> '' THEN "
        "fCheckResult ELSE ? END WHERE fSubCheckID = ?");
    const QString insert = QStringLiteral(
        "INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStatus, fStoreId_theory, fStoreId_Actual, "
        "fCheckDispose, fCheckMemo, fCheckResult) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Stored rows are updated one by one; the new ones (and stored ones whose row
    // is gone) get their ids in one block and go in as multi-row inserts.
    std::vector<size_t> fresh;
    std::vector<size_t> gone;
    for (size_t i = 0; i < rows.size(); ++i) {
        StockCheckRow& r = rows[i];
        if (r.subCheckId.isEmpty()) {
            fresh.push_back(i);
            continue;
        }
        // The order must match the placeholders of the update, with the result for the ELSE branch
        // next to last and the row key at the end.
        QVariantList values{header.checkId, r.assetId, textOrNull(r.status), r.storeIdTheory, r.storeIdActual,
                            textOrNull(r.checkDispose), r.checkMemo, textOrNull(r.checkResult.trimmed()), r.subCheckId};
        int changed = 0;
        if (!conn.exec(update, values, &changed))
            return undo(saveFailed(conn, error));
        // The update met no row, so the row was deleted since the grid was loaded. It keeps its
        // key and joins the inserts.
        if (changed == 0)
            gone.push_back(i);
    }
    if (!fresh.empty()) {
        const QStringList ids = DrawSerialNos(conn, QStringLiteral("tStockCheckDet"), int(fresh.size()), error);
        // The count must match exactly, since the loop below takes one id per fresh row. The call
        // was given the error pointer, so its text is not replaced here.
        if (ids.size() != qsizetype(fresh.size()))
            return undo(StockSaveStatus::Failed);
        for (size_t k = 0; k < fresh.size(); ++k) {
            // Ids are dealt out in grid order: with fresh holding 2 and 5, row 2 gets the first id
            // and row 5 the second.
            rows[fresh[k]].subCheckId = ids[qsizetype(k)];
            undo.drew(fresh[k]);
        }
    }
    // In the order of the grid, as the rows were written one by one before.
    std::vector<size_t> inserts = fresh;
    inserts.insert(inserts.end(), gone.begin(), gone.end());
    // Both lists are ascending, but one was appended to the other. With fresh {1, 4} and gone {2}
    // the joined list is {1, 4, 2}, and sorting gives {1, 2, 4}.
    std::sort(inserts.begin(), inserts.end());
    // The values passed to add() below follow this order, so a column added here needs its value
    // at the same place there.
    static const QStringList columns{QStringLiteral("fSubCheckID"),    QStringLiteral("fCheckID"),
                                     QStringLiteral("fAssetID"),       QStringLiteral("fStatus"),
                                     QStringLiteral("fStoreId_theory"), QStringLiteral("fStoreId_Actual"),
                                     QStringLiteral("fCheckDispose"),  QStringLiteral("fCheckMemo"),
                                     QStringLiteral("fCheckResult")};
    RowWriter writer(conn, QStringLiteral("tStockCheckDet"));
    for (size_t i : inserts) {
        const StockCheckRow& r = rows[i];
        if (!writer.add(columns, {r.subCheckId, header.checkId, r.assetId, textOrNull(r.status), r.storeIdTheory,
                                  r.storeIdActual, textOrNull(r.checkDispose), r.checkMemo,
                                  textOrNull(r.checkResult.trimmed())}))
            return undo(saveFailed(conn, error));
    }
    // Rows the writer still holds go out here. This must come before the commit, or they would
    // miss the transaction.
    if (!writer.flush())
        return undo(saveFailed(conn, error));
    if (!tx.commit())
        return undo(saveFailed(conn, error));
    // Done after the commit, so a failed save leaves the rows' check ids as they were and SaveUndo
    // need not restore them.
    for (StockCheckRow& r : rows)
        r.checkId = header.checkId;
    return StockSaveStatus::Saved;
}

bool HasCheckResults(Connection& conn, const QString& checkId, bool* has, QString* error)
{
    // Looks at the found site and not at fCheckResult, so a row that was counted but not yet
    // disposed of is enough. On a failed read *has is left untouched.
    const Recordset rs = conn.query(QStringLiteral("SELECT COUNT(*) AS n FROM tStockCheckDet WHERE fCheckID = ? AND "
                                                   "fStoreId_Actual IS NOT NULL AND fStoreId_Actual <> ''"),
                                    {checkId});
    if (!rs.isOpen())
        return failWith(conn, error);
    *has = rs.integer(QStringLiteral("n")) > 0;
    return true;
}

// The test for processed rows and the clearing share one transaction, so they act on the same
// state. Returning Processed leaves without a commit and without having written anything.
StockClearStatus ClearCheckResults(Connection& conn, const QString& checkId, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return clearFailed(conn, error);
    const Recordset rs = conn.query(QStringLiteral("SELECT COUNT(*) AS n FROM tStockCheckDet WHERE fCheckID = ? AND "
                                                   "TRIM(COALESCE(fCheckResult, '')) <> ''"),
                                    {checkId});
    if (!rs.isOpen())
        return clearFailed(conn, error);
    if (rs.integer(QStringLiteral("n")) > 0)
        return StockClearStatus::Processed;
    // Setting the found site to '' makes the row uncounted again: HasCheckResults no longer sees
    // it, and the next save of the plan takes its book site afresh.
    if (!conn.exec(QStringLiteral("UPDATE tStockCheckDet SET fStoreId_Actual = '', fCheckMemo = '', fStatus = NULL, "
                                  "fCheckDispose = NULL WHERE fCheckID = ?"),
                   {checkId})
        || !tx.commit())
        return clearFailed(conn, error);
    return StockClearStatus::Cleared;
}

// --- disposal ---------------------------------------------------------------------

StockDisposal::StockDisposal(Connection& conn, StockDisposalContext context) : conn_(conn), ctx_(std::move(context)) {}

// Works row by row and stops at the first failure; rows done before it are committed and stay
// done. The bill and the time start anew with each run, while the quit mode, once read, is kept
// for the life of the object.
StockDisposalOutcome StockDisposal::apply(std::vector<StockCheckRow>& rows, bool onlySelected)
{
    StockDisposalOutcome out;
    billId_.clear();
    now_ = ctx_.now;
    // The time is settled once before the loop, so all assets scrapped in a run carry the same
    // moment. If the clock can't be read, no row is touched.
    if (!now_.isValid()) {
        const std::optional<QDateTime> clock = GetServerNow(conn_);
        if (!clock) {
            out.ok = false;
            out.error = conn_.lastError();
            return out;
        }
        now_ = *clock;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        StockCheckRow& row = rows[i];
        // Rows left out by the selection are not counted as skipped.
        if (onlySelected && !row.selected)
            continue;
        // A row without a key has no stored line to mark as processed, so it must be saved before
        // it can be disposed of.
        if (row.processed() || row.subCheckId.isEmpty()) {
            ++out.skipped;
            continue;
        }
        current_ = i;
        const QString billBefore = billId_;
        // applyRow works on a copy, so a failed row leaves the grid's row exactly as it was.
        StockCheckRow working = row;
        const RowResult result = applyRow(working, out);
        if (result == RowResult::Failed) {
            billId_ = billBefore; // a bill drawn inside the failed row was rolled back with it
            out.ok = false;
            out.failedRow = int(i);
            // A serial number call or the test hook may already have left a text; the connection's
            // error fills in only when there is none.
            if (out.error.isEmpty())
                out.error = conn_.lastError();
            break;
        }
        if (result == RowResult::Skipped) {
            billId_ = billBefore; // nothing of a skipped row is kept, a bill it drew included
            ++out.skipped;
            row.checkResult = working.checkResult; // processed elsewhere: show what is stored
            continue;
        }
        row = working;
        // The counts follow the result that was stored, not the proposal, so any other result is
        // counted as normal.
        if (row.checkResult == StockCode::ResultTransferred)
            ++out.transferred;
        else if (row.checkResult == StockCode::ResultScrapped)
            ++out.scrapped;
        else
            ++out.normal;
    }
    out.billId = billId_;
    return out;
}

// Every return before the commit at the end gives up the row's transaction and with it all its
// writes. That is why the steps below can write first and still answer Skipped.
StockDisposal::RowResult StockDisposal::applyRow(StockCheckRow& row, StockDisposalOutcome& out)
{
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return RowResult::Failed;
    const Recordset stored = conn_.query(
        QStringLiteral("SELECT fCheckResult FROM tStockCheckDet WHERE fSubCheckID = ?"), {row.subCheckId});
    if (!stored.isOpen())
        return RowResult::Failed;
    // The detail row was deleted meanwhile, so there is nothing left to mark.
    if (stored.recordCount() == 0)
        return RowResult::Skipped;
    const QString storedResult = stored.text(QStringLiteral("fCheckResult")).trimmed();
    if (!storedResult.isEmpty()) {
        // Handed back through the working copy, from which apply takes the result alone, so that
        // the grid shows the row as processed.
        row.checkResult = storedResult;
        return RowResult::Skipped;
    }

    // False means that the query failed; a barcode without an asset returns true with no records.
    // Of several assets with the barcode the lowest id comes first, and its fields are the ones
    // used.
    auto assetByBarcode = [&](Recordset* rs) {
        *rs = conn_.query(QStringLiteral("SELECT fAssetId, fDepartId, fKeeperId, fStoreSiteId, fUseStatus FROM "
                                         "tAssetsStock WHERE fBarCode = ? ORDER BY fAssetId"),
                          {row.barcode.trimmed()});
        return rs->isOpen();
    };
    const QString today = ctx_.today.toString(QStringLiteral("yyyy-MM-dd"));
    // Stands for every proposal that none of the branches below handles, an empty one included:
    // such a row is just marked, and the register stays unchanged.
    QString result = StockCode::ResultNormal;
    QString resultId;
    const QString dispose = row.checkDispose.trimmed();

    if (dispose == StockCode::DisposeTransfer) {
        // Without a found site there is no place to move the asset to.
        if (row.storeIdActual.trimmed().isEmpty())
            return RowResult::Skipped;
        Recordset asset;
        if (!assetByBarcode(&asset))
            return RowResult::Failed;
        if (asset.recordCount() == 0)
            return RowResult::Skipped;
        // Department and keeper are each bound twice, as new and as old value, because a transfer
        // found by a count changes the site alone.
        if (!conn_.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                       "fOldSiteId, fKeeperId, fOldKeeperId, fMoveDate, fDate, fUserId, fUserName) "
                                       "VALUES ('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {asset.text(QStringLiteral("fAssetId")), asset.text(QStringLiteral("fDepartId")),
                         asset.text(QStringLiteral("fDepartId")), row.storeIdActual,
                         asset.text(QStringLiteral("fStoreSiteId")), asset.text(QStringLiteral("fKeeperId")),
                         asset.text(QStringLiteral("fKeeperId")), today, today, ctx_.userId, ctx_.userName}))
            return RowResult::Failed;
        // Asked when the move line is written but the register is not yet changed, so a test can
        // check that the line disappears with the failed row.
        if (fault(current_))
            return injected(out);
        // Claimed in the statement that moves it: an asset scrapped since the count
        // is not moved, and the row stays unprocessed as for an asset that is gone.
        int moved = 0;
        if (!conn_.exec(QStringLiteral("UPDATE tAssetsStock SET fStoreSiteId = ? WHERE fAssetId = ? "
                                       "AND COALESCE(fUseStatus, '') <> '3'"),
                        {row.storeIdActual, asset.text(QStringLiteral("fAssetId"))}, &moved))
            return RowResult::Failed;
        // Leaving here also takes back the tMoveList line inserted above, so no move is on record
        // for an asset that stayed where it was.
        if (moved != 1)
            return RowResult::Skipped;
        result = StockCode::ResultTransferred;
    } else if (dispose == QStringLiteral("2")) {
        // Nothing has been written yet, and the row stays unprocessed, so a later run will meet it
        // again.
        return RowResult::Skipped;
    } else if (dispose == StockCode::DisposeScrap) {
        Recordset asset;
        if (!assetByBarcode(&asset))
            return RowResult::Failed;
        // An asset that is gone, or scrapped already, is not scrapped (again).
        if (asset.recordCount() == 0 || asset.text(QStringLiteral("fUseStatus")) == QStringLiteral("3"))
            return RowResult::Skipped;
        // The flag is set after a successful read, so a failed one is tried again at the next
        // scrapped row. If no mode has this name, the id is empty and the flag still prevents a
        // second query.
        if (!quitModeRead_) {
            const Recordset mode = conn_.query(
                QStringLiteral("SELECT fQuitID FROM tQuitMode WHERE fQuitName = ? ORDER BY fQuitID"),
                {QStringLiteral("丢失")});
            if (!mode.isOpen())
                return RowResult::Failed;
            quitModeId_ = mode.recordCount() > 0 ? mode.text(QStringLiteral("fQuitID")) : QString();
            quitModeRead_ = true;
        }
        // The first row that scraps creates the bill and later ones add their lines to it. If that
        // first row fails or is skipped, apply puts the empty id back, so the next one to scrap
        // draws a new bill and does not point to one that was rolled back.
        if (billId_.isEmpty()) {
            const QString bill = GetNextSerialNo(conn_, QStringLiteral("tAssetQuit"), true, &out.error);
            if (bill.isEmpty())
                return RowResult::Failed;
            const QString memo = QStringLiteral("盘点缺失。盘点主题：") + ctx_.title + QStringLiteral("；盘点说明：")
                                 + ctx_.name + QStringLiteral("；盘点日期：") + ctx_.dateText;
            if (!conn_.exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fUserId, fUserName, fDate, fIsOver, "
                                           "fMemo) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                            {bill, quitModeId_, ctx_.userId, ctx_.userName, today, memo}))
                return RowResult::Failed;
            // Remembered once the bill is written, since the detail line and the later rows of the
            // run refer to it.
            billId_ = bill;
        }
        const QString line = GetNextSerialNo(conn_, QStringLiteral("tAssetQuitDet"), true, &out.error);
        if (line.isEmpty())
            return RowResult::Failed;
        if (!conn_.exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fIsExit, fMemo) VALUES "
                                       "(?, ?, ?, 1, ?)"),
                        {line, billId_, asset.text(QStringLiteral("fAssetId")), QStringLiteral("盘点")}))
            return RowResult::Failed;
        if (fault(current_))
            return injected(out);
        // Scrapped as a scrapping bill scraps it, and claimed in that statement:
        // one scrapped by another workstation since the read above keeps its own
        // scrapping.
        switch (ScrapAsset(conn_, asset.text(QStringLiteral("fAssetId")), quitModeId_, now_)) {
        case ScrapClaim::Scrapped:
            break;
        case ScrapClaim::AlreadyOut:
            // The detail line goes back with the transaction, and so does the bill if this row
            // created it.
            return RowResult::Skipped;
        case ScrapClaim::Failed:
            return RowResult::Failed;
        }
        result = StockCode::ResultScrapped;
        // Ties the processed row to its bill; transferred and normal rows leave fCheckResultId out
        // of the update.
        resultId = billId_;
    } else if (fault(current_)) {
        // A row that neither moves nor scraps has no earlier write, so the hook is asked just
        // before its single update.
        return injected(out);
    }

    QString sql = QStringLiteral("UPDATE tStockCheckDet SET fCheckResult = ?");
    QVariantList values{result};
    if (!resultId.isEmpty()) {
        sql += QStringLiteral(", fCheckResultId = ?");
        values << resultId;
    }
    sql += QStringLiteral(" WHERE fSubCheckID = ?");
    values << row.subCheckId;
    // The mark is written in the same transaction as the move or the scrapping, so neither can be
    // stored without the other. A failed commit counts as a failed row.
    if (!conn_.exec(sql, values) || !tx.commit())
        return RowResult::Failed;
    // Set after the commit, so the result reaches the grid only when it is stored.
    row.checkResult = result;
    return RowResult::Done;
}

} // namespace temvora
