// The return bill's save, change, deletion and list statement.
#include "transactions/lending/ReturnBill.h"

#include "security/FormParts.h"
#include "transactions/common/BillWrite.h"
#include "transactions/lending/LendBill.h"

#include <QHash>
#include <QSet>

namespace temvora {

using security::Tr2;

namespace {

// Saves, rewrites and deletes return bills, and builds the statement behind their list. A save
// compares the grid with the stored rows by trimmed asset id: rows gone from the grid pass through
// reopenReturnedLending, rows new to it pass through CloseReturnedLendings, and rows on both sides
// keep their lending as it stands. Deletion sends every stored row through the same reopening. The
// helpers write inside the transaction their caller opened and report failure by false and an
// error text; the caller then returns without committing, so updates made before a refusal are not
// kept.
QString returnRowName(const QString& barcode, const QString& assetId)
{
    // A barcode of spaces counts as none, so a message can still name the row: "  " with asset
    // "A7" gives "A7".
    return barcode.trimmed().isEmpty() ? assetId : barcode.trimmed();
}

QString scrappedReturnText(const QString& name)
{
    return Tr2("条码为“%1”的资产已报废，不能撤销它的归还！", "The asset with barcode \"%1\" is scrapped; its return cannot be undone!")
        .arg(name);
}

// Reopens the lending that the return row (of assetId, dated returnDate)
// closed. Refused when the asset was lent again since or is scrapped.
bool reopenReturnedLending(Connection& conn, const QString& assetId, const QString& barcode, const QVariant& returnDate,
                           QString* error, bool* refused = nullptr)
{
    // A refusal and a database failure both return false with a text; only the refused flag tells
    // them apart. The flag is set here and never reset, so the caller must start it at false.
    const auto refuse = [&](const QString& text) {
        *error = text;
        if (refused)
            *refused = true;
        return false;
    };
    const Recordset stock = conn.query(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {assetId});
    if (!stock.isOpen()) {
        *error = stock.error();
        return false;
    }
    // An asset without a stock row is not refused here, and its lending can still be reopened
    // further down.
    if (stock.recordCount() > 0 && stock.text(QStringLiteral("fUseStatus")).trimmed() == QLatin1String("3"))
        return refuse(scrappedReturnText(returnRowName(barcode, assetId)));
    // The return row keeps no reference to the lending it closed, so the pair is found by date.
    // For a return dated 05-10 with returned lendings of 05-01, 05-08 and 05-12, the first row
    // read is the one of 05-08. The greater fID decides between two lendings of the same day.
    const Recordset paired = conn.query(
        QStringLiteral("SELECT fID, fLendList, fLendDate FROM tLendReport WHERE fAssetId = ? AND fReturnFlag <> 0 "
                       "AND fLendDate <= ? ORDER BY fLendDate DESC, fID DESC"),
        {assetId, returnDate});
    if (!paired.isOpen()) {
        *error = paired.error();
        return false;
    }
    // With no matching lending the key stays empty and the date invalid, and the count below then
    // compares lending dates with the return date instead.
    const QString lendRow = paired.recordCount() > 0 ? paired.textAt(0, 0) : QString();
    const QVariant lendDate = paired.recordCount() > 0 ? paired.valueAt(0, 2) : QVariant();
    // Lent again since: an open row, or a row lent after the one this return closed.
    const QVariant later = conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = ? AND fID <> ? AND (fReturnFlag = 0 OR fLendDate > ?)"),
        {assetId, lendRow, lendDate.isValid() ? lendDate : returnDate});
    // A COUNT yields a row even when nothing matches, so an invalid value means the read failed,
    // not that there are zero lendings.
    if (!later.isValid()) {
        *error = conn.lastError();
        return false;
    }
    const auto lentAgain = [&] {
        return refuse(Tr2("条码为“%1”的资产在此后已再次借出，不能撤销它的归还！",
                          "The asset with barcode \"%1\" was lent again since; its return cannot be undone!")
                          .arg(returnRowName(barcode, assetId)));
    };
    if (later.toLongLong() > 0)
        return lentAgain();
    if (lendRow.isEmpty())
        return true; // a return that closed no lending: nothing to reopen
    // The asset goes out again: claimed in the statement that tests it is neither
    // scrapped nor lent (flagged, or on an open row other than the one reopened),
    // so a scrapping or a lending saved after the checks above is not gone past.
    int claimed = 0;
    // The lending row is opened before the stock row is claimed, which is why the NOT EXISTS test
    // leaves out its own fID; without that the claim would always trip over the row just reopened.
    if (!conn.exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 0 WHERE fID = ?"), {lendRow})
        || !conn.exec(QStringLiteral("UPDATE tLendList SET fReturnFlag = 0 WHERE fLendID = ?"), {paired.textAt(0, 1)})
        || !conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = ? "
                                     "AND COALESCE(fUseStatus, '') <> '3' AND COALESCE(fStatusFlag, '') <> '2' "
                                     "AND NOT EXISTS (SELECT 1 FROM tLendReport o WHERE o.fAssetId = ? "
                                     "AND o.fReturnFlag = 0 AND o.fID <> ?)"),
                      {assetId, assetId, lendRow}, &claimed)) {
        *error = conn.lastError();
        return false;
    }
    // No stock row changed although one exists, so one of the conditions in the claim failed. When
    // the asset has no stock row, a count of 0 is expected and accepted.
    if (claimed == 0 && stock.recordCount() > 0) {
        // Refused: which state stood in the way only chooses the message.
        const QVariant use = conn.scalar(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {assetId});
        if (use.toString().trimmed() == QLatin1String("3"))
            return refuse(scrappedReturnText(returnRowName(barcode, assetId)));
        return lentAgain();
    }
    return true;
}

