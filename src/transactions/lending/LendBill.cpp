// The lending bill's save, returns, deletion and list statement.
#include "transactions/lending/LendBill.h"

#include "security/FormParts.h"
#include "transactions/common/BillWrite.h"

#include <QHash>
#include <QSet>

namespace temvora {

using security::Tr2;

namespace {

// Messages name a row by its trimmed barcode; a row whose barcode is blank is named by its asset
// id, so the operator can still tell which row is meant.
QString lendRowName(const LendBillRow& r)
{
    return r.barcode.trimmed().isEmpty() ? r.assetId : r.barcode.trimmed();
}

// Shown when saving a stored bill finds no tLendList row under its number.
QString lendGoneText()
{
    return Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!");
}

// Claims the asset for a new lending row: only an asset that is neither lent nor
// scrapped, tested in the one statement that claims it, so a scrapping saved on
// another workstation after this bill was filled cannot be lent past.
bool claimLentAsset(Connection& conn, const LendBillRow& r, QString* error)
{
    // The statement's row count is the whole verdict: 1 means this save now holds the asset, 0
    // means some condition in the WHERE refused it.
    int affected = 0;
    // COALESCE matters because a NULL flag compared with <> gives unknown, which would refuse an
    // asset that was never lent. The NOT EXISTS also refuses an asset whose flag says free while
    // an open lending row still names it.
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = ? "
                                  "AND COALESCE(fStatusFlag, '') <> '2' AND COALESCE(fUseStatus, '') <> '3' "
                                  "AND NOT EXISTS (SELECT 1 FROM tLendReport o WHERE o.fAssetId = ? AND o.fReturnFlag = 0)"),
                   {r.assetId, r.assetId}, &affected)) {
        *error = conn.lastError();
        return false;
    }
    // Two new rows for one asset in the same bill also end here: the first claim sets the flag to
    // '2', the second then changes 0 rows and the save is refused.
    if (affected == 1)
        return true;
    // Refused: which state stood in the way only chooses the message.
    const QVariant use = conn.scalar(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {r.assetId});
    // An asset missing from tAssetsStock, or a failed lookup, does not compare equal to "3" and so
    // gets the second message, which covers both lent and gone.
    if (use.toString().trimmed() == QLatin1String("3"))
        *error = ScrappedAssetText(lendRowName(r));
    else
        *error = Tr2("条码为“%1”的资产已被借用（或已不存在），本次保存已撤销！",
                     "The asset with barcode \"%1\" is lent already (or gone); nothing was saved!")
                     .arg(lendRowName(r));
    return false;
}

// The assets of the bill's open rows.
bool openLendAssets(Connection& conn, const QString& lendId, QStringList* assets, QString* error)
{
    // Callers must read this list before they flag or delete the rows, because the query finds
    // rows by fReturnFlag = 0.
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fAssetId FROM tLendReport WHERE fLendList = ? AND fReturnFlag = 0"), {lendId});
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r)
        assets->append(rs.textAt(r, 0));
    return true;
}

} // namespace

QString ScrappedAssetText(const QString& barcode)
{
    return Tr2("条码为“%1”的资产已被报废，本次保存已撤销！", "The asset with barcode \"%1\" is scrapped; nothing was saved!")
        .arg(barcode);
}

