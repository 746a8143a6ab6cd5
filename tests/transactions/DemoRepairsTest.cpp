// The demonstration database's repairs: every asset under repair has its one
// open record, the finished repairs spread over a year and three shops, and the
// repair view, the query and the cost totals read them.
#include "TestDb.h"

#include "transactions/repair/RepairQuery.h"

using namespace temvora;

namespace {

class DemoRepairsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
};

} // namespace

TEST_P(DemoRepairsTest, RepairsMatchTheAssetsState)
{
    if (IsSkipped())
        return;
    const qint64 underRepair = count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus = '2'"));
    EXPECT_EQ(underRepair, 5);
    // One open record per asset under repair, and none for any other asset.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair r JOIN tAssetsStock a ON a.fAssetId = r.fAssetId "
                                   "WHERE r.fResult = '0' AND a.fUseStatus = '2'")),
              underRepair);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fResult = '0'")), underRepair);
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fResult = '1'")), 35);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT fShop) FROM tRepair")), 3);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fMoney IS NULL AND fResult = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_rpt_repair")), count(QStringLiteral("SELECT COUNT(*) FROM tRepair")));

    RepairQueryTerms all;
    all.result = 2;
    const BoundStatement q = RepairQueryStatement(db().dialect(), all);
    const Recordset rs = db().query(q.text, q.values);
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    ASSERT_GE(rs.fieldCount(), 21);
    EXPECT_EQ(rs.fieldName(8).toLower(), QStringLiteral("frepairdate"));
    EXPECT_EQ(rs.fieldName(17).toLower(), QStringLiteral("fauditorid"));
    const BoundStatement t = RepairTotalsStatement(db().dialect(), RepairTotalTerms{});
    const Recordset sums = db().query(QStringLiteral("SELECT SUM(fIDCount), SUM(fMoneyTotal) FROM (") + t.text +
                                          QStringLiteral(") t"),
                                      t.values);
    ASSERT_TRUE(sums.isOpen()) << sums.error().toStdString();
    EXPECT_EQ(sums.valueAt(0, 0).toLongLong(), count(QStringLiteral("SELECT COUNT(*) FROM tRepair")));
    EXPECT_GT(sums.valueAt(0, 1).toDouble(), 0.0);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoRepairsTest);
