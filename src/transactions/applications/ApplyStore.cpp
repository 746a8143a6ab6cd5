// The applications' save, gate, audit, delete and execution into the bills.
#include "transactions/applications/ApplyStore.h"

#include "core/Fixed.h"
#include "core/Globals.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "transactions/common/BillWrite.h"
#include "transactions/lending/LendBill.h"
#include "transactions/repair/RepairStore.h"
#include "transactions/scrap/ScrapBill.h"
#include "transactions/transfer/TransferBill.h"

namespace temvora {

using security::Tr2;

namespace {

// Each entry gives the header table, the rows table, the row column that holds the header's fID,
// and the key under which HasOperateRight looks up the rights. The SQL below is assembled from
// these names, so they must match the schema exactly.
const ApplyTables applyQuitTables{"tAssetQuitApply", "tAssetQuitApplyDet", "fFID", "mnuAssetQuitApply"};
const ApplyTables applyLendTables{"tAssetLendApply", "tAssetLendApplyDet", "fFID", "mnuAssetLendApply"};
const ApplyTables applyMoveTables{"tAssetMoveApply", "tAssetMoveApplyDet", "fFid", "mnuAssetMoveApply"};
const ApplyTables applyRepairTables{"tAssetRepairApply", "tAssetRepairApplyDet", "fFID", "mnuRepairApply"};

QString applyGoneText()
{
    return QStringLiteral("申请单没找到！");
}

QString applyNoRightText()
{
    return Tr2("您没有执行此操作的权限！", "You have no right to do this!");
}

// A stored date (a date value on PostgreSQL, ISO text on SQLite) as a day.
QDate applyDay(const QVariant& v)
{
    // Both date types reduce to the plain day, so a stored time of day is dropped; anything else
    // is read as text by the parser that also reads the typed dates.
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate();
    return ApplyDateFromText(v.toString());
}

// Turns a stored date into ISO text for the bill fields that take text, such as 2024-03-05. A
// missing or unreadable date becomes an empty string.
QString applyDayText(const QVariant& v)
{
    const QDate d = applyDay(v);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Empty values are stored as empty texts, never as NULL.
QVariant applyText(const QString& s)
{
    // A null QString would otherwise travel on as a null value, so it is replaced by an empty text
    // here; other strings lose their outer blanks.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s.trimmed());
}

// The name a row goes by in messages: its barcode, or the asset id when the barcode is blank.
QString applyRowName(const ApplyRow& r)
{
    return r.barcode.trimmed().isEmpty() ? r.assetId.trimmed() : r.barcode.trimmed();
}

// The header's own columns (after fID) and their values for a save.
void applyHeaderColumns(Connection& conn, ApplyKind kind, const ApplyHeader& h, QStringList* cols, QVariantList* values)
{
    *cols = {QStringLiteral("fUserId"), QStringLiteral("fUserName"), QStringLiteral("fDate"), QStringLiteral("fMemo")};
    *values = {applyText(h.userId), applyText(h.userName), conn.dialect().dateParam(ApplyDateFromText(h.date)),
               applyText(h.memo)};
    // Lending and repair add nothing here: their person, department, plan date and shop are stored
    // on the rows by applyRowColumns. Column and value must be appended in pairs, because the save
    // matches them by position.
    if (kind == ApplyKind::Quit) {
        cols->append(QStringLiteral("fQuitId"));
        values->append(applyText(h.quitId));
    } else if (kind == ApplyKind::Move) {
        cols->append(QStringLiteral("fDepartId"));
        values->append(applyText(h.departId));
    }
}

// A row's own columns (after fID and the link) and their values.
void applyRowColumns(Connection& conn, ApplyKind kind, const ApplyHeader& h, const ApplyRow& r, QStringList* cols,
                     QVariantList* values)
{
    // The lists built here are matched by position, so a new column needs its value at the same
    // place. Header fields are copied onto each row, which is why a save rewrites the kept rows
    // even when only the header changed.
    const Dialect& d = conn.dialect();
    const QVariant date = d.dateParam(ApplyDateFromText(h.date));
    switch (kind) {
    // A blank residual value falls back to Money(). Text that is no number also ends there, but
    // CheckApplication has refused it before, except on removed rows, whose values are never
    // written.
    case ApplyKind::Quit: {
        *cols = {QStringLiteral("fAssetId"), QStringLiteral("fCost")};
        // The residual value as the exact amount typed: a double would lose the
        // cents of one beyond fifteen digits on the server.
        const std::optional<Money> cost = Money::parse(r.cost, {.negative = true, .plus = true});
        *values = {applyText(r.assetId), cost.value_or(Money()).toValue()};
        break;
    }
    case ApplyKind::Lend:
        *cols = {QStringLiteral("fAssetId"), QStringLiteral("fbarcode"), QStringLiteral("fPerson"),
                 QStringLiteral("fDepartmentName"), QStringLiteral("fLendDate"), QStringLiteral("fReturnPlanDate"),
                 QStringLiteral("fUserId"), QStringLiteral("fUserName")};
        *values = {applyText(r.assetId), applyText(r.barcode), applyText(h.person), applyText(h.departmentName), date,
                   d.dateParam(ApplyDateFromText(h.planDate)), applyText(h.userId), applyText(h.userName)};
        break;
    // The new department, site, keeper and user come from the header and are the same on each row
    // written; the old ones come from the row itself. runMoveApply relies on this when it reads
    // the new site, keeper and user from the first row alone.
    case ApplyKind::Move:
        *cols = {QStringLiteral("fAssetId"), QStringLiteral("fDepartId"), QStringLiteral("fOldDepartId"),
                 QStringLiteral("fSiteId"), QStringLiteral("fOldSiteId"), QStringLiteral("fKeeperId"),
                 QStringLiteral("fOldKeeperId"), QStringLiteral("fActiveUserId"), QStringLiteral("fOldActiveUserId"),
                 QStringLiteral("fMoveDate")};
        *values = {applyText(r.assetId), applyText(h.departId), applyText(r.oldDepartId), applyText(h.siteId),
                   applyText(r.oldSiteId), applyText(h.keeperId), applyText(r.oldKeeperId), applyText(h.activeUserId),
                   applyText(r.oldActiveUserId), date};
        break;
    // A shop on the row wins over the one in the header. With "A" in the header, rows holding ""
    // and "B" are stored with "A" and "B".
    case ApplyKind::Repair:
        *cols = {QStringLiteral("fAssetId"), QStringLiteral("fShop"), QStringLiteral("fMemo")};
        *values = {applyText(r.assetId), applyText(r.shop.trimmed().isEmpty() ? h.shop : r.shop), applyText(h.memo)};
        break;
    }
}

} // namespace

// Returns a reference to one of the constants above, so it stays valid for the whole run. Repair
// leaves the switch and is answered by the last line, which gives every path a result.
const ApplyTables& ApplyTablesOf(ApplyKind kind)
{
    switch (kind) {
    case ApplyKind::Quit: return applyQuitTables;
    case ApplyKind::Lend: return applyLendTables;
    case ApplyKind::Move: return applyMoveTables;
    case ApplyKind::Repair: break;
    }
    return applyRepairTables;
}

// Applications use the lending bill's date parser, so a text accepted here is read the same way
// there. Text that is no date gives an invalid QDate, which callers must test for.
QDate ApplyDateFromText(const QString& text)
{
    return LendDateFromText(text);
}

// Returns the first objection, or an empty string when the application may be saved. Required
// fields come first, then the form of the dates, then the residual values. It looks at the passed
// values only and never at the database, so state and concurrent changes are left to
// SaveApplication.
QString CheckApplication(ApplyKind kind, const ApplyHeader& h, const std::vector<ApplyRow>& rows)
{
    const bool noDate = h.date.trimmed().isEmpty();
    switch (kind) {
    case ApplyKind::Quit:
        if (h.quitId.trimmed().isEmpty())
            return Tr2("请选择一种报废方式", "Please choose the disposal method");
        if (noDate)
            return Tr2("请填写报废日期", "Please Enter the date");
        break;
    case ApplyKind::Lend:
        if (noDate)
            return Tr2("请填写借用日期", "Please input the lend date");
        if (h.departmentName.trimmed().isEmpty())
            return Tr2("请输入部门", "Please choose the Department");
        if (h.person.trimmed().isEmpty())
            return Tr2("请输入借用人姓名", "Please Enter the Lender's Name");
        break;
    case ApplyKind::Move:
        if (noDate)
            return Tr2("请填写转移日期", "Please input the transfer date");
        if (h.departId.trimmed().isEmpty())
            return Tr2("请输入部门", "Please choose the Department");
        if (h.siteId.trimmed().isEmpty())
            return Tr2("请输入存放地", "Please enter the store");
        break;
    case ApplyKind::Repair:
        if (noDate)
            return Tr2("请填写维修日期", "Please input the repair date");
        break;
    }
    const auto notADate = [](const QString& t) {
        return Tr2("“%1”不是日期，请重新填写！", "\"%1\" is no date; please enter it again!").arg(t.trimmed());
    };
    // The switch has already refused a blank date for every kind, so an invalid result here means
    // text that was typed but cannot be read.
    if (!ApplyDateFromText(h.date).isValid())
        return notADate(h.date);
    // The planned return date is optional: blank passes, but text that is there must be a date.
    if (kind == ApplyKind::Lend && !h.planDate.trimmed().isEmpty() && !ApplyDateFromText(h.planDate).isValid())
        return notADate(h.planDate);
    if (kind == ApplyKind::Quit) {
        for (const ApplyRow& r : rows) {
            // Rows marked as removed are not judged, since they are about to be deleted, and a
            // blank value is allowed. The parser options accept a leading minus or plus, so "-5"
            // and "+5" pass while "abc" is refused with the row's name.
            if (!r.removed && !r.cost.trimmed().isEmpty() && !Money::parse(r.cost, {.negative = true, .plus = true}))
                return Tr2("条码为“%1”的残值不是数字，不能保存！", "The residual value of barcode \"%1\" is no number!")
                    .arg(applyRowName(r));
        }
    }
    return QString();
}

// Saves header and rows in one transaction. An empty header id makes a new application, otherwise
// the stored one is changed while its state is still '0'. Removed rows are deleted, rows with a
// key are updated and the others are inserted under new numbers. On success out.keys runs parallel
// to rows, so the caller can give each row its stored key.
ApplySaveResult SaveApplication(Connection& conn, ApplyKind kind, const ApplyHeader& header,
                                const std::vector<ApplyRow>& rows, const ApplySaveOptions& options)
{
    ApplySaveResult out;
    const ApplyTables& t = ApplyTablesOf(kind);
    const QString headerTable = QLatin1String(t.header), rowsTable = QLatin1String(t.rows),
                  link = QLatin1String(t.rowLink);
    // Clears the keys because they may already hold numbers of rows that were never committed; a
    // caller adopting them would later update rows that do not exist.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.keys.clear();
        return out;
    };
    // Every cell is checked before anything is written.
    const QString refused = CheckApplication(kind, header, rows);
    if (!refused.isEmpty())
        return fail(refused);

