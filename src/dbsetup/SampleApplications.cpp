// Applications of the demonstration register: for each kind (scrapping, lending,
// transfer, repair) one submitted, one audited and one executed application. Each
// executed one is what made a bill the other samples wrote (a closed scrapping
// bill, a transfer bill, a lending bill, open repair records): filed no later
// than that bill, with the bill's assets and what the execution takes from the
// application (disposal mode, department, dates, shops), and the bill names it
// back where it has a place for it (the scrapping bill's fMemo). Runs inside the
// sample data's transaction, after the bills, lending and repairs.
#include "dbsetup/DbSetup.h"

#include "core/Recordset.h"
#include "core/SerialNumbers.h"

#include <QDate>
#include <QStringList>

namespace temvora::dbsetup {

namespace {

struct SampleApplyWriter {
    Connection& conn;
    QString* error;

    bool failed()
    {
        if (error)
            *error = conn.lastError();
        return false;
    }
    bool number(const char* key, QString* out)
    {
        *out = GetNextSerialNo(conn, QLatin1String(key), true, error);
        return !out->isEmpty();
    }
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        const Recordset rs = conn.query(sql, values);
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.textAt(r, 0);
        return out;
    }
    // The header of one application in a state; extra columns after the common ones.
    bool header(const char* table, const QString& id, const QDate& day, const QString& state, const QString& billId,
                const QString& memo, const QString& extraCols = QString(), const QVariantList& extra = {})
    {
        const bool audited = state != QLatin1String("0"), executed = state == QLatin1String("2");
        return conn.exec(QStringLiteral("INSERT INTO %1 (fID, fUserId, fUserName, fDate, fMemo, fState, fAuditorId, fAuditor, "
                                        "fTransactorId, fTransactor, fBillId%2) VALUES (?, 'admin', ?, ?, ?, ?, ?, ?, ?, ?, ?%3)")
                             .arg(QLatin1String(table), extraCols, QString(QStringLiteral(", ?")).repeated(int(extra.size()))),
                         QVariantList{id, QStringLiteral("系统管理员"), conn.dialect().dateParam(day), memo, state,
                                      audited ? QStringLiteral("admin") : QString(),
                                      audited ? QStringLiteral("系统管理员") : QString(),
                                      executed ? QStringLiteral("admin") : QString(),
                                      executed ? QStringLiteral("系统管理员") : QString(), billId}
                             + extra)
               || failed();
    }
};

// The day an executed application was filed on: a few days before its bill.
QDate filedBefore(const QDate& billDay)
{
    return billDay.addDays(-3);
}

} // namespace

