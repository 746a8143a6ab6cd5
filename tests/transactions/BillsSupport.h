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
    // Scraps the asset from inside the database when a statement next writes to
    // the table: a scrapping saved on another workstation between a save's reads
    // and its claim. Each of these stays until dropScrapMidway.
    void scrapMidwayOnWriteTo(const QString& table, const QString& asset)
    {
        // Once: the scrapping's own write to the register does not scrap again.
        changeMidwayOnWriteTo(table, QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = '%1' "
                                                    "AND fUseStatus <> '3';")
                                         .arg(asset));
    }
    // Lends the asset out on another bill the same way: a lending saved elsewhere
    // between a save's reads and its claim.
    void lendMidwayOnWriteTo(const QString& table, const QString& asset)
    {
        changeMidwayOnWriteTo(table, QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = '%1'; "
                                                    "INSERT INTO tLendReport (fID, fLendList, fAssetId, fReturnFlag) "
                                                    "VALUES ('midway', 'midway', '%1', 0);")
                                         .arg(asset));
    }
    // Runs the statements (each ended by ';') from inside the database when a
    // statement next writes to the table.
    void changeMidwayOnWriteTo(const QString& table, const QString& statements)
    {
        if (isSqlite()) {
            for (const char* when : {"INSERT", "UPDATE"})
                ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER scrap_midway_%1 AFTER %1 ON %2 BEGIN %3 END")
                                             .arg(QLatin1String(when), table, statements)))
                    << db().lastError().toStdString();
        } else {
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION scrap_midway() RETURNS trigger AS $$ BEGIN %1 "
                                                    "RETURN NULL; END $$ LANGUAGE plpgsql")
                                         .arg(statements)))
                << db().lastError().toStdString();
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER scrap_midway AFTER INSERT OR UPDATE ON %1 FOR EACH "
                                                    "ROW EXECUTE FUNCTION scrap_midway()")
                                         .arg(table)))
                << db().lastError().toStdString();
        }
    }
    void dropScrapMidway(const QString& table)
    {
        if (isSqlite()) {
            for (const char* when : {"INSERT", "UPDATE"})
                ASSERT_TRUE(db().execRaw(QStringLiteral("DROP TRIGGER scrap_midway_%1").arg(QLatin1String(when))));
        } else {
            ASSERT_TRUE(db().execRaw(QStringLiteral("DROP TRIGGER scrap_midway ON %1").arg(table)));
            ASSERT_TRUE(db().execRaw(QStringLiteral("DROP FUNCTION scrap_midway()")));
        }
    }
    // Signs in as the restricted demonstration operator: finance is out of scope.
    void actAsRestricted()
    {
        DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
        CurrentUserId = QStringLiteral("demo");
    }
};

} // namespace temvora::test