    // Opened before any number is drawn, so the numbers, the header and the rows belong to the
    // same transaction. Each failure below returns before the commit.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    QStringList cols;
    QVariantList values;
    applyHeaderColumns(conn, kind, header, &cols, &values);
    QString id = header.id.trimmed();
    QString error;
    // A new application starts in state '0', the only state in which it can be changed, deleted or
    // audited. The id and state are put in front of the values in the same order as "fID, fState"
    // in front of the columns.
    if (id.isEmpty()) {
        QStringList number;
        if (!DrawBillNumbers(conn, headerTable, 1, &number, &error))
            return fail(error);
        id = number.first();
        if (!InsertBillRows(conn, headerTable, QStringLiteral("fID, fState, ") + cols.join(QStringLiteral(", ")),
                            {QVariantList{id, QStringLiteral("0")} + values}, &error))
            return fail(error);
    } else {
        int affected = 0;
        // Joining with " = ?, " leaves the last column bare, and the " = ?" after %2 completes it:
        // two columns a and b give "a = ?, b = ?". The state test sits in the same statement as
        // the change, so an audit made since the editor was opened cannot be overwritten.
        if (!conn.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE fID = ? AND fState = '0'")
                           .arg(headerTable, cols.join(QStringLiteral(" = ?, "))),
                       values + QVariantList{id}, &affected))
            return fail(conn.lastError());
        // No row matched, either because the application is gone or because its state is no longer
        // '0'. The state is read again only to choose the message; the save fails in both cases.
        if (affected != 1) {
            bool ok = false;
            const QString state = ReadApplyState(conn, kind, id, &ok);
            if (!ok)
                return fail(conn.lastError());
            if (state.isEmpty())
                return fail(Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!"));
            return fail(QStringLiteral("审核后不可修改！"));
        }
    }

