// The stored side of the stock check on both engines: the plan save keeps counted
// results, the count's save keeps memos and adds surplus rows, the disposal
// transfers and scraps once per row with one bill per run, a failure half-way
// leaves the rows done before it and nothing else, and clearing refuses a
// processed check.
#include "TestDb.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "terminal/StockCheckStore.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {

class StockCheckStoreTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CurrentUserId = QStringLiteral("0007");
        CurrentUserName = QStringLiteral("王喆");
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, "
                                                 "fParentID, fParentIDPath) VALUES (?, ?, ?, 'A', 'A.')"),
                                  {QStringLiteral("S%1").arg(i), QStringLiteral("N%1").arg(i),
                                   QStringLiteral("库房%1").arg(i)}));
        lostMode_ = text(QStringLiteral("SELECT fQuitID FROM tQuitMode WHERE fQuitName = ? ORDER BY fQuitID"),
                         {QStringLiteral("丢失")});
        ASSERT_FALSE(lostMode_.isEmpty()); // shipped with the code lists
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fStoreSiteId, "
                                                 "fDepartId, fKeeperId, fUseStatus) VALUES (?, ?, ?, ?, 'D1', 'K1', '1')"),
                                  {QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i),
                                   QStringLiteral("资产%1").arg(i), QStringLiteral("S%1").arg(i <= 3 ? 1 : 2)}));
    }

    QString text(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toString();
    }
    QString lostMode_;
    int count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // A saved plan of the assets A1..An.
    QString plan(int n)
    {
        StockCheckHeader h;
        h.mainTitle = QStringLiteral("年度");
        h.name = QStringLiteral("全面盘点");
        h.userId = CurrentUserId;
        h.userName = CurrentUserName;
        h.date = QDate(2026, 12, 17);
        h.auditorId = QStringLiteral("0001");
        std::vector<StockPlanRow> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({QString(), QStringLiteral("A%1").arg(i)});
        QString error;
        EXPECT_EQ(SaveStockCheckPlan(db(), h, rows, &error), StockSaveStatus::Saved) << error.toStdString();
        return h.checkId;
    }

    std::vector<StockCheckRow> rows(const QString& checkId)
    {
        std::vector<StockCheckRow> out;
        QString error;
        EXPECT_TRUE(LoadStockCheckRows(db(), checkId, &out, &error)) << error.toStdString();
        return out;
    }

    // The count of the check: A1 at its site, A2 found at site N3, A3 missing,
    // A4 and A5 missing, A6 (not planned) scanned as surplus.
    std::vector<StockCheckRow> counted(const QString& checkId)
    {
        std::vector<StockCheckRow> r = rows(checkId);
        StockSiteIndex sites;
        QString error;
        EXPECT_TRUE(LoadStockSites(db(), &sites, &error));
        const std::vector<StockScan> scans{{1, QStringLiteral("B1"), QStringLiteral("N1"), QStringLiteral("桌下")},
                                           {2, QStringLiteral("B2"), QStringLiteral("N3"), QString()},
                                           {3, QStringLiteral("B6"), QStringLiteral("N2"), QStringLiteral("多出")}};
        const StockCheckComparison cmp = CompareStockCheck(r, scans, sites);
        QHash<QString, StockAssetInfo> assets;
        EXPECT_TRUE(LookupStockAssets(db(), {QStringLiteral("B6")}, &assets, &error));
        for (const StockScan& s : cmp.unmatched)
            r.push_back(MakeSurplusRow(checkId, s, assets.value(s.barcode), sites));
        ProposeStockCheckDisposal(r);
        StockCheckHeader h;
        h.checkId = checkId;
        h.mainTitle = QStringLiteral("年度");
        h.name = QStringLiteral("全面盘点");
        h.date = QDate(2026, 12, 17);
        EXPECT_EQ(SaveStockCheck(db(), h, r, &error), StockSaveStatus::Saved) << error.toStdString();
        return r;
    }

    StockDisposalContext context()
    {
        return {CurrentUserId, CurrentUserName, QStringLiteral("年度"), QStringLiteral("全面盘点"),
                QStringLiteral("2026-12-17"), QDate(2026, 12, 18)};
    }
};

} // namespace