bool AddSampleApplications(Connection& conn, const QDate& today, QString* error)
{
    SampleApplyWriter w{conn, error};
    const Dialect& d = conn.dialect();
    // Assets free for requests: in use, in hand, main assets.
    const QStringList free = w.column(QStringLiteral(
        "SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' AND COALESCE(fStatusFlag, '') <> '2' AND fAssetType = '1' "
        "AND NOT EXISTS (SELECT 1 FROM tLendReport o WHERE o.fAssetId = tAssetsStock.fAssetId AND o.fReturnFlag = 0) "
        "ORDER BY fAssetId"));
    if (free.size() < 16)
        return true; // a register too small for the samples
    const QString quitMode = w.column(QStringLiteral("SELECT fQuitID FROM tQuitMode ORDER BY fQuitID")).value(0);
    int next = 0;
    const auto take = [&](int n) { return free.mid(std::exchange(next, next + n), n); };
    QString id, row;

    // Scrapping: submitted and audited on free assets, executed as the closed sample bill.
    for (const auto& [state, days] : {std::pair{"0", 2}, std::pair{"1", 5}}) {
        if (!w.number("tAssetQuitApply", &id)
            || !w.header("tAssetQuitApply", id, today.addDays(-days), QLatin1String(state), QString(),
                         QStringLiteral("陈旧设备报废"), QStringLiteral(", fQuitId"), {quitMode}))
            return false;
        for (const QString& asset : take(2))
            if (!w.number("tAssetQuitApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetQuitApplyDet (fID, fFID, fAssetId, fCost) VALUES (?, ?, ?, ?)"),
                               {row, id, asset, 50.0})
                     || w.failed()))
                return false;
    }
    // The executed one is the last closed bill's own: filed and audited before
    // that bill, its mode and assets those the bill's save scrapped, each asset
    // at the residual value the bill took from it.
    const Recordset quit = conn.query(QStringLiteral("SELECT fID, fQuitId, fDate FROM tAssetQuit WHERE fIsOver = 1 ORDER BY fID"));
    if (quit.isOpen() && quit.recordCount() > 0) {
        const int last = quit.recordCount() - 1;
        const QString bill = quit.textAt(last, 0);
        if (!w.number("tAssetQuitApply", &id)
            || !w.header("tAssetQuitApply", id, filedBefore(Recordset::toDate(quit.valueAt(last, 2))), QStringLiteral("2"),
                         bill, QStringLiteral("资产处置"), QStringLiteral(", fQuitId"), {quit.textAt(last, 1)})
            || !(conn.exec(QStringLiteral("UPDATE tAssetQuit SET fMemo = ? WHERE fID = ?"), {id, bill}) || w.failed()))
            return false;
        const Recordset rows = conn.query(QStringLiteral("SELECT fAssetId, fCost FROM tAssetQuitDet WHERE fFID = ? ORDER BY fID"),
                                          {bill});
        for (int r = 0; r < rows.recordCount(); ++r)
            if (!w.number("tAssetQuitApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetQuitApplyDet (fID, fFID, fAssetId, fCost) VALUES (?, ?, ?, ?)"),
                               {row, id, rows.textAt(r, 0), rows.valueAt(r, 1)})
                     || w.failed()))
                return false;
    }

    // Lending: submitted and audited on free assets, executed as the first sample lending bill.
    for (const auto& [state, days] : {std::pair{"0", 1}, std::pair{"1", 4}}) {
        if (!w.number("tAssetLendApply", &id)
            || !w.header("tAssetLendApply", id, today.addDays(-days), QLatin1String(state), QString(), QStringLiteral("项目借用")))
            return false;
        for (const QString& asset : take(2))
            if (!w.number("tAssetLendApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetLendApplyDet (fID, fFID, fAssetId, fbarcode, fPerson, "
                                              "fDepartmentName, fLendDate, fReturnPlanDate, fUserId, fUserName) "
                                              "SELECT ?, ?, fAssetId, fBarCode, '王明', '财务部', ?, ?, 'admin', '系统管理员' "
                                              "FROM tAssetsStock WHERE fAssetId = ?"),
                               {row, id, d.dateParam(today.addDays(-days)), d.dateParam(today.addDays(30)), asset})
                     || w.failed()))
                return false;
    }
    const Recordset lend = conn.query(QStringLiteral("SELECT fLendID, fLendDate FROM tLendList ORDER BY fLendID"));
    if (lend.isOpen() && lend.recordCount() > 0) {
        const QString bill = lend.textAt(0, 0);
        if (!w.number("tAssetLendApply", &id)
            || !w.header("tAssetLendApply", id, filedBefore(Recordset::toDate(lend.valueAt(0, 1))), QStringLiteral("2"), bill,
                         QStringLiteral("会议借用")))
            return false;
        const Recordset rows = conn.query(QStringLiteral("SELECT fAssetId FROM tLendReport WHERE fLendList = ? ORDER BY fID"), {bill});
        for (int r = 0; r < rows.recordCount(); ++r)
            if (!w.number("tAssetLendApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetLendApplyDet (fID, fFID, fAssetId, fbarcode, fPerson, "
                                              "fDepartmentName, fLendDate, fReturnPlanDate, fUserId, fUserName) "
                                              "SELECT ?, ?, fAssetId, fBarcode, fPerson, fDepartmentName, fLendDate, "
                                              "fReturnPlanDate, 'admin', '系统管理员' FROM tLendReport WHERE fLendList = ? "
                                              "AND fAssetId = ?"),
                               {row, id, bill, rows.textAt(r, 0)})
                     || w.failed()))
                return false;
    }

    // Transfer: submitted and audited towards the second department, executed as the first sample transfer bill after it.
    const QStringList departs = w.column(QStringLiteral("SELECT fDepartID FROM tDepartment ORDER BY fDepartID"));
    const QStringList sites = w.column(QStringLiteral("SELECT fStoreID FROM tStoreSite ORDER BY fStoreID"));
    for (const auto& [state, days] : {std::pair{"0", 3}, std::pair{"1", 6}}) {
        const QString depart = departs.value(1), site = sites.value(1);
        if (!w.number("tAssetMoveApply", &id)
            || !w.header("tAssetMoveApply", id, today.addDays(-days), QLatin1String(state), QString(),
                         QStringLiteral("部门调整"), QStringLiteral(", fDepartId"), {depart}))
            return false;
        for (const QString& asset : take(2))
            if (!w.number("tAssetMoveApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetMoveApplyDet (fID, fFid, fAssetId, fDepartId, fOldDepartId, "
                                              "fSiteId, fOldSiteId, fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, "
                                              "fMoveDate) SELECT ?, ?, fAssetId, ?, COALESCE(fDepartId, ''), ?, "
                                              "COALESCE(fStoreSiteId, ''), '', COALESCE(fKeeperId, ''), '', "
                                              "COALESCE(fActiveUserId, ''), ? FROM tAssetsStock WHERE fAssetId = ?"),
                               {row, id, depart, site, d.dateParam(today.addDays(-days)), asset})
                     || w.failed()))
                return false;
    }
    // The executed one is the first transfer bill of the last fifty days, which its
    // execution made: the bill moves on the day the application was filed, to its
    // department.
    const Recordset move = conn.query(QStringLiteral("SELECT fID, fDepartId, fMoveDate FROM tAssetMove WHERE fMoveDate >= ? "
                                                     "ORDER BY fMoveDate, fID"),
                                      {today.addDays(-50).toString(QStringLiteral("yyyy-MM-dd"))});
    if (move.isOpen() && move.recordCount() > 0) {
        const QString bill = move.textAt(0, 0);
        const QDate moved = Recordset::toDate(move.valueAt(0, 2));
        if (!w.number("tAssetMoveApply", &id)
            || !w.header("tAssetMoveApply", id, moved, QStringLiteral("2"), bill, QStringLiteral("办公室搬迁"),
                         QStringLiteral(", fDepartId"), {move.textAt(0, 1)}))
            return false;
        for (const QString& asset : w.column(QStringLiteral("SELECT fAssetId FROM tMoveList WHERE fFID = ? ORDER BY fID"), {bill}))
            if (!w.number("tAssetMoveApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetMoveApplyDet (fID, fFid, fAssetId, fDepartId, fOldDepartId, "
                                              "fSiteId, fOldSiteId, fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, "
                                              "fMoveDate) SELECT ?, ?, fAssetId, fDepartId, fOldDepartId, fSiteId, fOldSiteId, "
                                              "fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, ? FROM tMoveList "
                                              "WHERE fFID = ? AND fAssetId = ?"),
                               {row, id, d.dateParam(moved), bill, asset})
                     || w.failed()))
                return false;
    }

    // Repair: submitted and audited on free assets, executed as the open repair records.
    for (const auto& [state, days] : {std::pair{"0", 1}, std::pair{"1", 2}}) {
        if (!w.number("tAssetRepairApply", &id)
            || !w.header("tAssetRepairApply", id, today.addDays(-days), QLatin1String(state), QString(), QStringLiteral("故障送修")))
            return false;
        for (const QString& asset : take(2))
            if (!w.number("tAssetRepairApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetRepairApplyDet (fID, fFID, fAssetId, fShop, fMemo) "
                                              "VALUES (?, ?, ?, '华信电脑维修中心', '故障送修')"),
                               {row, id, asset})
                     || w.failed()))
                return false;
    }
    // The executed one made the open repair records of the latest repair day: one
    // a row, dated the day the application was filed, its shop and fault the row's.
    const Recordset open = conn.query(QStringLiteral("SELECT fID, fAssetId, fShop, fRemark, fRepairDate FROM tRepair "
                                                     "WHERE fResult = '0' ORDER BY fRepairDate DESC, fID"));
    if (open.isOpen() && open.recordCount() > 0) {
        const QDate day = Recordset::toDate(open.valueAt(0, 4));
        if (!w.number("tAssetRepairApply", &id)
            || !w.header("tAssetRepairApply", id, day, QStringLiteral("2"), QString(), QStringLiteral("定期检修")))
            return false;
        for (int r = 0; r < open.recordCount() && Recordset::toDate(open.valueAt(r, 4)) == day; ++r)
            if (!w.number("tAssetRepairApplyDet", &row)
                || !(conn.exec(QStringLiteral("INSERT INTO tAssetRepairApplyDet (fID, fFID, fAssetId, fShop, fMemo, fBillId) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {row, id, open.textAt(r, 1), open.textAt(r, 2), open.textAt(r, 3), open.textAt(r, 0)})
                     || w.failed()))
                return false;
    }
    return true;
}

} // namespace temvora::dbsetup