    // Counts the rows that need a number: not removed and without a key. Of three rows with keys
    // "", "R5" and "", the last one removed, only the first counts. The numbers are then drawn in
    // a single call.
    int fresh = 0;
    for (const ApplyRow& r : rows)
        fresh += (!r.removed && r.key.trimmed().isEmpty()) ? 1 : 0;
    QStringList numbers;
    if (fresh > 0 && !DrawBillNumbers(conn, rowsTable, fresh, &numbers, &error))
        return fail(error);
    // One entry for each row passed in, removed ones included, so that the indexes agree. A
    // removed row keeps an empty key.
    out.keys.assign(rows.size(), QString());
    std::vector<QVariantList> inserts;
    inserts.reserve(size_t(fresh));
    QStringList rowCols;
    int next = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ApplyRow& r = rows[i];
        const QString key = r.key.trimmed();
        QVariantList rowValues;
        applyRowColumns(conn, kind, header, r, &rowCols, &rowValues);
        // A row that was added and removed before it was ever saved has no key and needs no
        // statement. The number of deleted rows is not checked, as a row already gone is the
        // result wanted.
        if (r.removed) {
            if (!key.isEmpty()
                && !conn.exec(QStringLiteral("DELETE FROM %1 WHERE fID = ? AND %2 = ?").arg(rowsTable, link), {key, id}))
                return fail(conn.lastError());
        } else if (!key.isEmpty()) {
            // The link column in the condition confines the update to rows of this application,
            // even if a key from another one were passed. Unlike a deletion, an update that finds
            // no row stops the whole save, because the user's values would otherwise be lost
            // silently.
            int affected = 0;
            if (!conn.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE fID = ? AND %3 = ?")
                               .arg(rowsTable, rowCols.join(QStringLiteral(" = ?, ")), link),
                           rowValues + QVariantList{key, id}, &affected))
                return fail(conn.lastError());
            if (affected != 1)
                return fail(Tr2("条码为“%1”的明细已在别处删除，本次保存已撤销！",
                                "The row of barcode \"%1\" was deleted elsewhere; nothing was saved!")
                                .arg(applyRowName(r)));
            out.keys[i] = key;
        } else {
            // Reached under the same condition that was counted in fresh, so next cannot run past
            // the drawn numbers. The rows are collected and inserted together after the loop.
            const QString number = numbers.at(next++);
            inserts.push_back(QVariantList{number, id} + rowValues);
            out.keys[i] = number;
        }
        // The hook runs after each row, removed ones too, and returning false abandons the save
        // before the commit. It gets the index from 0 while the message counts from 1: index 2 is
        // reported as row 3.
        if (options.faultHook && !options.faultHook(i))
            return fail(Tr2("保存在第%1行失败。", "The save failed at row %1.").arg(i + 1));
    }
    if (!inserts.empty()) {
        // rowCols holds the kind's columns: the loop above set them.
        if (!InsertBillRows(conn, rowsTable, QStringLiteral("fID, %1, ").arg(link) + rowCols.join(QStringLiteral(", ")),
                            inserts, &error))
            return fail(error);
    }
    if (!tx.commit())
        return fail(conn.lastError());
    // Success and the id are set only once the commit has gone through, so a failed save never
    // hands out the id of a new application.
    out.ok = true;
    out.id = id;
    return out;
}

