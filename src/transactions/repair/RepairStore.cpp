// The repair records' writes and the asset state rule.
#include "transactions/repair/RepairStore.h"

#include "core/Fixed.h"
#include "core/Globals.h"
#include "security/FormParts.h"
#include "transactions/common/BillWrite.h"

namespace temvora {

using security::Tr2;

namespace {

// repairValues builds its ten values in exactly this order, so a column added or moved here must
// be added or moved there too. UpdateRepairRecord also counts on fID and fAssetId coming first,
// because it drops those two by position.
const QString RepairColumns = QStringLiteral(
    "fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult, fUserName, fDate, fAuditorId");

// Only an asset that is not scrapped follows its repairs.
const QString RepairStateSql =
    QStringLiteral("UPDATE tAssetsStock SET fUseStatus = ? WHERE fAssetId = ? AND fUseStatus <> '3'");

// The callers know only that the state update matched no row. That happens both for a scrapped
// asset and for one whose row is gone, so the text names both.
QString repairScrappedText(const QString& asset)
{
    return Tr2("资产“%1”已报废（或已不存在），不能维修！", "The asset \"%1\" is scrapped (or gone); it cannot be repaired!")
        .arg(asset);
}

// Turns the id into what the operator can find on the label. A missing row and a blank barcode
// both end in an empty string, and then the id itself is returned so that the message still names
// something.
QString repairBarcodeOf(Connection& conn, const QString& assetId)
{
    const QVariant v = conn.scalar(QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fAssetId = ?"), {assetId});
    const QString barcode = v.toString().trimmed();
    return barcode.isEmpty() ? assetId : barcode;
}

// The clock the records take: the server's on PostgreSQL, the workstation's on SQLite.
QDateTime repairClock(Connection& conn)
{
    // An invalid answer from the server does not fail the save: control falls through to the
    // workstation's clock below.
    if (conn.isPostgres()) {
        const QDateTime t = conn.scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)")).toDateTime();
        if (t.isValid())
            return t;
    }
    const QDateTime t = QDateTime::currentDateTime();
    // Cuts to whole seconds, as LOCALTIMESTAMP(0) has no fraction either: 10:15:30.750 has msec()
    // 750 and becomes 10:15:30.000.
    return t.addMSecs(-t.time().msec());
}

// The charge comes in separately because r.money is only the typed text; callers turn it into a
// value first and stop if it is no number. Texts are trimmed here, so callers may pass field
// contents as they are.
QVariantList repairValues(Connection& conn, const QString& id, const RepairRecord& r, const QVariant& money)
{
    return {id,
            r.assetId.trimmed(),
            conn.dialect().dateTimeParam(r.repairDate),
            r.shop.trimmed(),
            money,
            r.remark.trimmed(),
            r.repaired ? QStringLiteral("1") : QStringLiteral("0"),
            r.userName.trimmed(),
            conn.dialect().dateParam(r.date),
            r.auditorId.trimmed()};
}

} // namespace

// *valid is written on every path, so callers need not rely on what it held before. Blank text
// gives a null that still has the type Double and counts as valid; text that does not parse gives
// an untyped null with *valid false. Callers must therefore test *valid and not the returned
// value.
QVariant RepairMoneyValue(const QString& text, bool* valid)
{
    *valid = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    // The exact amount typed: a double would lose the cents of one beyond
    // fifteen digits on the server.
    const std::optional<Money> v = Money::parse(t, {.negative = true, .plus = true});
    *valid = v.has_value();
    return v ? v->toValue() : QVariant();
}

// The charge is checked before the transaction opens, so a bad text never takes the write lock.
// Each later refusal returns before the commit, which is what keeps a state change without its
// record from being stored.
RepairWriteResult InsertRepairRecord(Connection& conn, const RepairRecord& record)
{
    RepairWriteResult out;
    bool valid = false;
    const QVariant money = RepairMoneyValue(record.money, &valid);
    if (!valid) {
        out.error = Tr2("请填写费用", "please fill in charge");
        return out;
    }
    // Immediate makes SQLite take the write lock at the start, so no other writer can scrap the
    // asset between the state update and the insert.
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        out.error = conn.lastError();
        return out;
    }
    // The asset's state first, the record's number after it (see DrawBillNumbers).
    int affected = 0;
    if (!conn.exec(RepairStateSql, {record.repaired ? QStringLiteral("1") : QStringLiteral("2"), record.assetId.trimmed()},
                   &affected)) {
        out.error = conn.lastError();
        return out;
    }
    // The update doubles as the check, with no SELECT before it. An asset already "2" that is set
    // to "2" again still counts as one row, so only a scrapped or missing asset gives 0.
    if (affected != 1) {
        // Scrapped (or removed) since the picker listed it: a new repair would be a record of nothing.
        out.error = repairScrappedText(repairBarcodeOf(conn, record.assetId.trimmed()));
        return out;
    }
    QStringList number;
    QString error;
    if (!DrawBillNumbers(conn, QStringLiteral("tRepair"), 1, &number, &error)) {
        out.error = error;
        return out;
    }
    if (!InsertBillRows(conn, QStringLiteral("tRepair"), RepairColumns,
                        {repairValues(conn, number.first(), record, money)}, &error)) {
        out.error = error;
        return out;
    }
    if (!tx.commit()) {
        out.error = conn.lastError();
        return out;
    }
    out.ok = true;
    out.id = number.first();
    out.stateSet = true;
    return out;
}