struct StoredReturnRow {
    QString key, assetId, barcode;
    QVariant returnDate;
};

// Appends to out without clearing it, so callers pass an empty vector. The return date is kept as
// the database's own value, ready to be bound again when the lending is looked up.
bool storedReturnRows(Connection& conn, const QString& returnId, std::vector<StoredReturnRow>* out, QString* error)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fID, fAssetId, fBarcode, fReturnDate FROM tReturnReport WHERE fReturnID = ? ORDER BY fID"),
        {returnId});
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r)
        out->push_back({rs.textAt(r, 0), rs.textAt(r, 1), rs.textAt(r, 2), rs.valueAt(r, 3)});
    return true;
}

} // namespace

// Works in two passes: first every asset is marked returned while the lending bills concerned are
// gathered, then those bills are tested. Testing a bill asset by asset would be too early, since a
// later asset of the same call may hold its last open row. An empty list succeeds and changes
// nothing.
bool CloseReturnedLendings(Connection& conn, const QStringList& assetIds, const QStringList& barcodes,
                           QStringList* closedBills, QString* error)
{
    QStringList bills;
    QSet<QString> seen;
    for (qsizetype i = 0; i < assetIds.size(); ++i) {
        const QString& asset = assetIds.at(i);
        // The bill numbers are read before the update, because afterwards the rows no longer match
        // fReturnFlag = 0.
        const Recordset open =
            conn.query(QStringLiteral("SELECT fLendList FROM tLendReport WHERE fAssetId = ? AND fReturnFlag = 0"), {asset});
        if (!open.isOpen()) {
            *error = open.error();
            return false;
        }
        int affected = 0;
        if (open.recordCount() > 0
            && !conn.exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 1 WHERE fAssetId = ? AND fReturnFlag = 0"),
                          {asset}, &affected)) {
            *error = conn.lastError();
            return false;
        }
        // Either the read found no open row or the update found none left to mark. An asset listed
        // twice also ends here: its first turn closes the lending and the second finds nothing
        // open.
        if (open.recordCount() == 0 || affected == 0) {
            *error = Tr2("条码为“%1”的资产未被借用（或已在别处归还），本次保存已撤销！",
                         "The asset with barcode \"%1\" is not lent out (or was returned elsewhere); nothing was saved!")
                         .arg(returnRowName(barcodes.value(i), asset));
            return false;
        }
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '1' WHERE fAssetId = ?"), {asset})) {
            *error = conn.lastError();
            return false;
        }
        for (int r = 0; r < open.recordCount(); ++r) {
            const QString bill = open.textAt(r, 0);
            // Several returned assets can stand on one lending bill; it is listed once, in the
            // order first met.
            if (!seen.contains(bill)) {
                seen.insert(bill);
                bills << bill;
            }
        }
    }
    for (const QString& bill : bills) {
        int affected = 0;
        // The bill closes only when none of its rows is still open. With three rows lent and two
        // returned, the NOT EXISTS fails, nothing is affected and the bill stays open.
        if (!conn.exec(QStringLiteral("UPDATE tLendList SET fReturnFlag = 1 WHERE fLendID = ? AND fReturnFlag = 0 AND NOT EXISTS "
                                      "(SELECT 1 FROM tLendReport o WHERE o.fLendList = ? AND o.fReturnFlag = 0)"),
                       {bill, bill}, &affected)) {
            *error = conn.lastError();
            return false;
        }
        if (affected > 0 && closedBills)
            closedBills->append(bill);
    }
    return true;
}

