// Stock checks of the demonstration register: one finished check (closed, every
// row counted and processed, one asset found at another site and transferred
// there) and one open check that is planned but not yet counted, so the check
// list, the execution form and the reports have something real to show. Runs
// inside the sample data's transaction, after the register is written.
#include "dbsetup/DbSetup.h"

#include "core/SerialNumbers.h"

#include <QDate>
#include <QStringList>

namespace temvora::dbsetup {

namespace {

struct Site {
    QString id, no;
};

bool fail(Connection& conn, QString* error)
{
    if (error && error->isEmpty())
        *error = conn.lastError();
    return false;
}

} // namespace

bool AddSampleStockChecks(Connection& conn, const QDate& today, QString* error)
{
    const Recordset assets = conn.query(QStringLiteral(
        "SELECT fAssetId, fStoreSiteId, fDepartId, fKeeperId FROM tAssetsStock WHERE fUseStatus <> '3' AND "
        "fAssetType = '1' AND fStoreSiteId IS NOT NULL AND fStoreSiteId <> '' ORDER BY fAssetId"));
    const Recordset sites = conn.query(QStringLiteral("SELECT fStoreID, fStoreSiteNo FROM tStoreSite ORDER BY fStoreSiteNo"));
    if (!assets.isOpen() || !sites.isOpen())
        return fail(conn, error);
    if (assets.recordCount() < 14 || sites.recordCount() < 2)
        return true; // nothing to count on a register this small
    // The disposal of missing assets names the mode "丢失"; the demonstration has it.
    const QVariant lost = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tQuitMode WHERE fQuitName = ?"),
                                      {QStringLiteral("丢失")});
    if (!lost.isValid())
        return fail(conn, error);
    if (lost.toInt() == 0) {
        const QString id = GetNextSerialNo(conn, QStringLiteral("tQuitMode"), true, error);
        if (id.isEmpty()
            || !conn.exec(QStringLiteral("INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES (?, ?, ?)"),
                          {id, QStringLiteral("LOST"), QStringLiteral("丢失")}))
            return fail(conn, error);
    }

    auto header = [&](const QString& title, const QString& name, const QDate& date, bool over, QString* id) {
        *id = GetNextSerialNo(conn, QStringLiteral("tStockCheck"), true, error);
        return !id->isEmpty()
               && conn.exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fDate, fUserID, "
                                           "fUserName, fAuditorId, fIsOver, fOverDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {*id, title, name, conn.dialect().dateParam(date), QStringLiteral("admin"),
                             QStringLiteral("admin"), QStringLiteral("admin"), over ? 1 : 0,
                             over ? conn.dialect().dateParam(date.addDays(2)) : QVariant(QMetaType::fromType<QString>())});
    };
    auto row = [&](const QString& checkId, int asset, const QString& actual, const QString& status,
                   const QString& dispose, const QString& result, const QString& memo) {
        const QString id = GetNextSerialNo(conn, QStringLiteral("tStockCheckDet"), true, error);
        const QVariant none(QMetaType::fromType<QString>());
        return !id.isEmpty()
               && conn.exec(QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, "
                                           "fStoreId_Actual, fStatus, fCheckDispose, fCheckResult, fCheckMemo) VALUES "
                                           "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {id, checkId, assets.textAt(asset, 0), assets.textAt(asset, 1), actual,
                             status.isEmpty() ? none : QVariant(status), dispose.isEmpty() ? none : QVariant(dispose),
                             result.isEmpty() ? none : QVariant(result), memo});
    };

    // The finished check: six assets, five at their book sites, one found elsewhere.
    const QDate done = today.addMonths(-1);
    QString finished;
    if (!header(QStringLiteral("年度盘点"), QStringLiteral("上月全面盘点（已结案）"), done, true, &finished))
        return fail(conn, error);
    for (int i = 0; i < 5; ++i)
        if (!row(finished, i, assets.textAt(i, 1), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                 QString()))
            return fail(conn, error);
    const int moved = 5;
    QString target = sites.textAt(0, 0) == assets.textAt(moved, 1) ? sites.textAt(1, 0) : sites.textAt(0, 0);
    if (!row(finished, moved, target, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("在其他地点找到")))
        return fail(conn, error);
    const QString doneText = done.toString(QStringLiteral("yyyy-MM-dd"));
    if (!conn.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, fOldSiteId, "
                                  "fKeeperId, fOldKeeperId, fMoveDate, fDate, fUserId, fUserName) VALUES "
                                  "('', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin', 'admin')"),
                   {assets.textAt(moved, 0), assets.textAt(moved, 2), assets.textAt(moved, 2), target,
                    assets.textAt(moved, 1), assets.textAt(moved, 3), assets.textAt(moved, 3), doneText, doneText})
        || !conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStoreSiteId = ? WHERE fAssetId = ?"),
                      {target, assets.textAt(moved, 0)}))
        return fail(conn, error);

    // The open check: eight assets planned, nothing counted yet.
    QString open;
    if (!header(QStringLiteral("季度盘点"), QStringLiteral("本季度办公设备盘点"), today, false, &open))
        return fail(conn, error);
    for (int i = 6; i < 14; ++i)
        if (!row(open, i, QString(), QString(), QString(), QString(), QString()))
            return fail(conn, error);
    return true;
}

} // namespace temvora::dbsetup