TEST_P(StockCheckStoreTest, PlanSaveKeepsCountedResultsAndAddsNoRowTwice)
{
    if (IsSkipped())
        return;
    StockCheckHeader empty;
    empty.name = QStringLiteral("空");
    empty.date = QDate(2026, 1, 2);
    std::vector<StockPlanRow> none;
    QString error;
    ASSERT_EQ(SaveStockCheckPlan(db(), empty, none, &error), StockSaveStatus::Saved) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("tStockCheckDet")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT fName FROM tStockCheck WHERE fCheckID = ?"), {empty.checkId}),
              QStringLiteral("空"));

    const QString id = plan(3);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_NE(id, empty.checkId);
    std::vector<StockCheckRow> saved = rows(id);
    ASSERT_EQ(saved.size(), 3u);
    for (const StockCheckRow& r : saved) {
        EXPECT_FALSE(r.subCheckId.isEmpty());
        EXPECT_EQ(r.storeIdTheory, QStringLiteral("S1"));
        EXPECT_TRUE(r.storeIdActual.isEmpty());
    }
    // Counted meanwhile: A1 found at S3. The asset A2 moved in the register.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStockCheckDet SET fStoreId_Actual = 'S3', fStatus = '0' WHERE "
                                         "fAssetID = 'A1'")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fStoreSiteId = 'S2' WHERE fAssetId IN ('A1', 'A2')")));
    StockCheckHeader again;
    again.checkId = id;
    again.name = QStringLiteral("全面盘点");
    again.date = QDate(2026, 12, 17);
    std::vector<StockPlanRow> same;
    for (const StockCheckRow& r : saved)
        same.push_back({r.subCheckId, r.assetId});
    ASSERT_EQ(SaveStockCheckPlan(db(), again, same, &error), StockSaveStatus::Saved) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("tStockCheckDet")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreId_Actual FROM tStockCheckDet WHERE fAssetID = 'A1'")), QStringLiteral("S3"));
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreId_theory FROM tStockCheckDet WHERE fAssetID = 'A1'")), QStringLiteral("S1"));
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreId_theory FROM tStockCheckDet WHERE fAssetID = 'A2'")), QStringLiteral("S2"));

    // A closed plan is not written again; a deleted one is reported as gone.
    again.isOver = true;
    ASSERT_EQ(SaveStockCheckPlan(db(), again, same, &error), StockSaveStatus::Saved);
    EXPECT_EQ(SaveStockCheckPlan(db(), again, same, &error), StockSaveStatus::Closed);
    StockCheckHeader gone;
    gone.checkId = QStringLiteral("nothing");
    EXPECT_EQ(SaveStockCheckPlan(db(), gone, same, &error), StockSaveStatus::NotFound);
    EXPECT_EQ(count(QStringLiteral("tStockCheck")), 2);
}

TEST_P(StockCheckStoreTest, DisposalTransfersAndScrapsOnceOnOneBillPerRun)
{
    if (IsSkipped())
        return;
    const QString id = plan(5);
    std::vector<StockCheckRow> r = counted(id);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(count(QStringLiteral("tStockCheckDet")), 6);
    EXPECT_EQ(text(QStringLiteral("SELECT fCheckMemo FROM tStockCheckDet WHERE fAssetID = 'A1'")), QStringLiteral("桌下"));
    EXPECT_EQ(text(QStringLiteral("SELECT fStatus FROM tStockCheckDet WHERE fAssetID = 'A6'")), QStringLiteral("2"));
    bool has = false;
    QString error;
    ASSERT_TRUE(HasCheckResults(db(), id, &has, &error));
    EXPECT_TRUE(has);

    StockDisposal disposal(db(), context());
    StockDisposalOutcome out = disposal.apply(r, false);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.transferred, 1);
    EXPECT_EQ(out.scrapped, 3);
    EXPECT_EQ(out.normal, 2); // A1 at its site, the surplus A6
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreSiteId FROM tAssetsStock WHERE fAssetId = 'A2'")), QStringLiteral("S3"));
    EXPECT_EQ(count(QStringLiteral("tMoveList")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT fOldSiteId FROM tMoveList")), QStringLiteral("S1"));
    EXPECT_EQ(text(QStringLiteral("SELECT fMoveDate FROM tMoveList")), QStringLiteral("2026-12-18"));
    EXPECT_EQ(count(QStringLiteral("tAssetQuit")), 1);
    EXPECT_EQ(count(QStringLiteral("tAssetQuitDet")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT fQuitId FROM tAssetQuit")), lostMode_);
    EXPECT_EQ(text(QStringLiteral("SELECT fMemo FROM tAssetQuit")),
              QStringLiteral("盘点缺失。盘点主题：年度；盘点说明：全面盘点；盘点日期：2026-12-17"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus = '3' AND fQuitId = ? "
                                         "AND fOverState = 2 AND fQuitDate IS NOT NULL"), {lostMode_}).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckResultId = ?"), {out.billId})
                  .toInt(), 3);

    // Again, from the same grid and from a fresh read: nothing changes.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<StockCheckRow> again = pass == 0 ? r : rows(id);
        if (pass == 0)
            for (StockCheckRow& row : again)
                row.checkResult.clear(); // an older grid that never saw the results
        StockDisposal second(db(), context());
        const StockDisposalOutcome o = second.apply(again, false);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.transferred + o.scrapped + o.normal, 0);
        EXPECT_EQ(count(QStringLiteral("tMoveList")), 1);
        EXPECT_EQ(count(QStringLiteral("tAssetQuit")), 1);
        EXPECT_EQ(count(QStringLiteral("tAssetQuitDet")), 3);
    }
    // Processed: the counting cannot be cleared.
    EXPECT_EQ(ClearCheckResults(db(), id, &error), StockClearStatus::Processed);
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreId_Actual FROM tStockCheckDet WHERE fAssetID = 'A2'")), QStringLiteral("S3"));
}

