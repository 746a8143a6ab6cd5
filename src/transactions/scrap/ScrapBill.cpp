// The scrapping bill's save, state changes, list operations and asset file.
#include "transactions/scrap/ScrapBill.h"

#include "core/Database.h"
#include "core/Fixed.h"
#include "register/AssetScrapping.h"
#include "security/FormParts.h"
#include "terminal/StockCheckFiles.h"
#include "transactions/common/BillWrite.h"

#include <QDir>

namespace temvora {

using security::Tr2;

namespace {

// Writes a disposal bill and keeps the state of its assets in step with the ticks on its rows.
// SaveScrapBill updates a stored header first but holds back a new one, then goes through the
// rows, calling ScrapAssetState where a tick is set and RestoreAssetState where one is taken away.
// The numbers of a new bill and of new rows are drawn last and filled into the waiting inserts.
// Beside the save stand the list's condition, the delete of an empty bill and the asset file for
// the terminal.
QString notFoundText()
{
    return Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!");
}

// The residual value as the exact amount typed (a double would lose the cents
// of one beyond fifteen digits on the server); what is no number is 0.
QVariant costValue(const QString& text)
{
    return Money::parse(text, {.negative = true, .plus = true}).value_or(Money()).toValue();
}

} // namespace

// Turns the outcomes of ScrapAsset into true or a text in *error. A failed statement passes on the
// database's own message, while an asset already out leaves the switch and gets the message below
// it. With an empty barcode the asset id is named instead.
bool ScrapAssetState(Connection& conn, const QString& assetId, const QString& quitId, const QDateTime& now,
                     const QString& barcode, QString* error)
{
    switch (ScrapAsset(conn, assetId, quitId, now)) {
    case ScrapClaim::Scrapped:
        return true;
    case ScrapClaim::Failed:
        *error = conn.lastError();
        return false;
    case ScrapClaim::AlreadyOut:
        break;
    }
    *error = Tr2("条码为“%1”的资产已被报废（或已不存在），本次保存已撤销！",
                 "The asset with barcode \"%1\" is scrapped already (or gone); nothing was saved!")
                 .arg(barcode.isEmpty() ? assetId : barcode);
    return false;
}

// True with *restored false is no failure: the asset stays scrapped because of another bill. Count
// and update are two statements, so they belong inside the caller's transaction, as in
// SaveScrapBill.
bool RestoreAssetState(Connection& conn, const QString& assetId, const QString& billId, bool* restored,
                       QString* error)
{
    *restored = false;
    // SaveScrapBill writes the row's new tick only after this call, so the bill's own row still
    // counts as ticked here; "fFID <> ?" leaves it out, or no asset could ever be restored.
    const QVariant others = conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fAssetId = ? AND fIsExit <> 0 AND fFID <> ?"),
        {assetId, billId});
    if (!others.isValid()) {
        *error = conn.lastError();
        return false;
    }
    if (others.toLongLong() > 0)
        return true; // another bill still scraps it
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fQuitId = '', fUseStatus = '1', fQuitDate = NULL, "
                                  "fOverState = CASE WHEN fOverState = 2 THEN 0 ELSE fOverState END "
                                  "WHERE fAssetId = ?"),
                   {assetId})) {
        *error = conn.lastError();
        return false;
    }
    *restored = true;
    return true;
}

