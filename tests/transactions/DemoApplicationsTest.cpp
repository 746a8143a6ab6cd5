// The demonstration database's applications: every kind in every state, the
// executed ones naming their bills, and the audited ones ready to execute.
#include "TestDb.h"

#include "core/Globals.h"
#include "transactions/applications/ApplyStore.h"

using namespace temvora;

namespace {

class DemoApplicationsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toLongLong(); }
    void TearDown() override
    {
        CurrentUserId.clear();
        CurrentUserName.clear();
        DbTest::TearDown();
    }
};

} // namespace

TEST_P(DemoApplicationsTest, EveryKindInEveryStateAndTheExecutedNameTheirBills)
{
    if (IsSkipped())
        return;
    const struct {
        ApplyKind kind;
        const char* bill; // "" for repair: its rows name the records
    } kinds[] = {{ApplyKind::Quit, "SELECT COUNT(*) FROM tAssetQuit WHERE fID = ? AND fMemo = ?"},
                 {ApplyKind::Lend, "SELECT COUNT(*) FROM tLendList WHERE fLendID = ? AND ? <> ''"},
                 {ApplyKind::Move, "SELECT COUNT(*) FROM tAssetMove WHERE fID = ? AND ? <> ''"},
                 {ApplyKind::Repair, ""}};
    CurrentUserId = QStringLiteral("admin");
    CurrentUserName = QStringLiteral("系统管理员");
    for (const auto& k : kinds) {
        const ApplyTables& t = ApplyTablesOf(k.kind);
        SCOPED_TRACE(t.header);
        for (const char* state : {"0", "1", "2"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fState = ?").arg(QLatin1String(t.header)),
                            {QLatin1String(state)}),
                      1);
        const Recordset done = db().query(QStringLiteral("SELECT fID, fBillId FROM %1 WHERE fState = '2'").arg(QLatin1String(t.header)));
        ASSERT_EQ(done.recordCount(), 1);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                        {done.textAt(0, 0)}),
                  0);
        if (*k.bill)
            EXPECT_EQ(count(QLatin1String(k.bill), {done.textAt(0, 1), done.textAt(0, 0)}), 1);
        else
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetRepairApplyDet d LEFT JOIN tRepair r ON r.fID = d.fBillId "
                                           "WHERE d.fFID = ? AND r.fID IS NULL"),
                            {done.textAt(0, 0)}),
                      0);
        // The audited one executes into a bill of its own, nothing passed over.
        const QString audited =
            db().scalar(QStringLiteral("SELECT fID FROM %1 WHERE fState = '1'").arg(QLatin1String(t.header))).toString();
        const ApplyExecuteResult r = ExecuteApplication(db(), k.kind, audited);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(QLatin1Char(',')).toStdString();
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DemoApplicationsTest);