// Unlike an insert, this saves the record even when the asset's state cannot follow; stateSet
// tells the caller which of the two happened.
RepairWriteResult UpdateRepairRecord(Connection& conn, const RepairRecord& record)
{
    RepairWriteResult out;
    out.id = record.id.trimmed();
    bool valid = false;
    const QVariant money = RepairMoneyValue(record.money, &valid);
    if (!valid) {
        out.error = Tr2("请填写费用", "please fill in charge");
        return out;
    }
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        out.error = conn.lastError();
        return out;
    }
    // Fits the ten insert values to the UPDATE: without the first two, eight remain for the SET
    // list, and the id appended last fills the ninth placeholder, the one in WHERE.
    QVariantList values = repairValues(conn, out.id, record, money);
    values.removeFirst(); // fID
    values.removeFirst(); // fAssetId: a record never changes its asset
    values.append(out.id);
    int affected = 0;
    if (!conn.exec(QStringLiteral("UPDATE tRepair SET fRepairDate = ?, fShop = ?, fMoney = ?, fRemark = ?, fResult = ?, "
                                  "fUserName = ?, fDate = ?, fAuditorId = ? WHERE fID = ?"),
                   values, &affected)) {
        out.error = conn.lastError();
        return out;
    }
    // No row means that the record was deleted while it was being edited. Returning here comes
    // before the state update, so the asset is not touched on behalf of a record that no longer
    // exists.
    if (affected != 1) {
        out.error = Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!");
        return out;
    }
    // The record's own asset, not the opener's idea of it.
    const QVariant asset = conn.scalar(QStringLiteral("SELECT fAssetId FROM tRepair WHERE fID = ?"), {out.id});
    if (!asset.isValid()) {
        out.error = conn.lastError();
        return out;
    }
    if (!conn.exec(RepairStateSql, {record.repaired ? QStringLiteral("1") : QStringLiteral("2"), asset.toString()},
                   &affected)) {
        out.error = conn.lastError();
        return out;
    }
    out.stateSet = affected == 1; // a scrapped asset stays scrapped
    if (!tx.commit()) {
        out.error = conn.lastError();
        return out;
    }
    out.ok = true;
    return out;
}

// A single statement needs no transaction of its own. A failed statement and a record already gone
// both return false and differ only in the text, and error is written without a test, so it must
// not be null.
bool DeleteRepairRecord(Connection& conn, const QString& id, QString* error)
{
    int affected = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM tRepair WHERE fID = ?"), {id.trimmed()}, &affected)) {
        *error = conn.lastError();
        return false;
    }
    if (affected != 1) {
        *error = Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!");
        return false;
    }
    return true;
}

