// Lending and return bills of the demonstration register: the register's lent
// assets on four open lending bills (one overdue, one without a planned return
// date), and a returned history: two assets lent, brought back by two return
// bills, one of them lent a second time in between. Runs inside the sample
// data's transaction, after the other sample bills.
#include "dbsetup/DbSetup.h"

#include "core/SerialNumbers.h"

#include <QDate>
#include <QStringList>

namespace temvora::dbsetup {

namespace {

bool lendingFail(Connection& conn, QString* error)
{
    if (error && error->isEmpty())
        *error = conn.lastError();
    return false;
}

struct SampleLentAsset {
    QString id, barcode, department;
};

} // namespace

bool AddSampleLending(Connection& conn, const QDate& today, QString* error)
{
    const QString asset = QStringLiteral(
        "SELECT a.fAssetId, a.fBarCode, d.fDepartName FROM tAssetsStock a LEFT JOIN tDepartment d ON d.fDepartID = "
        "a.fDepartId WHERE ");
    const Recordset lent = conn.query(asset + QStringLiteral("a.fStatusFlag = '2' ORDER BY a.fAssetId"));
    const Recordset inHand = conn.query(asset + QStringLiteral("a.fUseStatus = '1' AND a.fAssetType = '1' AND "
                                                               "COALESCE(a.fStatusFlag, '') <> '2' ORDER BY a.fAssetId DESC"));
    const Recordset keepers = conn.query(QStringLiteral("SELECT fKeeperName FROM tKeeper ORDER BY fKeeperNo"));
    if (!lent.isOpen() || !inHand.isOpen() || !keepers.isOpen())
        return lendingFail(conn, error);
    if (inHand.recordCount() < 2 || keepers.recordCount() < 2)
        return true; // a register too small for sample bills
    const Dialect& d = conn.dialect();
    const auto number = [&](const char* key, QString* out) {
        *out = GetNextSerialNo(conn, QLatin1String(key), true, error);
        return !out->isEmpty();
    };
    const auto take = [](const Recordset& rs, int r) {
        return SampleLentAsset{rs.textAt(r, 0), rs.textAt(r, 1), rs.textAt(r, 2)};
    };
    const QString maker = QStringLiteral("系统管理员");
    // One lending bill; returned rows and a closed header when closed.
    const auto lendBill = [&](const std::vector<SampleLentAsset>& assets, const QString& person, const QDate& lendDate,
                              const QDate& plan, bool returned, QString* bill) {
        QString headerId;
        if (!number("tLendList", bill) || !number("tLendReport", &headerId)
            || !conn.exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, "
                                         "fReturnFlag, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin')"),
                          {headerId, *bill, assets.front().id, person, d.dateParam(lendDate), d.dateParam(plan),
                           returned ? 1 : 0, maker, d.dateParam(lendDate)}))
            return false;
        for (const SampleLentAsset& a : assets) {
            QString row;
            if (!number("tLendReport", &row)
                || !conn.exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fPerson, "
                                             "fDepartmentName, fLendDate, fReturnPlanDate, fReturnFlag, fUserName, fDate) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {row, *bill, a.id, a.barcode, person, assets.front().department, d.dateParam(lendDate),
                               d.dateParam(plan), returned ? 1 : 0, maker, d.dateParam(lendDate)}))
                return false;
        }
        return true;
    };
    const auto returnBill = [&](const std::vector<SampleLentAsset>& assets, const QString& person, const QDate& day) {
        QString bill, headerId;
        if (!number("tReturnList", &bill) || !number("tReturnReport", &headerId)
            || !conn.exec(QStringLiteral("INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate, fUserId, "
                                         "fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, ?, 'admin')"),
                          {headerId, bill, assets.front().id, person, d.dateParam(day), maker,
                           day.toString(QStringLiteral("yyyy-MM-dd"))}))
            return false;
        for (const SampleLentAsset& a : assets) {
            QString row;
            if (!number("tReturnReport", &row)
                || !conn.exec(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fBarcode, fPerson, "
                                             "fReturnDate, fUserId, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              {row, bill, a.id, a.barcode, person, d.dateParam(day), maker,
                               day.toString(QStringLiteral("yyyy-MM-dd"))}))
                return false;
        }
        return true;
    };

    // The history first: A and B lent, A back, A lent again, both back on the second return bill.
    const SampleLentAsset a = take(inHand, 0), b = take(inHand, 1);
    const QString first = keepers.textAt(0, 0), second = keepers.textAt(1, 0);
    QString bill;
    if (!lendBill({a, b}, first, today.addDays(-60), today.addDays(-30), true, &bill)
        || !returnBill({a}, first, today.addDays(-35))
        || !lendBill({a}, second, today.addDays(-25), today.addDays(-15), true, &bill)
        || !returnBill({b, a}, second, today.addDays(-14)))
        return lendingFail(conn, error);

    // The lent assets, on four open bills: overdue, without a planned date, and two due later.
    const QDate plans[] = {today.addDays(-10), QDate(), today.addDays(20), today.addDays(30)};
    const int bills = 4;
    for (int k = 0; k < bills; ++k) {
        std::vector<SampleLentAsset> assets;
        for (int r = k; r < lent.recordCount(); r += bills)
            assets.push_back(take(lent, r));
        if (assets.empty())
            continue;
        const QString person = keepers.textAt(k % keepers.recordCount(), 0);
        if (!lendBill(assets, person, today.addDays(-40 + 7 * k), plans[k], false, &bill))
            return lendingFail(conn, error);
    }
    return true;
}

} // namespace temvora::dbsetup