// The order of the steps matters: dates are checked before the transaction starts, assets are
// locked before their lending state is read, taken-away rows are reopened before added ones are
// closed, and numbers are drawn last. An empty returnId makes a new bill, and the caller learns
// the number from the result.
ReturnSaveResult SaveReturnBill(Connection& conn, const ReturnBillHeader& header, const std::vector<ReturnBillRow>& rows,
                                const ReturnSaveOptions& options)
{
    ReturnSaveResult out;
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    const Dialect& d = conn.dialect();
    // Clears closedBills as well, since a later step or the commit can fail after
    // CloseReturnedLendings has filled it.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.closedBills.clear();
        return out;
    };
    // Runs parallel to rows, one date for each grid row, and is later indexed by the row's place
    // in the grid, not by its place among the added rows.
    std::vector<QDate> dates;
    dates.reserve(rows.size());
    for (const ReturnBillRow& r : rows) {
        const QDate day = LendDateFromText(r.returnDate);
        if (!day.isValid())
            return fail(Tr2("条码为“%1”的归还日期不是日期，不能保存！", "The return date of barcode \"%1\" is no date; the bill cannot be saved!")
                            .arg(returnRowName(r.barcode, r.assetId)));
        dates.push_back(day);
    }

    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    QString error;
    QString returnId = header.returnId.trimmed();
    // The header carries the first grid row's asset id, empty when the grid has no rows.
    const QString firstAsset = rows.empty() ? QString() : rows.front().assetId.trimmed();
    const bool isNew = returnId.isEmpty();

    // Which grid rows are new to the bill.
    std::vector<StoredReturnRow> stored;
    if (!isNew) {
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tReturnList SET fAssetId = ?, fPerson = ?, fReturnDate = ?, fAuditorId = ? "
                                      "WHERE fReturnID = ?"),
                       {firstAsset, header.person, d.dateParam(header.returnDate), header.auditorId, returnId}, &affected))
            return fail(conn.lastError());
        // The header update doubles as the test that the bill still exists; no row affected means
        // it was deleted meanwhile, and the save stops before touching any lending.
        if (affected != 1)
            return fail(Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!"));
        if (!storedReturnRows(conn, returnId, &stored, &error))
            return fail(error);
    }
    QSet<QString> onGrid;
    QStringList touched;
    for (const ReturnBillRow& r : rows) {
        onGrid.insert(r.assetId.trimmed());
        touched << r.assetId;
    }
    // Stored assets are locked too, because a row missing from the grid changes its asset's
    // lending state just as an added one does.
    for (const StoredReturnRow& s : stored)
        touched << s.assetId;
    if (!LockBillAssets(conn, touched, &error))
        return fail(error);
    QSet<QString> storedAssets;
    for (const StoredReturnRow& s : stored) {
        storedAssets.insert(s.assetId.trimmed());
        // A kept row takes only the returner; its stored barcode and return date stay, and its
        // lending is not closed a second time, which CloseReturnedLendings would refuse.
        if (onGrid.contains(s.assetId.trimmed())) {
            if (!conn.exec(QStringLiteral("UPDATE tReturnReport SET fPerson = ? WHERE fID = ?"), {header.person, s.key}))
                return fail(conn.lastError());
            continue;
        }
        // Uses the stored row's date, not the header's, as that is the date by which its lending
        // is paired.
        if (!reopenReturnedLending(conn, s.assetId, s.barcode, s.returnDate, &error))
            return fail(error);
        if (!conn.exec(QStringLiteral("DELETE FROM tReturnReport WHERE fID = ?"), {s.key}))
            return fail(conn.lastError());
    }

    // Holds places in rows. With four grid rows of which the first and third are stored, it
    // becomes {1, 3}, and inserts[0] is then built from rows[1] and dates[1].
    std::vector<size_t> added;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!storedAssets.contains(rows[i].assetId.trimmed()))
            added.push_back(i);

    std::vector<QVariantList> inserts;
    inserts.reserve(added.size());
    QStringList assets, barcodes;
    for (size_t n = 0; n < added.size(); ++n) {
        const size_t i = added[n];
        const ReturnBillRow& r = rows[i];
        // The first two values, fID and fReturnID, are left empty until the numbers are drawn
        // after the lendings are closed.
        inserts.push_back({QString(), QString(), r.assetId.trimmed(), r.barcode.trimmed(), header.person,
                           d.dateParam(dates[i]), header.userName, todayText});
        assets << r.assetId.trimmed();
        barcodes << r.barcode;
        // The hook receives the row's place in the grid counted from 0, while the message counts
        // from 1.
        if (options.faultHook && !options.faultHook(i))
            return fail(Tr2("保存在第%1行失败。", "The save failed at row %1.").arg(i + 1));
    }
    if (!CloseReturnedLendings(conn, assets, barcodes, &out.closedBills, &error))
        return fail(error);
    // The numbers once every lending is closed.
    QStringList numbers;
    if (isNew) {
        QStringList bill;
        // The header's fID comes from the same draw as the row keys, hence the one extra number.
        // Three added rows draw four: the first goes to the header, and the other three line up
        // with inserts.
        if (!DrawBillNumbers(conn, QStringLiteral("tReturnList"), 1, &bill, &error)
            || !DrawBillNumbers(conn, QStringLiteral("tReturnReport"), int(added.size()) + 1, &numbers, &error))
            return fail(error);
        returnId = bill.first();
        const QString headerId = numbers.takeFirst();
        if (!InsertBillRows(conn, QStringLiteral("tReturnList"),
                            QStringLiteral("fID, fReturnID, fAssetId, fPerson, fReturnDate, fUserId, fDate, fAuditorId"),
                            {{headerId, returnId, firstAsset, header.person, d.dateParam(header.returnDate),
                              header.userName, todayText, header.auditorId}},
                            &error))
            return fail(error);
    } else if (!added.empty() && !DrawBillNumbers(conn, QStringLiteral("tReturnReport"), int(added.size()), &numbers, &error)) {
        return fail(error);
    }
    // Numbers and inserts have the same length here, for a new bill because the header's number
    // was already taken off the front.
    for (size_t n = 0; n < inserts.size(); ++n) {
        inserts[n][0] = numbers.at(qsizetype(n));
        inserts[n][1] = returnId;
    }
    if (!InsertBillRows(conn, QStringLiteral("tReturnReport"),
                        QStringLiteral("fID, fReturnID, fAssetId, fBarcode, fPerson, fReturnDate, fUserId, fDate"), inserts,
                        &error))
        return fail(error);
    if (!tx.commit())
        return fail(conn.lastError());
    out.ok = true;
    out.returnId = returnId;
    return out;
}