// Tries the strict ten-character form first, then two loose forms on the part before the first
// space. "2024-03-05T10:20" is taken by the first test; "2024/3/5 10:20" fails it, is cut to
// "2024/3/5" and matches yyyy/M/d.
QDate LendDateFromText(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // A valid date from left(10) means the text has at least ten characters, so at(10) is read
    // only when an eleventh exists. That character must be a space or a T, otherwise the digits
    // were part of something longer.
    if (d.isValid() && (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')))
        return d;
    const QString day = t.section(QLatin1Char(' '), 0, 0);
    for (const char* format : {"yyyy/M/d", "yyyy-M-d"}) {
        d = QDate::fromString(day, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

// Call this after the lending row has been deleted or flagged returned, and inside the same
// transaction; while that row is still open, the NOT EXISTS finds it and the asset stays lent. An
// asset held by another open row changes nothing and still gives true, so true means the statement
// ran, not that the asset was freed.
bool ReleaseLentAsset(Connection& conn, const QString& assetId, QString* error)
{
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '1' WHERE fAssetId = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM tLendReport o WHERE o.fAssetId = ? AND o.fReturnFlag = 0)"),
                   {assetId, assetId})) {
        *error = conn.lastError();
        return false;
    }
    return true;
}

// Works in a fixed order: check dates, update the header of a stored bill, load its stored rows,
// lock the assets, delete dropped rows, claim new assets and rewrite open rows, draw numbers,
// insert, commit. Each early return leaves before the commit, so nothing written up to that point
// is kept.
LendSaveResult SaveLendBill(Connection& conn, const LendBillHeader& header, const std::vector<LendBillRow>& rows,
                            const LendSaveOptions& options)
{
    LendSaveResult out;
    // Used as the entry date of a new header and of new rows; rewritten rows keep the entry date
    // they have.
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    const Dialect& d = conn.dialect();
    // Fills the shared result and returns a copy, so each failing step can leave with one return
    // statement.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        return out;
    };
    // The dates of every row first: nothing is written for a bill that cannot be stored whole.
    std::vector<std::pair<QDate, QDate>> dates;
    dates.reserve(rows.size());
    for (const LendBillRow& r : rows) {
        const QDate lend = LendDateFromText(r.lendDate);
        const QDate plan = LendDateFromText(r.planDate);
        // A blank planned date passes and stays an invalid QDate in the pair, while a blank lend
        // date is refused. The pairs are stored in row order, so dates[i] belongs to rows[i]
        // further down.
        if (!lend.isValid() || (!r.planDate.trimmed().isEmpty() && !plan.isValid()))
            return fail(Tr2("条码为“%1”的借出日期或预计归还日期不是日期，不能保存！",
                            "The lend or planned return date of barcode \"%1\" is no date; the bill cannot be saved!")
                            .arg(lendRowName(r)));
        dates.emplace_back(lend, plan);
    }

    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    QString error;
    QString lendId = header.lendId.trimmed();
    // The header record carries the asset of the bill's first row; a bill without rows stores an
    // empty one.
    const QString firstAsset = rows.empty() ? QString() : rows.front().assetId.trimmed();
    // Counts the rows without a key. The same test decides below which rows are queued for
    // insertion, so the count equals the size of that queue and of the numbers drawn for it.
    int fresh = 0;
    QStringList claimed;
    for (const LendBillRow& r : rows) {
        fresh += r.key.trimmed().isEmpty() ? 1 : 0;
        claimed << r.assetId;
    }
    // An empty bill number is what makes the bill new. It decides between updating the header here
    // and inserting one at the end, once a number exists.
    const bool isNew = lendId.isEmpty();
    if (!isNew) {
        int affected = 0;
        if (!conn.exec(QStringLiteral("UPDATE tLendList SET fAssetId = ?, fPerson = ?, fLendDate = ?, "
                                      "fReturnPlanDate = ?, fAuditorId = ? WHERE fLendID = ?"),
                       {firstAsset, header.person, d.dateParam(header.lendDate), d.dateParam(header.planDate),
                        header.auditorId, lendId},
                       &affected))
            return fail(conn.lastError());
        // No header was changed under this number, so the bill is treated as deleted and its rows
        // are not touched.
        if (affected != 1)
            return fail(lendGoneText());
    }

    // The stored rows: open ones are rewritten, returned ones kept, the others deleted.
    QHash<QString, std::pair<QString, bool>> stored; // fID -> (asset, open)
    // A new bill has no stored rows, so the map stays empty and any row that arrives with a key is
    // refused below as deleted elsewhere.
    if (!isNew) {
        const Recordset rs = conn.query(
            QStringLiteral("SELECT fID, fAssetId, fReturnFlag FROM tLendReport WHERE fLendList = ?"), {lendId});
        if (!rs.isOpen())
            return fail(rs.error());
        for (int r = 0; r < rs.recordCount(); ++r) {
            // Keys are trimmed here and on the incoming rows, so that padding in either cannot
            // make a kept row look dropped.
            stored.insert(rs.textAt(r, 0).trimmed(), {rs.textAt(r, 1), rs.valueAt(r, 2).toLongLong() == 0});
            // Assets of stored rows join the list too, since dropping such a row may release its
            // asset in this same save.
            claimed << rs.textAt(r, 1);
        }
    }
    // One call covers the incoming and the stored assets, before the first asset flag is changed.
    if (!LockBillAssets(conn, claimed, &error))
        return fail(error);
    QSet<QString> kept;
    for (const LendBillRow& r : rows)
        if (!r.key.trimmed().isEmpty())
            kept.insert(r.key.trimmed());
    // Deletions come before claims, so an asset whose old open row was dropped can be entered
    // again as a new row in the same save: it is released here and claimed below.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        if (!conn.exec(QStringLiteral("DELETE FROM tLendReport WHERE fID = ?"), {it.key()}))
            return fail(conn.lastError());
        // The row is already gone at this point, so the release no longer counts it as open. A
        // dropped row that was returned earlier has nothing to release.
        if (it.value().second && !ReleaseLentAsset(conn, it.value().first, &error))
            return fail(error);
    }

    // New rows are collected here and written together after the loop, when their numbers and the
    // bill's number are known.
    std::vector<QVariantList> inserts;
    inserts.reserve(size_t(fresh));
    for (size_t i = 0; i < rows.size(); ++i) {
        const LendBillRow& r = rows[i];
        const QString key = r.key.trimmed();
        const QVariant lend = d.dateParam(dates[i].first), plan = d.dateParam(dates[i].second);
        if (key.isEmpty()) {
            if (!claimLentAsset(conn, r, &error))
                return fail(error);
            // The values follow the column list of the tLendReport insert at the end; change both
            // together. Position 0 (fID) and, for a new bill, position 1 (fLendList) are still
            // blank and are filled in after the numbers are drawn.
            inserts.push_back({QString(), lendId, r.assetId.trimmed(), r.barcode.trimmed(), lend,
                               header.person, header.departmentName, plan, 0, header.userName, d.dateParam(today)});
        } else {
            const auto found = stored.constFind(key);
            // The map holds this bill's rows only, so a key that is missing from it was removed
            // since the bill was filled, or belongs to a different bill.
            if (found == stored.cend())
                return fail(Tr2("条码为“%1”的明细已在别处删除，本次保存已撤销！",
                                "The row of barcode \"%1\" was deleted elsewhere; nothing was saved!")
                                .arg(lendRowName(r)));
            // A returned row is skipped without error and keeps its old borrower and dates. The
            // asset id of a stored row is not rewritten, so a different asset needs a new row.
            if (found.value().second
                && !conn.exec(QStringLiteral("UPDATE tLendReport SET fBarcode = ?, fLendDate = ?, fPerson = ?, "
                                             "fDepartmentName = ?, fReturnPlanDate = ? WHERE fID = ? AND fReturnFlag = 0"),
                              {r.barcode.trimmed(), lend, header.person, header.departmentName, plan, key}))
                return fail(conn.lastError());
        }
        // Runs after the row's own work, so a test can stop the save with earlier rows already
        // processed and check that they are undone.
        if (options.faultHook && !options.faultHook(i))
            return fail(Tr2("保存在第%1行失败。", "The save failed at row %1.").arg(i + 1));
    }
    // The numbers once every asset is claimed.
    QStringList numbers;
    // A new bill draws one number for tLendList and fresh + 1 from the tLendReport numbers. With 3
    // new rows that is 4: the first becomes the header's fID, the other three go to the rows.
    if (isNew) {
        QStringList bill;
        if (!DrawBillNumbers(conn, QStringLiteral("tLendList"), 1, &bill, &error)
            || !DrawBillNumbers(conn, QStringLiteral("tLendReport"), fresh + 1, &numbers, &error))
            return fail(error);
        lendId = bill.first();
        const QString headerId = numbers.takeFirst();
        if (!InsertBillRows(conn, QStringLiteral("tLendList"),
                            QStringLiteral("fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, fReturnFlag, "
                                           "fUserName, fDate, fAuditorId"),
                            {{headerId, lendId, firstAsset, header.person, d.dateParam(header.lendDate),
                              d.dateParam(header.planDate), 0, header.userName, d.dateParam(today), header.auditorId}},
                            &error))
            return fail(error);
    } else if (fresh > 0 && !DrawBillNumbers(conn, QStringLiteral("tLendReport"), fresh, &numbers, &error)) {
        return fail(error);
    }
    // Numbers and queued rows match one to one, as takeFirst has already removed the header's
    // number.
    for (qsizetype n = 0; n < qsizetype(inserts.size()); ++n) {
        inserts[size_t(n)][0] = numbers.at(n);
        inserts[size_t(n)][1] = lendId;
    }
    if (!InsertBillRows(conn, QStringLiteral("tLendReport"),
                        QStringLiteral("fID, fLendList, fAssetId, fBarcode, fLendDate, fPerson, fDepartmentName, "
                                       "fReturnPlanDate, fReturnFlag, fUserName, fDate"),
                        inserts, &error))
        return fail(error);
    if (!tx.commit())
        return fail(conn.lastError());
    out.ok = true;
    out.lendId = lendId;
    return out;
}

