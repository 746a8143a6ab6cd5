// Scrapping and transfer bills of the demonstration register: the register's
// scrapped assets on the closed scrapping bills that scrapped them (one a day and
// disposal mode), an open bill with three assets not yet ticked, and three
// transfer bills over the last two months, so the bill lists, editors and the
// asset cards' history have something real to show.
// Runs inside the sample data's transaction, after the register is written.
#include "dbsetup/DbSetup.h"
#include "core/Fixed.h"

#include "core/Recordset.h"
#include "core/SerialNumbers.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace temvora::dbsetup {

namespace {

bool fail(Connection& conn, QString* error)
{
    if (error && error->isEmpty())
        *error = conn.lastError();
    return false;
}

QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

bool AddSampleBills(Connection& conn, const QDate& today, QString* error)
{
    // In the order the scrapping bills were written: by day, then disposal mode.
    const Recordset scrapped = conn.query(QStringLiteral(
        "SELECT fAssetId, fMoney, fQuitId, fQuitDate FROM tAssetsStock WHERE fUseStatus = '3' ORDER BY %1, fQuitId, "
        "fAssetId").arg(conn.dialect().dateText(QStringLiteral("fQuitDate"))));
    const Recordset inUse = conn.query(QStringLiteral(
        "SELECT fAssetId, fDepartId, fStoreSiteId, fKeeperId, fActiveUserId FROM tAssetsStock WHERE fUseStatus = '1' "
        "AND fAssetType = '1' AND fStatusFlag <> '2' ORDER BY fAssetId"));
    const Recordset departs = conn.query(QStringLiteral("SELECT fDepartID FROM tDepartment ORDER BY fDepartNo"));
    const Recordset sites = conn.query(QStringLiteral("SELECT fStoreID FROM tStoreSite ORDER BY fStoreSiteNo"));
    if (!scrapped.isOpen() || !inUse.isOpen() || !departs.isOpen() || !sites.isOpen())
        return fail(conn, error);
    if (inUse.recordCount() < 12 || departs.recordCount() < 3 || sites.recordCount() < 3)
        return true; // a register too small for sample bills
    const auto number = [&](const char* key, QString* out) {
        *out = GetNextSerialNo(conn, QLatin1String(key), true, error);
        return !out->isEmpty();
    };
    const auto addRow = [&](const QString& bill, const QString& assetId, const QVariant& cost, int tick,
                            const QString& memo) {
        QString row;
        return number("tAssetQuitDet", &row)
               && conn.exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fCost, fIsExit, fMemo) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            {row, bill, assetId, cost, tick, memo});
    };

    // Each scrapped asset on the closed bill that scrapped it: one bill for the
    // assets scrapped on one day with one disposal mode, dated that day, its mode
    // theirs, as a scrapping bill saved that day leaves them.
    QString closed, closedKey;
    for (int r = 0; r < scrapped.recordCount(); ++r) {
        const QString day = iso(Recordset::toDate(scrapped.valueAt(r, 3)));
        const QString mode = scrapped.textAt(r, 2);
        if (closed.isEmpty() || closedKey != day + QLatin1Char('|') + mode) {
            closedKey = day + QLatin1Char('|') + mode;
            if (!number("tAssetQuit", &closed)
                || !conn.exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, "
                                             "fMemo, fIsOver) VALUES (?, ?, ?, 'admin', ?, 'admin', ?, 1)"),
                              {closed, mode, day, QStringLiteral("系统管理员"), QStringLiteral("资产处置")}))
                return fail(conn, error);
        }
        // A residual value of 5 % of the asset's value, in whole cents as every amount is kept.
        const double residual = Money::fromValue(scrapped.valueAt(r, 1)).share(5, 100).toDouble();
        if (!addRow(closed, scrapped.textAt(r, 0), residual, 1, QStringLiteral("新增")))
            return fail(conn, error);
    }
    // An open bill: three assets chosen, none ticked yet.
    QString open;
    if (!number("tAssetQuit", &open)
        || !conn.exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, "
                                     "fMemo, fIsOver) VALUES (?, '0000000003', ?, 'demo', ?, 'admin', ?, 0)"),
                      {open, iso(today.addDays(-2)), QStringLiteral("演示用户"), QStringLiteral("待审批出售")}))
        return fail(conn, error);
    for (int r = 0; r < 3; ++r)
        if (!addRow(open, inUse.textAt(r, 0), 0, 0, QStringLiteral("新增")))
            return fail(conn, error);

    // Three transfers over four weeks, three assets each, moved one after another.
    const QDate dates[3] = {today.addDays(-25), today.addDays(-10), today.addDays(-1)};
    for (int b = 0; b < 3; ++b) {
        QString bill;
        const QString depart = departs.textAt((b + 1) % departs.recordCount(), 0);
        const QString site = sites.textAt((b + 2) % sites.recordCount(), 0);
        if (!number("tAssetMove", &bill)
            || !conn.exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, fDate, "
                                         "fAuditorId) VALUES (?, ?, ?, 'admin', ?, ?, 'admin')"),
                          {bill, depart, iso(dates[b]), QStringLiteral("系统管理员"), iso(dates[b])}))
            return fail(conn, error);
        for (int i = 0; i < 3; ++i) {
            const int r = 3 + b * 3 + i;
            const QString asset = inUse.textAt(r, 0);
            if (!conn.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                          "fOldSiteId, fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, "
                                          "fMoveDate, fUserId, fUserName, fDate, fAuditorId) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin', ?, ?, 'admin')"),
                           {bill, asset, depart, inUse.textAt(r, 1), site, inUse.textAt(r, 2), inUse.textAt(r, 3),
                            inUse.textAt(r, 3), inUse.textAt(r, 4), inUse.textAt(r, 4), iso(dates[b]),
                            QStringLiteral("系统管理员"), iso(dates[b])})
                || !conn.exec(QStringLiteral("UPDATE tAssetsStock SET fDepartId = ?, fStoreSiteId = ? WHERE fAssetId = ?"),
                              {depart, site, asset}))
                return fail(conn, error);
        }
    }
    return true;
}

} // namespace temvora::dbsetup