ScrapSaveResult SaveScrapBill(Connection& conn, const ScrapBillHeader& header, const std::vector<ScrapBillRow>& rows,
                              const ScrapSaveOptions& options)
{
    ScrapSaveResult out;
    // Each refusal below returns through here. The keys are emptied because some may already be
    // filled for rows whose changes are not kept.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.keys.clear();
        return out;
    };
    // The quit date is the database's clock, whichever workstation scraps.
    const std::optional<QDateTime> clock = options.now.isValid() ? std::optional(options.now) : GetServerNow(conn);
    if (!clock)
        return fail(conn.lastError());
    const QDateTime now = *clock;
    // Opened before the assets are locked and the header is checked, so the checks and the writes
    // that rest on them share one transaction.
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());

    QString error;
    QStringList touched;
    for (const ScrapBillRow& r : rows)
        if (!r.removed)
            touched << r.assetId;
    if (!LockBillAssets(conn, touched, &error))
        return fail(error);

    // Header: a stored bill is written only while it is open; a new one once its
    // assets are scrapped.
    QString billId = header.id.trimmed();
    const bool isNew = billId.isEmpty();
    const QVariantList headerValues{header.quitId, header.date, header.userId, header.userName,
                                    header.auditorId, header.memo, header.isOver ? 1 : 0};
    // The header goes first for a stored bill, because "fIsOver = 0" is what refuses a closed one
    // before any row is touched. The same statement may set fIsOver to 1; the row statements below
    // do not test it, so a bill can be closed and its rows saved in one go.
    if (!isNew) {
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tAssetQuit SET fQuitId = ?, fDate = ?, fUserId = ?, fUserName = ?, "
                                      "fAuditorId = ?, fMemo = ?, fIsOver = ? WHERE fID = ? AND fIsOver = 0"),
                       headerValues + QVariantList{billId}, &affected))
            return fail(conn.lastError());
        // No row affected has two causes, told apart by the count: 0 means the bill is gone, 1
        // means it exists but is closed.
        if (affected != 1) {
            const QVariant stored = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fID = ?"), {billId});
            if (!stored.isValid())
                return fail(conn.lastError());
            if (stored.toLongLong() == 0)
                return fail(notFoundText());
            return fail(Tr2("报废单“%1”已在别处结案，不能再保存！", "The disposal bill \"%1\" was closed elsewhere; it cannot be saved!")
                            .arg(billId));
        }
    }

    // Must count by the same test that sends a row to inserts below, since one number is drawn for
    // each and numbers.at(n) is read for every insert.
    int fresh = 0;
    for (const ScrapBillRow& r : rows)
        if (!r.removed && r.key.trimmed().isEmpty())
            ++fresh;

    out.keys.assign(rows.size(), QString());
    std::vector<QVariantList> inserts;
    std::vector<size_t> insertedAt; // the grid row of each insert
    inserts.reserve(size_t(fresh));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScrapBillRow& r = rows[i];
        const QString key = r.key.trimmed();
        if (r.removed) {
            // Only the row goes; the asset's state is left alone. A ticked row therefore has to be
            // unticked and saved first, which the editor's canRemoveRow asks for.
            if (!key.isEmpty()
                && !conn.exec(QStringLiteral("DELETE FROM tAssetQuitDet WHERE fID = ?"), {key}))
                return fail(conn.lastError());
        } else if (!key.isEmpty()) {
            const Recordset stored =
                conn.query(QStringLiteral("SELECT fIsExit FROM tAssetQuitDet WHERE fID = ?"), {key});
            if (!stored.isOpen())
                return fail(stored.error());
            if (stored.recordCount() == 0)
                return fail(Tr2("条码为“%1”的明细已在别处删除，本次保存已撤销！",
                                "The row of barcode \"%1\" was deleted elsewhere; nothing was saved!")
                                .arg(r.barcode));
            const bool was = stored.number(QStringLiteral("fIsExit"), 0) != 0;
            // Only a changed tick touches the asset. Stored 1 and ticked does nothing, so saving a
            // bill again does not trip over its own scrapped assets; stored 0 and ticked scraps;
            // stored 1 and unticked restores.
            if (was != r.tick) {
                if (r.tick) {
                    if (!ScrapAssetState(conn, r.assetId, header.quitId, now, r.barcode, &error))
                        return fail(error);
                    ++out.scrapped;
                } else {
                    bool restored = false;
                    if (!RestoreAssetState(conn, r.assetId, billId, &restored, &error))
                        return fail(error);
                    out.restored += restored ? 1 : 0;
                }
            }
            if (!conn.exec(QStringLiteral("UPDATE tAssetQuitDet SET fFID = ?, fAssetId = ?, fCost = ?, fIsExit = ?, "
                                          "fMemo = ? WHERE fID = ?"),
                           {billId, r.assetId, costValue(r.cost), r.tick ? 1 : 0, r.memo, key}))
                return fail(conn.lastError());
            out.keys[i] = key;
        } else {
            if (r.tick) {
                if (!ScrapAssetState(conn, r.assetId, header.quitId, now, r.barcode, &error))
                    return fail(error);
                ++out.scrapped;
            }
            // The row's number is not drawn yet, and billId is still empty for a new bill, so the
            // first two values are placeholders that are filled in after the loop.
            inserts.push_back({QString(), billId, r.assetId, costValue(r.cost), r.tick ? 1 : 0, r.memo});
            insertedAt.push_back(i);
        }
        // The hook gets the index from 0, the message the row from 1: a failure at index 2 is
        // reported as row 3.
        if (options.faultHook && !options.faultHook(i))
            return fail(Tr2("保存在第%1行失败。", "The save failed at row %1.").arg(i + 1));
    }
    // The numbers once every asset is scrapped: new rows take theirs in one go.
    if (isNew) {
        QStringList number;
        if (!DrawBillNumbers(conn, QStringLiteral("tAssetQuit"), 1, &number, &error))
            return fail(error);
        billId = number.first();
        if (!InsertBillRows(conn, QStringLiteral("tAssetQuit"),
                            QStringLiteral("fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, fMemo, fIsOver"),
                            {QVariantList{billId} + headerValues}, &error))
            return fail(error);
    }
    QStringList numbers;
    if (fresh > 0 && !DrawBillNumbers(conn, QStringLiteral("tAssetQuitDet"), fresh, &numbers, &error))
        return fail(error);
    // insertedAt leads each insert back to its grid row. With rows 0 and 2 new, insertedAt is {0,
    // 2}, so the first number becomes the key of row 0 and the second that of row 2.
    for (size_t n = 0; n < inserts.size(); ++n) {
        inserts[n][0] = numbers.at(qsizetype(n));
        inserts[n][1] = billId;
        out.keys[insertedAt[n]] = numbers.at(qsizetype(n));
    }
    if (!InsertBillRows(conn, QStringLiteral("tAssetQuitDet"),
                        QStringLiteral("fID, fFID, fAssetId, fCost, fIsExit, fMemo"),
                        inserts, &error))
        return fail(error);
    return CommitBillSave(tx, conn, out, billId, fail);
}

