// The transfer bill's save and list operations.
#include "transactions/transfer/TransferBill.h"

#include "security/FormParts.h"
#include "transactions/common/BillWrite.h"

namespace temvora {

using security::Tr2;

namespace {
// Empty values are stored as empty texts, never as NULL.
QVariant text(const QString& value)
{
    // Only a null QString is replaced; an empty one that is not null passes through unchanged.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}
} // namespace

// FillMoveRow() finds its fields by name, so a grid column whose field is left out here gets no
// value from a picked or scanned asset. fAssetId has to stay, because takeAsset() reads it for the
// new row.
QString TransferAssetColumns()
{
    return QStringLiteral("fAssetId, fBarCode, fStyleName, fModSpec, fSpecMod, fMoney, fFixYears, fDepartId, "
                          "fDepartName, fStoreSiteId, fStoreSiteName, fKeeperId, fKeeperName, fActiveUserId, "
                          "fActiveUserName, fNumber, fAccountDate, fParentAssetID");
}

// Moves the assets one by one while collecting their bill rows, then draws the number and writes
// header and rows. Each failure returns through fail() before the commit is reached. An empty
// asset list is not refused here; SaveMoveBill() checks for that before it calls.
TransferSaveResult SaveTransferBill(Connection& conn, const TransferBillHeader& h, const QStringList& assetIds,
                                    const QStringList& barcodes, const TransferSaveOptions& options)
{
    TransferSaveResult out;
    // Clears billId, so a failed result carries no bill number. CommitBillSave gets this function
    // too and can report a failed commit in the same form.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.billId.clear();
        return out;
    };
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    QString error;
    // Locking comes before the first read, so that the old place written to a bill row is the one
    // the update replaces.
    if (!LockBillAssets(conn, assetIds, &error))
        return fail(error);

    std::vector<QVariantList> rows;
    rows.reserve(size_t(assetIds.size()));
    // Each asset must be listed once. A second pass over the same id would read the values written
    // by the first and record the new place as the old one.
    for (qsizetype i = 0; i < assetIds.size(); ++i) {
        const QString assetId = assetIds[i].trimmed();
        // The barcode serves the messages only; when the list is shorter than assetIds, the id
        // stands in for it.
        const QString barcode = i < barcodes.size() ? barcodes[i] : assetId;
        const Recordset old = conn.query(QStringLiteral("SELECT fDepartId, fStoreSiteId, fKeeperId, fActiveUserId "
                                                        "FROM tAssetsStock WHERE fAssetId = ?") + conn.dialect().forUpdate(),
                                         {assetId});
        // A failed query is told apart from one that found nothing, as the next test would
        // otherwise call the asset missing.
        if (!old.isOpen())
            return fail(old.error());
        if (old.recordCount() == 0)
            return fail(Tr2("条码为“%1”的资产已不存在，未转移任何资产！",
                            "The asset with barcode \"%1\" no longer exists; nothing was moved!").arg(barcode));
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fKeeperId = ?, fStoreSiteId = ?, fDepartId = ?, "
                                      "fActiveUserId = ? WHERE fAssetId = ? AND fUseStatus <> '3'"),
                       {text(h.keeperId), text(h.siteId), text(h.departId), text(h.activeUserId), assetId}, &affected))
            return fail(conn.lastError());
        // The query above has just found the asset, so an update that touches no row was stopped
        // by the fUseStatus term, and the message can say that the asset is scrapped.
        if (affected != 1)
            return fail(Tr2("条码为“%1”的资产已报废，未转移任何资产！",
                            "The asset with barcode \"%1\" is scrapped; nothing was moved!").arg(barcode));
        // The first value stays empty until the number is drawn. The order must match the column
        // list of the tMoveList insert below, where each new value is followed by its old one.
        rows.push_back({QString(), assetId, text(h.departId), text(old.text(QStringLiteral("fDepartId"))), text(h.siteId),
                        text(old.text(QStringLiteral("fStoreSiteId"))), text(h.keeperId),
                        text(old.text(QStringLiteral("fKeeperId"))), text(h.activeUserId),
                        text(old.text(QStringLiteral("fActiveUserId"))), h.moveDate, text(h.userId), text(h.userName),
                        h.today, text(h.auditorId)});
        // The index counts from 0 and the message from 1, so a stop at index 2 is reported as row
        // 3.
        if (options.faultHook && !options.faultHook(size_t(i)))
            return fail(Tr2("保存在第%1行失败，未转移任何资产！", "The save failed at row %1; nothing was moved!").arg(i + 1));
    }
    QStringList number;
    // The number is drawn only after all assets have passed, so a refused asset ends the save
    // before a number is asked for.
    if (!DrawBillNumbers(conn, QStringLiteral("tAssetMove"), 1, &number, &error))
        return fail(error);
    const QString billId = number.first();
    for (QVariantList& row : rows)
        row[0] = billId;
    if (!InsertBillRows(conn, QStringLiteral("tAssetMove"),
                        QStringLiteral("fID, fDepartId, fMoveDate, fUserId, fUserName, fDate, fAuditorId"),
                        {{billId, text(h.departId), h.moveDate, text(h.userId), text(h.userName), h.today,
                          text(h.auditorId)}},
                        &error))
        return fail(error);
    if (!InsertBillRows(conn, QStringLiteral("tMoveList"),
                        QStringLiteral("fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, fOldSiteId, fKeeperId, "
                                       "fOldKeeperId, fActiveUserId, fOldActiveUserId, fMoveDate, fUserId, fUserName, "
                                       "fDate, fAuditorId"),
                        rows, &error))
        return fail(error);
    return CommitBillSave(tx, conn, out, billId, fail);
}

// The left join keeps a bill in the list when its department no longer exists, though a search by
// department name leaves it out, having no name to compare. The dates count only when useDates is
// set.
BoundStatement TransferListStatement(const TransferListTerms& terms)
{
    BoundStatement s(QStringLiteral("SELECT m.fID, m.fDepartId, d.fDepartName, m.fMoveDate, m.fUserId, m.fUserName, "
                                    "m.fDate, m.fAuditorId FROM tAssetMove m "
                                    "LEFT JOIN tDepartment d ON d.fDepartID = m.fDepartId"));
    BillCondition c;
    c.equals(QStringLiteral("d.fDepartName"), terms.departName.trimmed());
    if (terms.useDates)
        c.fromDay(QStringLiteral("m.fMoveDate"), terms.from).throughDay(QStringLiteral("m.fMoveDate"), terms.to);
    return s.append(c.where()).append(QStringLiteral(" ORDER BY m.fMoveDate, m.fID"));
}

TransferDeleteOutcome DeleteTransferBill(Connection& conn, const QString& billId, QString* error)
{
    // fFID is the column SaveTransferBill() fills with the bill number, so it shows whether rows
    // still belong to the bill.
    return DeleteEmptyBill(conn, {"tAssetMove", "tMoveList", "fFID", ""}, billId, error);
}

} // namespace temvora