// Returns an empty string both when the query fails and when the application does not exist. Pass
// ok to tell the two apart: it is false only for the failed query; it may be null.
QString ReadApplyState(Connection& conn, ApplyKind kind, const QString& id, bool* ok)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fState FROM %1 WHERE fID = ?").arg(QLatin1String(ApplyTablesOf(kind).header)),
        {id.trimmed()});
    if (ok)
        *ok = rs.isOpen();
    if (!rs.isOpen() || rs.recordCount() == 0)
        return QString();
    return rs.textAt(0, 0).trimmed();
}

// Returns why a step is not allowed in the given state, or an empty string when it is. States run
// from '0' submitted through '1' audited to '2' executed. Changing, deleting and auditing pass
// only on '0', so the empty state of a missing application is refused as well.
QString ApplyGateMessage(ApplyStep step, const QString& state)
{
    switch (step) {
    case ApplyStep::Update:
        return state == QLatin1String("0") ? QString() : QStringLiteral("审核后不可修改！");
    case ApplyStep::Delete:
        return state == QLatin1String("0") ? QString() : QStringLiteral("审核后不可删除！");
    case ApplyStep::Check:
        return state == QLatin1String("0") ? QString() : QStringLiteral("该申请单已被审核！");
    case ApplyStep::Execute:
        // Execution names the states it refuses instead of the one it accepts. Any other value
        // passes here, but the final update in ExecuteApplication still insists on '1'.
        if (state == QLatin1String("0"))
            return QStringLiteral("请先审核！");
        if (state == QLatin1String("2"))
            return QStringLiteral("该申请单已被生效！");
        if (state.isEmpty())
            return applyGoneText();
        return QString();
    }
    return QString();
}