BoundStatement ScrapListCondition(const ScrapListTerms& terms)
{
    BillCondition c;
    c.equals(QStringLiteral("x.fQuitId"), terms.quitId)
        .fromDay(QStringLiteral("x.fDate"), terms.from)
        .throughDay(QStringLiteral("x.fDate"), terms.to)
        .equals(QStringLiteral("x.fUserName"), terms.userName);
    return c.where();
}

ScrapDeleteOutcome DeleteScrapBill(Connection& conn, const QString& billId, QString* error)
{
    // Names the header table, the row table, the row's column that holds the bill and the header's
    // closed flag for the shared delete.
    return DeleteEmptyBill(conn, {"tAssetQuit", "tAssetQuitDet", "fFID", "fIsOver"}, billId, error);
}

bool ScrapAssetsBytes(Connection& conn, const QString& billId, QByteArray* bytes, int* count, QString* error)
{
    bytes->clear();
    *count = 0;
    const bool ok = conn.select(
        QStringLiteral("SELECT fAssetID, fBarcode, fModSpec, fSerial, fKeeperName, fStoreSiteName, fDepartName, "
                       "fOrderDate, fFixYears FROM v_AssetQuitHT470In WHERE fFID = ? ORDER BY fBarcode"),
        {billId}, [&](QSqlQuery& q) {
            // The list is refilled for every record. Its order is that of the SELECT above and is
            // what AppendStockCheckAssetBytes receives, so a column moved in one place has to move
            // in the other.
            QVariantList nine;
            nine.reserve(9);
            while (q.next()) {
                nine.clear();
                for (int c = 0; c < 9; ++c)
                    nine << q.value(c);
                AppendStockCheckAssetBytes(nine, *bytes);
                ++*count;
            }
            return true;
        });
    if (!ok)
        *error = conn.lastError();
    return ok;
}

bool WriteQuitAssetsFile(Connection& conn, const QString& billId, const QString& folder, QString* error)
{
    QByteArray bytes;
    int count = 0;
    // A failed read returns before the file is touched, so a half-filled buffer is never written.
    if (!ScrapAssetsBytes(conn, billId, &bytes, &count, error))
        return false;
    return WriteStockCheckFile(QDir(folder).filePath(QStringLiteral("Assets2.txt")), bytes, error);
}

} // namespace temvora