// The disposal scraps a missing asset as the scrapping bill does: the quit date
// and time from the database's clock (not the day the check was opened on), and
// fOverState 2 only for an asset still in service, so one whose depreciation
// has ended keeps saying so.
TEST_P(StockCheckStoreTest, DisposalScrapsAsTheScrappingBillDoes)
{
    if (IsSkipped())
        return;
    const QString id = plan(5);
    std::vector<StockCheckRow> r = counted(id); // A3, A4 and A5 are missing
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fOverState = CASE WHEN fAssetId = 'A4' THEN 1 ELSE 0 END")));
    const std::optional<QDateTime> from = GetServerNow(db());
    StockDisposal disposal(db(), context());
    const StockDisposalOutcome out = disposal.apply(r, false);
    const std::optional<QDateTime> to = GetServerNow(db());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_TRUE(from && to);
    EXPECT_EQ(out.scrapped, 3);
    for (const auto& [asset, overState] : {std::pair{"A3", 2}, std::pair{"A4", 1}, std::pair{"A5", 2}}) {
        SCOPED_TRACE(asset);
        const Recordset rs = db().query(QStringLiteral("SELECT fOverState, fQuitDate FROM tAssetsStock WHERE fAssetId = ?"),
                                        {QLatin1String(asset)});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.valueAt(0, 0).toInt(), overState);
        EXPECT_TRUE(test::StoredMomentWithin(rs.valueAt(0, 1), *from, *to));
    }
}

TEST_P(StockCheckStoreTest, FailureHalfWayLeavesDoneRowsAndARerunFinishes)
{
    if (IsSkipped())
        return;
    const QString id = plan(5);
    std::vector<StockCheckRow> r = counted(id);
    // Rows in order: A1 normal, A2 transfer, A3 scrap, A4 scrap, A5 scrap, A6 surplus.
    StockDisposal failing(db(), context());
    failing.faultHook = [](size_t row) { return row != 3; }; // A4 fails after its first write
    const StockDisposalOutcome out = failing.apply(r, false);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.failedRow, 3);
    EXPECT_EQ(out.scrapped, 1);
    EXPECT_EQ(count(QStringLiteral("tAssetQuit")), 1);
    EXPECT_EQ(count(QStringLiteral("tAssetQuitDet")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = 'A4'")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(fCheckResult, '') FROM tStockCheckDet WHERE fAssetID = 'A4'")),
              QString());
    EXPECT_EQ(text(QStringLiteral("SELECT fCheckResult FROM tStockCheckDet WHERE fAssetID = 'A3'")), QStringLiteral("3"));
    EXPECT_TRUE(r[3].checkResult.isEmpty());
    EXPECT_TRUE(r[5].checkResult.isEmpty());

    StockDisposal rerun(db(), context());
    const StockDisposalOutcome done = rerun.apply(r, false);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(done.scrapped, 2);
    EXPECT_EQ(done.normal, 1);
    EXPECT_EQ(count(QStringLiteral("tAssetQuit")), 2); // one bill per run
    EXPECT_EQ(count(QStringLiteral("tAssetQuitDet")), 3);
    EXPECT_EQ(count(QStringLiteral("tMoveList")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE TRIM(COALESCE(fCheckResult, '')) = ''"))
                  .toInt(), 0);
}