// Works in two passes: first every asset is set to "2", then the numbers are drawn and all records
// are inserted together. The first asset that cannot be sent stops the save before any number is
// drawn.
RepairScanSaveResult SaveRepairSends(Connection& conn, const QStringList& assetIds, const RepairScanSaveOptions& options)
{
    RepairScanSaveResult out;
    auto failed = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.written = 0;
        return out;
    };
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failed(conn.lastError());
    // Read once for the whole save, so all records of one scan file carry the same time.
    const QDateTime now = options.now.isValid() ? options.now : repairClock(conn);
    QString error;
    if (!LockBillAssets(conn, assetIds, &error))
        return failed(error);
    for (qsizetype i = 0; i < assetIds.size(); ++i) {
        // The hook runs before the row's own update. If it refuses row 2, rows 0 and 1 are already
        // changed inside the transaction, which gives a test something to see rolled back.
        if (options.faultHook && !options.faultHook(int(i)))
            return failed(QStringLiteral("fault injected"));
        int affected = 0;
        if (!conn.exec(RepairStateSql, {QStringLiteral("2"), assetIds[i]}, &affected))
            return failed(conn.lastError());
        // This does not catch a repeated id, whose second update matches a row again, so the list
        // must come without duplicates.
        if (affected != 1)
            return failed(repairScrappedText(repairBarcodeOf(conn, assetIds[i])));
    }
    // The records' numbers once every asset is sent (see DrawBillNumbers).
    QStringList numbers;
    if (!DrawBillNumbers(conn, QStringLiteral("tRepair"), int(assetIds.size()), &numbers, &error))
        return failed(error);
    // One record serves as the template for all rows and only assetId changes in the loop. What is
    // not set here keeps its default: repaired false becomes fResult "0", and shop, remark and
    // auditor stay empty.
    RepairRecord r;
    r.repairDate = now;
    // Taken from now and not from a second look at the clock, so a save around midnight cannot
    // give fRepairDate and fDate different days.
    r.date = now.date();
    r.userName = CurrentUserName;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(assetIds.size()));
    for (qsizetype i = 0; i < assetIds.size(); ++i) {
        // numbers and assetIds run in step: the number at i belongs to the asset at i.
        r.assetId = assetIds[i];
        QVariantList v = repairValues(conn, numbers[i], r, QVariant(QMetaType(QMetaType::Double)));
        rows.push_back(std::move(v));
    }
    if (!InsertBillRows(conn, QStringLiteral("tRepair"), RepairColumns, rows, &error))
        return failed(error);
    if (!tx.commit())
        return failed(conn.lastError());
    out.ok = true;
    out.written = int(assetIds.size());
    return out;
}

// Each asset is handled by itself and one without an open repair is no error. With A having two
// open records and B none, A's two are closed and its state set, B is untouched, and the result is
// written 1 and unchanged {B}.
RepairScanSaveResult SaveRepairReturns(Connection& conn, const QStringList& assetIds,
                                       const RepairScanSaveOptions& options)
{
    RepairScanSaveResult out;
    auto failed = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.written = 0;
        // The list describes a save that took place, so it is emptied along with the count when
        // the save is given up.
        out.unchanged.clear();
        return out;
    };
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failed(conn.lastError());
    QString error;
    if (!LockBillAssets(conn, assetIds, &error))
        return failed(error);
    for (qsizetype i = 0; i < assetIds.size(); ++i) {
        if (options.faultHook && !options.faultHook(int(i)))
            return failed(QStringLiteral("fault injected"));
        int closed = 0;
        // A record whose fResult is NULL counts as open. Without COALESCE the comparison would
        // yield NULL and the row would be skipped.
        if (!conn.exec(QStringLiteral("UPDATE tRepair SET fResult = '1' WHERE fAssetId = ? AND COALESCE(fResult, '0') <> '1'"),
                       {assetIds[i]}, &closed))
            return failed(conn.lastError());
        // Starts at 0 for each asset and stays 0 when nothing was closed, since the && then skips
        // the state update. An asset with no open repair thus keeps whatever use status it has.
        int affected = 0;
        if (closed > 0 && !conn.exec(RepairStateSql, {QStringLiteral("1"), assetIds[i]}, &affected))
            return failed(conn.lastError());
        // Counts assets and not records: closing two open records of one asset adds one.
        if (affected == 1)
            ++out.written;
        else
            out.unchanged << assetIds[i];
    }
    if (!tx.commit())
        return failed(conn.lastError());
    out.ok = true;
    return out;
}

} // namespace temvora