// Deletes the header first, because its state condition decides whether the application may go at
// all; the rows follow in the same transaction. The reason for a failure is written to error,
// which must not be null.
bool DeleteApplication(Connection& conn, ApplyKind kind, const QString& id, QString* error)
{
    const ApplyTables& t = ApplyTablesOf(kind);
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *error = conn.lastError();
        return false;
    }
    int affected = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE fID = ? AND fState = '0'").arg(QLatin1String(t.header)),
                   {id.trimmed()}, &affected)) {
        *error = conn.lastError();
        return false;
    }
    // Nothing was deleted, so the application is no longer in state '0' or no longer exists.
    // Returning here leaves its rows untouched.
    if (affected != 1) {
        *error = QStringLiteral("审核后不可删除！");
        return false;
    }
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                   {id.trimmed()})
        || !tx.commit()) {
        *error = conn.lastError();
        return false;
    }
    return true;
}

// Moves an application from '0' to '1' and records the current user as auditor, whose id the
// execution later copies onto the bills. The right asked for is separate from the one for
// execution. The error pointer must not be null.
bool AuditApplication(Connection& conn, ApplyKind kind, const QString& id, QString* error)
{
    const ApplyTables& t = ApplyTablesOf(kind);
    if (!HasOperateRight(QLatin1String(t.rightsKey), 7)) {
        *error = applyNoRightText();
        return false;
    }
    // Test and change are one statement, so no transaction is opened. If two users audit at the
    // same moment, only one update finds state '0'; the other changes no row and is told that the
    // application is already audited.
    int affected = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '1', fAuditorId = ?, fAuditor = ? WHERE fID = ? AND fState = '0'")
                       .arg(QLatin1String(t.header)),
                   {applyText(CurrentUserId), applyText(CurrentUserName), id.trimmed()}, &affected)) {
        *error = conn.lastError();
        return false;
    }
    if (affected != 1) {
        *error = QStringLiteral("该申请单已被审核！");
        return false;
    }
    return true;
}

namespace {

// What ExecuteApplication shares with the four run functions. The references point at its own
// locals, so the context must not outlive that call. The run functions report back through out:
// the bill id, the assets passed over, the error, and executed.
struct ApplyRunContext {
    Connection& conn;
    const QString& id;
    const Recordset& head;
    QDate today;
    QDateTime now;
    ApplyExecuteResult& out;
};

// Records the reason and returns false, so that a run function can leave in one statement.
// ExecuteApplication then passes the text on and returns without a commit.
bool applyRunFailed(ApplyRunContext& c, const QString& text)
{
    c.out.error = text;
    return false;
}

QString applyBarcodeOr(const Recordset& rs, int r, int barcodeCol, int assetCol)
{
    const QString b = rs.textAt(r, barcodeCol).trimmed();
    return b.isEmpty() ? rs.textAt(r, assetCol).trimmed() : b;
}

// Scrapping: a closed bill naming the application in fMemo; an asset scrapped
// already (or gone) keeps its own date and mode and is passed over, and with
// every asset passed over no bill is written.
bool runQuitApply(ApplyRunContext& c)
{
    // The bill saved below carries the application id in fMemo, and this count looks for exactly
    // that. It catches an application that already has its bill whatever its own state says. COUNT
    // returns a row even when nothing matches, so an invalid value means that the query failed.
    const QVariant earlier = c.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fMemo = ?"), {c.id});
    if (!earlier.isValid())
        return applyRunFailed(c, c.conn.lastError());
    if (earlier.toLongLong() > 0)
        return applyRunFailed(c, QStringLiteral("该申请单早已被生效！"));
    const Recordset rs = c.conn.query(
        QStringLiteral("SELECT d.fAssetId, d.fCost, a.fBarCode, a.fUseStatus FROM tAssetQuitApplyDet d "
                       "LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId WHERE d.fFID = ? ORDER BY d.fID"),
        {c.id});
    if (!rs.isOpen())
        return applyRunFailed(c, rs.error());
    std::vector<ScrapBillRow> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QVariant use = rs.valueAt(r, 3);
        // The LEFT JOIN keeps rows whose asset no longer exists and gives them a null status, so
        // the null test catches them. An existing asset with a null status is passed over too.
        if (use.isNull() || use.toString().trimmed() == QLatin1String("3")) {
            c.out.skipped << applyBarcodeOr(rs, r, 2, 0);
            continue;
        }
        ScrapBillRow row;
        row.assetId = rs.textAt(r, 0).trimmed();
        row.barcode = applyBarcodeOr(rs, r, 2, 0);
        row.cost = rs.textAt(r, 1);
        row.tick = true;
        row.memo = QStringLiteral("新增");
        rows.push_back(std::move(row));
    }
    // Still a success: ExecuteApplication goes on to mark the application as executed, with an
    // empty bill id and the assets listed in skipped.
    if (rows.empty())
        return true;
    ScrapBillHeader h;
    h.quitId = c.head.trimmed(QStringLiteral("fQuitId"));
    h.date = c.today.toString(Qt::ISODate);
    h.userId = CurrentUserId;
    h.userName = CurrentUserName;
    h.auditorId = c.head.trimmed(QStringLiteral("fAuditorId"));
    // Must stay the bare application id, because the count at the start of this function compares
    // fMemo with it.
    h.memo = c.id;
    h.isOver = true;
    ScrapSaveOptions o;
    o.now = c.now;
    const ScrapSaveResult saved = SaveScrapBill(c.conn, h, rows, o);
    if (!saved.ok)
        return applyRunFailed(c, saved.error);
    c.out.billId = saved.billId;
    return true;
}