// Reading the open row first gives both the asset to release and the answer for *returned. That
// flag is set only after the commit, so a failure never reports a return.
bool ReturnLendRow(Connection& conn, const QString& rowKey, bool* returned, QString* error)
{
    *returned = false;
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *error = conn.lastError();
        return false;
    }
    const Recordset open = conn.query(
        QStringLiteral("SELECT fAssetId FROM tLendReport WHERE fID = ? AND fReturnFlag = 0"), {rowKey.trimmed()});
    if (!open.isOpen()) {
        *error = open.error();
        return false;
    }
    // Not an error: the call succeeds with *returned false, and the transaction ends without
    // having written anything.
    if (open.recordCount() == 0)
        return true; // returned already, or gone
    const QString asset = open.textAt(0, 0);
    // The row must be flagged before the release, which would otherwise still find it open.
    if (!conn.exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 1 WHERE fID = ?"), {rowKey.trimmed()})
        || !ReleaseLentAsset(conn, asset, error)) {
        // A failed release has written its own text; the connection's error fills in when the text
        // is still empty.
        if (error->isEmpty())
            *error = conn.lastError();
        return false;
    }
    if (!tx.commit()) {
        *error = conn.lastError();
        return false;
    }
    *returned = true;
    return true;
}

// Collects the open rows' assets, flags the rows and the header, then releases each asset. A
// number that matches no bill changes nothing and still returns true.
bool ReturnLendBill(Connection& conn, const QString& lendId, QString* error)
{
    const QString id = lendId.trimmed();
    Transaction tx(conn, Transaction::Immediate);
    QStringList assets;
    if (!tx.isActive() || !openLendAssets(conn, id, &assets, error)) {
        if (error->isEmpty())
            *error = conn.lastError();
        return false;
    }
    // Once this has run, the bill's rows can no longer be told apart as just returned or returned
    // before, which is why the assets were read first.
    if (!conn.exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 1 WHERE fLendList = ? AND fReturnFlag = 0"), {id})
        || !conn.exec(QStringLiteral("UPDATE tLendList SET fReturnFlag = 1 WHERE fLendID = ?"), {id})) {
        *error = conn.lastError();
        return false;
    }
    // An asset that appears twice in the list is merely released twice, with the same result.
    for (const QString& a : assets)
        if (!ReleaseLentAsset(conn, a, error))
            return false;
    if (!tx.commit()) {
        *error = conn.lastError();
        return false;
    }
    return true;
}

