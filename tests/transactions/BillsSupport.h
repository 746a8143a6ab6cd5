// The bills' test fixture: a fresh formal database on each engine with a few
// departments, sites, keepers and assets, and short ways to read an asset's
// state back.
#pragma once

#include "TestDb.h"

#include "core/Globals.h"
#include "security/Rights.h"

#include <QMap>

namespace temvora::test {

class BillsDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = QStringLiteral("系统管理员");
        for (const auto& [id, name] : {std::pair{"D1", "信息部"}, std::pair{"D2", "财务部"}, std::pair{"D3", "后勤部"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                                 "fParentIDPath) VALUES (?, ?, ?, '', '')"),
                                  {QLatin1String(id), QLatin1String(id), QString::fromUtf8(name)}))
                << db().lastError().toStdString();
        for (const auto& [id, name] : {std::pair{"S1", "一号楼"}, std::pair{"S2", "二号楼"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, "
                                                 "fParentID, fParentIDPath) VALUES (?, ?, ?, '', '')"),
                                  {QLatin1String(id), QLatin1String(id), QString::fromUtf8(name)}))
                << db().lastError().toStdString();
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES ('admin', "
                                             "'Administrators', ?)"),
                              {QStringLiteral("系统管理员")}))
            << db().lastError().toStdString();
        for (const auto& [id, name] : {std::pair{"K1", "张三"}, std::pair{"K2", "李四"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES (?, ?, ?)"),
                                  {QLatin1String(id), QLatin1String(id), QString::fromUtf8(name)}))
                << db().lastError().toStdString();
    }
    void TearDown() override
    {
        IsEnglish = false;
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        CurrentUserId.clear();
        CurrentUserName.clear();
        DbTest::TearDown();
    }
    void addAsset(const QString& id, const QString& barcode, const QString& depart = QStringLiteral("D1"),
                  int overState = 0, const QString& useStatus = QStringLiteral("1"))
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fAssetType, "
                                             "fDepartId, fStoreSiteId, fKeeperId, fActiveUserId, fMoney, fOverState, "
                                             "fUseStatus, fQuitId) VALUES (?, ?, ?, '1', ?, 'S1', 'K1', 'K2', 100, ?, ?, '')"),
                              {id, barcode, QStringLiteral("资产") + id, depart, overState, useStatus}))
            << db().lastError().toStdString();
    }
    // The asset's columns, as trimmed texts ("" for NULL).
    QMap<QString, QString> asset(const QString& id)
    {
        const Recordset rs = db().query(
            QStringLiteral("SELECT fUseStatus, fOverState, fQuitId, fQuitDate, fDepartId, fStoreSiteId, fKeeperId, "
                           "fActiveUserId FROM tAssetsStock WHERE fAssetId = ?"),
            {id});
        QMap<QString, QString> out;
        if (!rs.isOpen() || rs.recordCount() == 0)
            return out;
        for (const char* c : {"fUseStatus", "fOverState", "fQuitId", "fQuitDate", "fDepartId", "fStoreSiteId",
                              "fKeeperId", "fActiveUserId"})
            out[QLatin1String(c)] = rs.text(QLatin1String(c)).trimmed();
        return out;
    }
    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toLongLong();
    }
    // Signs in as the restricted demonstration operator: finance is out of scope.
    void actAsRestricted()
    {
        DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
        CurrentUserId = QStringLiteral("demo");
    }
};

} // namespace temvora::test