// Lending: one lending bill; an asset on an unreturned lending row, scrapped since
// the audit (or gone) is passed over, and with every asset passed over no bill is
// written. The bill's save claims the others, so one scrapped after this read
// refuses the whole execution.
bool runLendApply(ApplyRunContext& c)
{
    // The columns are read by position below, so their order matters. Column 7 is the asset's own
    // id and is null only when the asset is gone; the two states are coalesced to empty text, so
    // here a null state does not exclude an asset. Column 9 counts its lending rows not yet
    // returned.
    const Recordset rs = c.conn.query(
        QStringLiteral("SELECT d.fAssetId, d.fbarcode, d.fPerson, d.fDepartmentName, d.fLendDate, d.fReturnPlanDate, "
                       "d.fUserName, a.fAssetId, COALESCE(a.fStatusFlag, ''), "
                       "(SELECT COUNT(*) FROM tLendReport o WHERE o.fAssetId = d.fAssetId AND o.fReturnFlag = 0), "
                       "COALESCE(a.fUseStatus, '') "
                       "FROM tAssetLendApplyDet d LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId "
                       "WHERE d.fFID = ? ORDER BY d.fID"),
        {c.id});
    if (!rs.isOpen())
        return applyRunFailed(c, rs.error());
    // An application without rows is refused here, which also ensures that row 0 exists for the
    // bill header below.
    if (rs.recordCount() == 0)
        return applyRunFailed(c, applyGoneText());
    std::vector<LendBillRow> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        // Any one of the four conditions is enough to pass the asset over: missing from stock,
        // status flag "2", still out on an earlier lending, or scrapped.
        if (rs.valueAt(r, 7).isNull() || rs.textAt(r, 8).trimmed() == QLatin1String("2")
            || rs.valueAt(r, 9).toLongLong() > 0 || rs.textAt(r, 10).trimmed() == QLatin1String("3")) {
            c.out.skipped << applyBarcodeOr(rs, r, 1, 0);
            continue;
        }
        LendBillRow row;
        row.assetId = rs.textAt(r, 0).trimmed();
        row.barcode = applyBarcodeOr(rs, r, 1, 0);
        row.lendDate = applyDayText(rs.valueAt(r, 4));
        row.planDate = applyDayText(rs.valueAt(r, 5));
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return true;
    // The save writes the same person, department, dates and user name to each row, so row 0 can
    // speak for the bill. It is row 0 of the query and not of the kept rows, so it serves even
    // when that asset was passed over.
    LendBillHeader h;
    h.person = rs.textAt(0, 2).trimmed();
    h.departmentName = rs.textAt(0, 3).trimmed();
    h.lendDate = applyDay(rs.valueAt(0, 4));
    h.planDate = applyDay(rs.valueAt(0, 5));
    h.auditorId = c.head.trimmed(QStringLiteral("fAuditorId"));
    h.userName = rs.textAt(0, 6).trimmed();
    LendSaveOptions o;
    o.today = c.today;
    const LendSaveResult saved = SaveLendBill(c.conn, h, rows, o);
    if (!saved.ok)
        return applyRunFailed(c, saved.error);
    c.out.billId = saved.lendId;
    return true;
}

