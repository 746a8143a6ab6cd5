// Lending, return and repair records of the demonstration register, so the
// printed lending, return and repair bills have something real to show: one
// asset lent and returned months ago, a lending bill of three assets (that asset
// among them) and a return bill of two of them, the third still out; and two
// repair records sent to one repair party. Runs inside the sample data's
// transaction, after the register and the scrapping and transfer bills.
#include "dbsetup/DbSetup.h"

#include "core/SerialNumbers.h"

#include <QDate>
#include <QStringList>

namespace temvora::dbsetup {

bool AddSamplePrintedBills(Connection& conn, const QDate& today, QString* error)
{
    const auto failed = [&] {
        if (error && error->isEmpty())
            *error = conn.lastError();
        return false;
    };
    const Recordset assets = conn.query(QStringLiteral(
        "SELECT x.fAssetId, x.fBarCode, d.fDepartName FROM tAssetsStock x "
        "LEFT JOIN tDepartment d ON d.fDepartID = x.fDepartId WHERE x.fUseStatus = '1' AND x.fAssetType = '1' "
        "AND x.fStatusFlag <> '2' ORDER BY x.fAssetId DESC"));
    if (!assets.isOpen())
        return failed();
    if (assets.recordCount() < 5)
        return true; // a register too small for sample bills
    const auto number = [&](const char* key, QString* out) {
        *out = GetNextSerialNo(conn, QLatin1String(key), true, error);
        return !out->isEmpty();
    };
    const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    const QString user = QStringLiteral("系统管理员");
    const QString borrower = QStringLiteral("刘洋");
    const QString department = assets.textAt(0, 2);

    // lend(bill date, assets, returned) writes one lending bill and its rows.
    const auto lend = [&](const QDate& date, const QList<int>& rows, const QList<bool>& returned) {
        QString bill, header;
        if (!number("tLendList", &bill))
            return false;
        bool allBack = true;
        for (bool b : returned)
            allBack = allBack && b;
        if (!conn.exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, "
                                      "fReturnFlag, fUserId, fUserName, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, 'admin', ?, ?)"),
                       {bill, bill, assets.valueAt(rows[0], 0), borrower, iso(date), iso(date.addDays(30)),
                        allBack ? 1 : 0, user, iso(date)}))
            return failed();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QString row;
            if (!number("tLendReport", &row)
                || !conn.exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fPerson, "
                                             "fDepartmentName, fLendDate, fReturnPlanDate, fReturnFlag, fUserId, "
                                             "fUserName, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'admin', ?, ?)"),
                              {row, bill, assets.valueAt(rows[i], 0), assets.valueAt(rows[i], 1), borrower, department,
                               iso(date), iso(date.addDays(30)), returned[i] ? 1 : 0, user, iso(date)}))
                return failed();
        }
        return true;
    };
    const auto giveBack = [&](const QDate& date, const QList<int>& rows) {
        QString bill;
        if (!number("tReturnList", &bill)
            || !conn.exec(QStringLiteral("INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate, "
                                         "fUserId, fDate) VALUES (?, ?, ?, ?, ?, 'admin', ?)"),
                          {bill, bill, assets.valueAt(rows[0], 0), borrower, iso(date), iso(date)}))
            return failed();
        for (int r : rows) {
            QString row;
            if (!number("tReturnReport", &row)
                || !conn.exec(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fBarcode, fPerson, "
                                             "fReturnDate, fUserId, fDate) VALUES (?, ?, ?, ?, ?, ?, 'admin', ?)"),
                              {row, bill, assets.valueAt(r, 0), assets.valueAt(r, 1), borrower, iso(date), iso(date)}))
                return failed();
        }
        return true;
    };

    // Asset 0 was lent and returned before; the bill of assets 0-2 follows, two
    // come back, asset 2 is still out.
    bool ok = lend(today.addMonths(-4), {0}, {true}) && giveBack(today.addMonths(-4).addDays(10), {0})
              && lend(today.addDays(-20), {0, 1, 2}, {true, true, false}) && giveBack(today.addDays(-5), {0, 1});
    ok = ok && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = ?"),
                         {assets.valueAt(2, 0)});
    if (!ok)
        return failed();

    // Two records of one repair party, the second not yet repaired.
    const QString shop = QStringLiteral("恒信设备维修中心");
    const struct {
        int asset;
        int daysAgo;
        double cost;
        const char* fault;
        const char* result;
    } repairs[] = {{3, 12, 350, "电源故障，无法开机", "1"}, {4, 6, 120.5, "打印头堵塞", "0"}};
    for (const auto& r : repairs) {
        QString id;
        if (!number("tRepair", &id)
            || !conn.exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, "
                                         "fResult, fUserId, fUserName, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, 'admin', ?, ?)"),
                          {id, assets.valueAt(r.asset, 0), iso(today.addDays(-r.daysAgo)) + QStringLiteral(" 09:00:00"),
                           shop, r.cost, QString::fromUtf8(r.fault), QString::fromLatin1(r.result), user,
                           iso(today.addDays(-r.daysAgo))}))
            return failed();
    }
    return true;
}

} // namespace temvora::dbsetup