// An asset scrapped after the count is neither moved by its transfer row nor
// scrapped again by its scrap row (scrapped by another workstation between the
// row's read and its write): both rows stay unprocessed, and the run's scrapping
// bill holds only the rows it scrapped.
TEST_P(StockCheckStoreTest, AnAssetScrappedSinceTheCountIsNeitherMovedNorScrappedAgain)
{
    if (IsSkipped())
        return;
    const QString id = plan(5);
    std::vector<StockCheckRow> r = counted(id);
    // Rows in order: A1 normal, A2 transfer, A3 scrap, A4 scrap, A5 scrap, A6 surplus.
    const QString scrap = QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fQuitId = 'Q9', fQuitDate = ? "
                                         "WHERE fAssetId = ?");
    ASSERT_TRUE(db().exec(scrap, {QStringLiteral("2026-12-18"), QStringLiteral("A2")}));
    StockDisposal disposal(db(), context());
    disposal.faultHook = [&](size_t row) {
        // A3, between its bill rows and its own scrapping.
        return row != 2 || db().exec(scrap, {QStringLiteral("2026-12-18"), QStringLiteral("A3")});
    };
    const StockDisposalOutcome out = disposal.apply(r, false);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.transferred, 0);
    EXPECT_EQ(out.scrapped, 2);
    EXPECT_EQ(text(QStringLiteral("SELECT fStoreSiteId FROM tAssetsStock WHERE fAssetId = 'A2'")), QStringLiteral("S1"));
    EXPECT_EQ(text(QStringLiteral("SELECT fQuitId FROM tAssetsStock WHERE fAssetId = 'A2'")), QStringLiteral("Q9"));
    EXPECT_EQ(count(QStringLiteral("tMoveList")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fAssetId = 'A3'")).toInt(), 0);
    for (const char* asset : {"A2", "A3"})
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(fCheckResult, '') FROM tStockCheckDet WHERE fAssetID = ?"),
                       {QString::fromLatin1(asset)}),
                  QString())
            << asset;
    EXPECT_EQ(count(QStringLiteral("tAssetQuit")), 1);
    EXPECT_EQ(count(QStringLiteral("tAssetQuitDet")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet d WHERE NOT EXISTS "
                                         "(SELECT 1 FROM tAssetQuit q WHERE q.fID = d.fFID)"))
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckResultId = ?"), {out.billId})
                  .toInt(),
              2);
}

TEST_P(StockCheckStoreTest, ClearingEmptiesTheCountOfAnUnprocessedCheck)
{
    if (IsSkipped())
        return;
    const QString id = plan(3);
    counted(id);
    QString error;
    ASSERT_EQ(ClearCheckResults(db(), id, &error), StockClearStatus::Cleared) << error.toStdString();
    bool has = true;
    ASSERT_TRUE(HasCheckResults(db(), id, &has, &error));
    EXPECT_FALSE(has);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ? AND fStatus IS NULL AND "
                                         "fCheckDispose IS NULL AND fCheckMemo = '' AND fStoreId_Actual = ''"),
                          {id}).toInt(), 4);
    // A row whose result holds only blanks is not processed.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStockCheckDet SET fCheckResult = '  ' WHERE fCheckID = ?"), {id}));
    EXPECT_EQ(ClearCheckResults(db(), id, &error), StockClearStatus::Cleared);
}

TEST_P(StockCheckStoreTest, FailedSaveGivesBackTheKeysItDrew)
{
    if (IsSkipped())
        return;
    // With the row table away, both saves fail after drawing the header's and the
    // rows' keys; the rollback drops those, so the caller must not keep them.
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE tStockCheckDet RENAME TO tStockCheckDetAway")));
    StockCheckHeader planHead;
    planHead.mainTitle = QStringLiteral("年度");
    planHead.date = QDate(2026, 12, 17);
    std::vector<StockPlanRow> planRows{{QString(), QStringLiteral("A1")}, {QString(), QStringLiteral("A2")}};
    QString error;
    const StockSaveStatus planned = SaveStockCheckPlan(db(), planHead, planRows, &error);
    StockCheckHeader countHead = planHead;
    std::vector<StockCheckRow> countRows(2);
    countRows[0].assetId = QStringLiteral("A1");
    countRows[1].assetId = QStringLiteral("A2");
    const StockSaveStatus saved = SaveStockCheck(db(), countHead, countRows, &error);
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE tStockCheckDetAway RENAME TO tStockCheckDet")));

    EXPECT_EQ(planned, StockSaveStatus::Failed);
    EXPECT_EQ(saved, StockSaveStatus::Failed);
    EXPECT_TRUE(planHead.checkId.isEmpty());
    EXPECT_TRUE(countHead.checkId.isEmpty());
    for (const StockPlanRow& r : planRows)
        EXPECT_TRUE(r.subCheckId.isEmpty());
    for (const StockCheckRow& r : countRows)
        EXPECT_TRUE(r.subCheckId.isEmpty());
    EXPECT_EQ(count(QStringLiteral("tStockCheck")), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(StockCheckStoreTest);