// Transfer: one transfer bill; the old values are the assets' own at execution.
// An asset scrapped since the audit (or gone) can no longer be moved and is
// passed over, so that the rest still moves and the application is not left
// audited for ever; with every asset passed over no bill is written.
bool runMoveApply(ApplyRunContext& c)
{
    const Recordset rs = c.conn.query(
        QStringLiteral("SELECT d.fAssetId, d.fSiteId, d.fKeeperId, d.fActiveUserId, a.fBarCode, a.fUseStatus "
                       "FROM tAssetMoveApplyDet d LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId "
                       "WHERE d.fFid = ? ORDER BY d.fID"),
        {c.id});
    if (!rs.isOpen())
        return applyRunFailed(c, rs.error());
    QStringList ids, barcodes;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QVariant use = rs.valueAt(r, 5);
        if (use.isNull() || use.toString().trimmed() == QLatin1String("3")) {
            c.out.skipped << applyBarcodeOr(rs, r, 4, 0);
            continue;
        }
        // The two lists run parallel: an asset's barcode sits at the index of its id, so both must
        // be appended together.
        ids << rs.textAt(r, 0).trimmed();
        barcodes << applyBarcodeOr(rs, r, 4, 0);
    }
    // Ends early only when assets were really passed over. An application without any rows has an
    // empty skipped list too, so it goes on and SaveTransferBill decides about the empty list.
    if (ids.isEmpty() && !c.out.skipped.isEmpty())
        return true;
    TransferBillHeader h;
    h.departId = c.head.trimmed(QStringLiteral("fDepartId"));
    // Site, keeper and user are stored on the rows and not in the header, so they are taken from
    // the first one; the guard covers an application without rows.
    if (rs.recordCount() > 0) {
        h.siteId = rs.textAt(0, 1).trimmed();
        h.keeperId = rs.textAt(0, 2).trimmed();
        h.activeUserId = rs.textAt(0, 3).trimmed();
    }
    h.auditorId = c.head.trimmed(QStringLiteral("fAuditorId"));
    // The move keeps the date written on the application, while today is the day of execution. An
    // application dated the 3rd and executed on the 10th passes on both days.
    h.moveDate = applyDayText(c.head.value(QStringLiteral("fDate")));
    h.today = c.today.toString(Qt::ISODate);
    h.userId = c.head.trimmed(QStringLiteral("fUserId"));
    h.userName = c.head.trimmed(QStringLiteral("fUserName"));
    const TransferSaveResult saved = SaveTransferBill(c.conn, h, ids, barcodes);
    if (!saved.ok)
        return applyRunFailed(c, saved.error);
    c.out.billId = saved.billId;
    return true;
}

// Repair: one open repair record per asset, linked from its row; a scrapped (or
// gone) asset is passed over.
bool runRepairApply(ApplyRunContext& c)
{
    const Recordset rs = c.conn.query(
        QStringLiteral("SELECT d.fID, d.fAssetId, d.fShop, d.fMemo, a.fBarCode, a.fUseStatus "
                       "FROM tAssetRepairApplyDet d LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId "
                       "WHERE d.fFID = ? ORDER BY d.fID"),
        {c.id});
    if (!rs.isOpen())
        return applyRunFailed(c, rs.error());
    // Clearing executed makes ExecuteApplication report success before it reaches the marking, so
    // the state stays '1' and the application can be executed again.
    if (rs.recordCount() == 0) {
        c.out.executed = false; // nothing to repair: the application stays audited
        return true;
    }
    // One record is reused for all assets. What is set here is common to them; asset, shop and
    // remark are overwritten for each asset kept, so nothing carries over from the one before.
    RepairRecord rec;
    rec.repairDate = QDateTime(applyDay(c.head.value(QStringLiteral("fDate"))), QTime(0, 0));
    rec.money = QStringLiteral("0");
    rec.userName = c.head.trimmed(QStringLiteral("fUserName"));
    rec.date = c.today;
    rec.auditorId = c.head.trimmed(QStringLiteral("fAuditorId"));
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QVariant use = rs.valueAt(r, 5);
        if (use.isNull() || use.toString().trimmed() == QLatin1String("3")) {
            c.out.skipped << applyBarcodeOr(rs, r, 4, 1);
            continue;
        }
        rec.assetId = rs.textAt(r, 1).trimmed();
        rec.shop = rs.textAt(r, 2);
        rec.remark = rs.textAt(r, 3);
        const RepairWriteResult written = InsertRepairRecord(c.conn, rec);
        if (!written.ok)
            return applyRunFailed(c, written.error);
        // Repair writes one record per asset, so each link is kept on the application row and not
        // in the header. A failure at the third asset also drops the first two, because nothing
        // has been committed yet.
        if (!c.conn.exec(QStringLiteral("UPDATE tAssetRepairApplyDet SET fBillId = ? WHERE fID = ?"),
                         {written.id, rs.textAt(r, 0).trimmed()}))
            return applyRunFailed(c, c.conn.lastError());
    }
    return true;
}

} // namespace

