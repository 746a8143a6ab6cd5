// Repair records of the demonstration register: an open repair for every asset
// under repair, and about forty finished repairs of assets in use over the last
// year at three shops, most with a cost, so the repair query, the printed repair
// bill, the cost totals and the asset cards have something real to show. Runs
// inside the sample data's transaction, after the register is written.
#include "dbsetup/DbSetup.h"
#include "dbsetup/SampleCards.h"

#include "core/SerialNumbers.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace temvora::dbsetup {

bool AddSampleRepairs(Connection& conn, const QDate& today, QString* error)
{
    const Recordset underRepair =
        conn.query(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '2' ORDER BY fAssetId"));
    const Recordset inUse = conn.query(
        QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' AND fAssetType = '1' ORDER BY fAssetId"));
    if (!underRepair.isOpen() || !inUse.isOpen()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    const QStringList shops = SampleRepairShops();
    const QStringList faults{QStringLiteral("无法开机"), QStringLiteral("屏幕显示异常"), QStringLiteral("卡纸"),
                             QStringLiteral("异响"), QStringLiteral("电源损坏")};
    const QString user = QStringLiteral("系统管理员");
    std::vector<QVariantList> rows;
    const auto add = [&](const QString& asset, const QDate& day, int n, bool done, const QVariant& money) {
        rows.push_back({QString(), asset, conn.dialect().dateTimeParam(QDateTime(day, QTime(9 + n % 8, 0))),
                        shops[n % shops.size()], money, faults[n % faults.size()], done ? QStringLiteral("1") : QStringLiteral("0"),
                        user, conn.dialect().dateParam(day), QStringLiteral("admin")});
    };
    for (int i = 0; i < underRepair.recordCount(); ++i)
        add(underRepair.textAt(i, 0), today.addDays(-3 - 4 * i), i, false, QVariant());
    const int finished = qMin(40, inUse.recordCount());
    for (int i = 0; i < finished; ++i) {
        // Every fifth repair was done under warranty and has no cost.
        const QVariant money = i % 5 == 4 ? QVariant() : QVariant(80.0 + 37.5 * (i % 9));
        add(inUse.textAt((i * 7) % inUse.recordCount(), 0), today.addDays(-9 * i - 10), i, true, money);
    }
    for (QVariantList& row : rows) {
        row[0] = GetNextSerialNo(conn, QStringLiteral("tRepair"), true, error);
        if (row[0].toString().isEmpty())
            return false;
        if (!conn.exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult, "
                                      "fUserName, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       row)) {
            if (error)
                *error = conn.lastError();
            return false;
        }
    }
    return true;
}

} // namespace temvora::dbsetup