// Same order as the return of a whole bill: note the open assets, remove the rows, then release.
// Rows returned earlier are deleted as well, but their assets are not touched.
LendDeleteOutcome DeleteLendBill(Connection& conn, const QString& lendId, QString* error)
{
    const QString id = lendId.trimmed();
    Transaction tx(conn, Transaction::Immediate);
    QStringList assets;
    if (!tx.isActive() || !openLendAssets(conn, id, &assets, error)) {
        if (error->isEmpty())
            *error = conn.lastError();
        return LendDeleteOutcome::Failed;
    }
    int headers = 0, rows = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM tLendReport WHERE fLendList = ?"), {id}, &rows)
        || !conn.exec(QStringLiteral("DELETE FROM tLendList WHERE fLendID = ?"), {id}, &headers)) {
        *error = conn.lastError();
        return LendDeleteOutcome::Failed;
    }
    for (const QString& a : assets)
        if (!ReleaseLentAsset(conn, a, error))
            return LendDeleteOutcome::Failed;
    if (!tx.commit()) {
        *error = conn.lastError();
        return LendDeleteOutcome::Failed;
    }
    // Gone needs both counts to be 0; rows left without a header, or a header without rows, still
    // count as Deleted.
    return headers + rows == 0 ? LendDeleteOutcome::Gone : LendDeleteOutcome::Deleted;
}