// Checks the right, opens the transaction, reads the header and asks the gate, then lets the
// kind's run function write the bills, and finally marks the application and commits. Bills and
// mark therefore appear together or not at all. Assets passed over do not make it fail; they are
// listed in skipped.
ApplyExecuteResult ExecuteApplication(Connection& conn, ApplyKind kind, const QString& applicationId,
                                      const ApplyExecuteOptions& options)
{
    ApplyExecuteResult out;
    const ApplyTables& t = ApplyTablesOf(kind);
    const QString id = applicationId.trimmed();
    // Drops the bill id and the skipped assets that a run function may already have filled in,
    // since they describe work that is not kept.
    auto fail = [&](const QString& text) {
        out.ok = false;
        out.error = text;
        out.billId.clear();
        out.skipped.clear();
        return out;
    };
    if (!HasOperateRight(QLatin1String(t.rightsKey), 8))
        return fail(applyNoRightText());
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    const Recordset head = conn.query(
        QStringLiteral("SELECT * FROM %1 WHERE fID = ?").arg(QLatin1String(t.header)) + conn.dialect().forUpdate(), {id});
    if (!head.isOpen())
        return fail(head.error());
    // A missing header is handed to the gate as an empty state, which it answers with the message
    // that the application was not found.
    const QString gate = ApplyGateMessage(ApplyStep::Execute, head.recordCount() == 0
                                                                  ? QString()
                                                                  : head.trimmed(QStringLiteral("fState")));
    if (!gate.isEmpty())
        return fail(gate);

    // Set before the run function is called, because runRepairApply may turn it back to false.
    out.executed = true;
    // An invalid time leaves the scrapping's quit date to the database's clock.
    ApplyRunContext c{conn, id, head, options.today.isValid() ? options.today : QDate::currentDate(), options.now, out};
    bool ran = false;
    switch (kind) {
    case ApplyKind::Quit: ran = runQuitApply(c); break;
    case ApplyKind::Lend: ran = runLendApply(c); break;
    case ApplyKind::Move: ran = runMoveApply(c); break;
    case ApplyKind::Repair: ran = runRepairApply(c); break;
    }
    if (!ran)
        return fail(out.error);
    if (!out.executed) {
        out.ok = true;
        return out; // nothing written; the transaction ends without a change
    }
    // The hook runs when the bills are written but the application is not yet marked; returning
    // false abandons both.
    if (options.beforeMark && !options.beforeMark())
        return fail(Tr2("生效失败，未写入任何单据。", "The execution failed; no bill was written."));

    // Marked last: only the execution that still finds it audited keeps its bill.
    const bool withBill = kind != ApplyKind::Repair;
    int affected = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '2', fTransactorId = ?, fTransactor = ?%2 "
                                  "WHERE fID = ? AND fState = '1'")
                       .arg(QLatin1String(t.header), withBill ? QStringLiteral(", fBillId = ?") : QString()),
                   withBill ? QVariantList{applyText(CurrentUserId), applyText(CurrentUserName), applyText(out.billId), id}
                            : QVariantList{applyText(CurrentUserId), applyText(CurrentUserName), id},
                   &affected))
        return fail(conn.lastError());
    // The state is no longer '1', so this execution gives up and its bills are not committed. A
    // state the gate does not know, such as '5', also ends here.
    if (affected != 1)
        return fail(QStringLiteral("该申请单已被生效！"));
    if (!tx.commit())
        return fail(conn.lastError());
    out.ok = true;
    return out;
}

} // namespace temvora