// Reopens every row's lending before deleting anything. One row that cannot be reopened stops the
// whole bill, and Refused tells the caller that the asset's state was the reason, not the
// database.
ReturnDeleteOutcome DeleteReturnBill(Connection& conn, const QString& returnId, QString* error)
{
    const QString id = returnId.trimmed();
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *error = conn.lastError();
        return ReturnDeleteOutcome::Failed;
    }
    std::vector<StoredReturnRow> stored;
    if (!storedReturnRows(conn, id, &stored, error))
        return ReturnDeleteOutcome::Failed;
    for (const StoredReturnRow& s : stored) {
        bool refused = false;
        if (!reopenReturnedLending(conn, s.assetId, s.barcode, s.returnDate, error, &refused))
            return refused ? ReturnDeleteOutcome::Refused : ReturnDeleteOutcome::Failed;
    }
    int rows = 0, headers = 0;
    // The commit stands last in the chain, so it is tried only when both deletes succeeded.
    if (!conn.exec(QStringLiteral("DELETE FROM tReturnReport WHERE fReturnID = ?"), {id}, &rows)
        || !conn.exec(QStringLiteral("DELETE FROM tReturnList WHERE fReturnID = ?"), {id}, &headers) || !tx.commit()) {
        *error = conn.lastError();
        return ReturnDeleteOutcome::Failed;
    }
    // Gone means that neither rows nor a header were found under this number; a header without
    // rows still counts as Deleted.
    return rows + headers == 0 ? ReturnDeleteOutcome::Gone : ReturnDeleteOutcome::Deleted;
}

// The inner select finds the greatest fFid of each fID and fReturnID pair, and the join keeps just
// that row. The conditions follow the join, so they are tested against the representative row.
BoundStatement ReturnListStatement(const ReturnListTerms& t)
{
    BillCondition c;
    c.equals(QStringLiteral("a.fAssetId"), t.assetId.trimmed())
        .equals(QStringLiteral("a.fBarcode"), t.barcode.trimmed())
        .equals(QStringLiteral("a.fPerson"), t.person.trimmed())
        .fromDay(QStringLiteral("a.fReturnDate"), t.from)
        .throughDay(QStringLiteral("a.fReturnDate"), t.to);
    BoundStatement s(QStringLiteral(
        "SELECT a.fID, a.fAssetId, a.fReturnID, a.fBarcode, a.fModSpec, a.fStyleName, a.fPerson, a.fReturnDate, "
        "a.fUserId, a.fDate FROM v_returnList a JOIN (SELECT fID, fReturnID, MAX(fFid) AS fTopFid FROM v_returnList "
        "GROUP BY fID, fReturnID) z ON a.fFid = z.fTopFid"));
    s.append(c.where());
    s.append(QStringLiteral(" ORDER BY a.fReturnDate, a.fReturnID"));
    return s;
}

} // namespace temvora