BoundStatement LendListStatement(const LendListTerms& t)
{
    BillCondition c;
    c.equals(QStringLiteral("a.fAssetId"), t.assetId.trimmed())
        .equals(QStringLiteral("a.fBarcode"), t.barcode.trimmed())
        .equals(QStringLiteral("a.fDepartmentName"), t.departmentName.trimmed())
        .equals(QStringLiteral("a.fPerson"), t.person.trimmed());
    // Without useDates both days are ignored, even when they are set.
    if (t.useDates)
        c.fromDay(QStringLiteral("a.fLendDate"), t.from).throughDay(QStringLiteral("a.fLendDate"), t.to);
    // If a bill's view rows have fFid 7, 8 and 9, the join keeps only row 9. The filters apply to
    // that row, so a barcode found only on row 7 does not bring up the bill.
    BoundStatement s(QStringLiteral(
        "SELECT a.fID, a.fAssetId, a.fLendId, a.fBarcode, a.fModSpec, a.fStyleName, a.fDepartmentName, a.fPerson, "
        "a.fLendDate, a.fReturnPlanDate, a.fReturnDate, a.lendListReturnFlag, a.fUserName, a.fDate "
        "FROM v_lendlist a JOIN (SELECT fID, fLendId, MAX(fFid) AS fTopFid FROM v_lendlist GROUP BY fID, fLendId) z "
        "ON a.fFid = z.fTopFid"));
    BoundStatement where = c.where();
    QString state;
    switch (t.state) {
    case LendState::Any: break;
    case LendState::Returned: state = QStringLiteral("a.lendListReturnFlag <> 0"); break;
    case LendState::Out: state = QStringLiteral("a.lendListReturnFlag = 0"); break;
    // A bill without a planned date is never overdue, since NULL < ? is not true in SQL.
    case LendState::Overdue: state = QStringLiteral("a.lendListReturnFlag = 0 AND a.fReturnPlanDate < ?"); break;
    }
    // The state is added as text behind the bound terms, so it opens the WHERE clause itself when
    // no other term was given.
    if (!state.isEmpty()) {
        where.text += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + state;
        // The day goes last in the values because its placeholder is last in the text; a term
        // added after it would need its value after this one.
        if (t.state == LendState::Overdue)
            where.values << t.today.toString(QStringLiteral("yyyy-MM-dd"));
    }
    s.append(where);
    s.append(QStringLiteral(" ORDER BY a.fLendDate, a.fLendId"));
    return s;
}

} // namespace temvora
