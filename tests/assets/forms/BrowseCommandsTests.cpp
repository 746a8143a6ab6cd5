// The list commands on both engines: delete with archive (the family of a main
// asset, history checked for every id, forced deletion, one new stamped archive
// row per deletion, No stops the command), the quick delete (archived too,
// refused with history), and the update's money and date rules.
#include "BrowseSupport.h"

#include "assets/forms/AssetDeletion.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "grid/SpreadGrid.h"
#include "search/TAVIXuclAssetSearch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace temvora;

namespace {

class BrowseCommandsTest : public test::BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        if (!ready())
            return;
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = QStringLiteral("管理员");
        // M1 with an attached asset and a component, M2 and M3 alone.
        addAsset(QStringLiteral("DL-M1"), QStringLiteral("DLB1"));
        addAsset(QStringLiteral("DL-A1"), QStringLiteral("DLB1A"), QStringLiteral("DL-M1"));
        addAsset(QStringLiteral("DL-C1"), QStringLiteral("DLB1C"), QStringLiteral("DL-M1"));
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fAssetType = '3' WHERE fAssetId = 'DL-C1'")));
        addAsset(QStringLiteral("DL-M2"), QStringLiteral("DLB2"));
        addAsset(QStringLiteral("DL-M3"), QStringLiteral("DLB3"));
    }
    void list(frm_Bus_AssetsView& form)
    {
        form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("资产DL-"));
        form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
        QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    }
    int rowOf(frm_Bus_AssetsView& form, const QString& id)
    {
        for (int r = 1; r <= form.fpSpread1->maxRows(); ++r)
            if (form.assetIdOfRow(r) == id)
                return r;
        return 0;
    }
    int registerRows(const QString& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAssetId = ?"), {id});
    }
    int archiveRows(const QString& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStockDel WHERE fAssetId = ?"), {id});
    }
    int historyRows(const QString& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fAssetId = ?"), {id});
    }
};

} // namespace

TEST_P(BrowseCommandsTest, DeleteArchivesTheFamilyAndForcesHistoryOnlyWhenAsked)
{
    if (!ready())
        return;
    // The component has a transfer record: the whole family is in use.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tMoveList (fAssetId, fDepartId) VALUES ('DL-C1', 'D')")));
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    list(form);
    ASSERT_EQ(form.fpSpread1->maxRows(), 6); // five assets and the totals row

    // Ticked M1 (in use) and M2; answering No to the forced deletion stops the
    // whole command, M2 included.
    form.chkMultiSelectMode->setChecked(true);
    form.fpSpread1->setText(2, rowOf(form, QStringLiteral("DL-M1")), QStringLiteral("1"));
    form.fpSpread1->setText(2, rowOf(form, QStringLiteral("DL-M2")), QStringLiteral("1"));
    boxes.answers = {MsgResult::Yes, MsgResult::Ok, MsgResult::No};
    form.DeleteAssets();
    EXPECT_TRUE(boxes.contains(QStringLiteral("需要强制删除吗？")));
    EXPECT_EQ(registerRows(QStringLiteral("DL-M1")) + registerRows(QStringLiteral("DL-M2")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStockDel")), 0);
    EXPECT_EQ(historyRows(QStringLiteral("DL-C1")), 1);

    // Yes: history, archive and register rows go together; the next ticked row
    // (moved up into the freed place) is deleted too.
    boxes.answers = {MsgResult::Yes, MsgResult::Ok, MsgResult::Yes};
    form.DeleteAssets();
    for (const char* id : {"DL-M1", "DL-A1", "DL-C1", "DL-M2"}) {
        EXPECT_EQ(registerRows(QLatin1String(id)), 0) << id;
        EXPECT_EQ(archiveRows(QLatin1String(id)), 1) << id;
    }
    EXPECT_EQ(historyRows(QStringLiteral("DL-C1")), 0);
    EXPECT_EQ(registerRows(QStringLiteral("DL-M3")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStockDel WHERE fDelUserId = 'admin' AND "
                                   "fDelUserName = ? AND fDelDate = ?"),
                    {QStringLiteral("管理员"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}),
              4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fBarCode FROM tAssetsStockDel WHERE fAssetId = 'DL-A1'")).toString(),
              QStringLiteral("DLB1A"));
    // Only the deleted rows leave the grid: A1, C1, M3 and the totals row stay until the next search.
    EXPECT_EQ(form.fpSpread1->maxRows(), 4);
    EXPECT_EQ(rowOf(form, QStringLiteral("DL-M1")), 0);
    EXPECT_EQ(rowOf(form, QStringLiteral("DL-M2")), 0);

    // Deleted again after a restore: a second archive row, the first untouched.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStockDel SET fDelUserId = 'earlier' WHERE fAssetId = 'DL-M2'")));
    addAsset(QStringLiteral("DL-M2"), QStringLiteral("DLB2"));
    QString error;
    ASSERT_TRUE(ArchiveAndDeleteAsset(QStringLiteral("DL-M2"), false, DeletionStamp{QStringLiteral("later"), QStringLiteral("later"), QStringLiteral("2030-01-02")}, &error)) << error.toStdString();
    EXPECT_EQ(archiveRows(QStringLiteral("DL-M2")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStockDel WHERE fAssetId = 'DL-M2' AND fDelUserId = 'earlier'")), 1);
}

TEST_P(BrowseCommandsTest, FailedHistoryDeleteKeepsTheAssetAndSaysSoInChinese)
{
    if (!ready())
        return;
    addAsset(QStringLiteral("DL-F1"), QStringLiteral("DLF1"));
    // A history table that cannot be cleared makes the forced delete fail part way.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP VIEW v_rpt_repair"))); // PostgreSQL keeps a table its views read
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE tRepair")));
    test::MessageRecorder boxes;
    IsEnglish = false;
    QString error;
    EXPECT_FALSE(ArchiveAndDeleteAsset(QStringLiteral("DL-F1"), true,
                                       DeletionStamp{QStringLiteral("u"), QStringLiteral("u"), QStringLiteral("2030-01-02")},
                                       &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("资产DL-F1的历史记录无法删除。\n"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("trepair"), Qt::CaseInsensitive)) << error.toStdString();
    // The cause is in that one message: no box of its own before it.
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(registerRows(QStringLiteral("DL-F1")), 1);
    EXPECT_EQ(archiveRows(QStringLiteral("DL-F1")), 0);
}

TEST_P(BrowseCommandsTest, QuickDeleteArchivesAndRefusesAssetsWithHistory)
{
    if (!ready())
        return;
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tMoveList (fAssetId, fDepartId) VALUES ('DL-A1', 'D')")));
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    list(form);

    // The attached asset's history refuses the main asset, without a forced option.
    form.fpSpread1->setActiveCell(2, rowOf(form, QStringLiteral("DL-M1")));
    QTest::keyClick(form.fpSpread1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("需要强制删除吗？")));
    EXPECT_EQ(registerRows(QStringLiteral("DL-M1")), 1);

    // Without history: confirmed, archived, deleted, and the row leaves the grid.
    const int rows = form.fpSpread1->maxRows();
    form.fpSpread1->setActiveCell(2, rowOf(form, QStringLiteral("DL-M3")));
    boxes.answers = {MsgResult::Yes};
    QTest::keyClick(form.fpSpread1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(registerRows(QStringLiteral("DL-M3")), 0);
    EXPECT_EQ(archiveRows(QStringLiteral("DL-M3")), 1);
    EXPECT_EQ(form.fpSpread1->maxRows(), rows - 1);
}

TEST_P(BrowseCommandsTest, UpdateFollowsTheMoneyAndDateSettings)
{
    if (!ready())
        return;
    test::EntryFormScope entry;
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    list(form);

    // Attached assets and components are edited from their main asset.
    form.fpSpread1->setActiveCell(2, rowOf(form, QStringLiteral("DL-A1")));
    form.toolbarAction(QStringLiteral("update"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("附资产或部件请在其主资产中修改！")));
    EXPECT_EQ(entry.snapshot.shown, 0);

    struct Case {
        const char* scheme;
        bool money, date;
        bool moneyOn, remainOn, yearsOn, datesOn;
    };
    const Case cases[] = {
        {"NORMAL", false, false, false, false, false, false},
        {"NORMAL", true, true, true, true, true, true},
        {"", true, false, true, true, true, false},
        // Under the national standard only the cost is touched, and enabled.
        {"STANDARD", false, true, true, true, true, true},
    };
    form.fpSpread1->setActiveCell(2, rowOf(form, QStringLiteral("DL-M1")));
    for (const Case& c : cases) {
        AssetStyleStandard = QLatin1String(c.scheme);
        SystemSettings.MoneyModify = c.money;
        SystemSettings.DateModify = c.date;
        entry.snapshot = {};
        form.toolbarAction(QStringLiteral("update"))->trigger();
        ASSERT_EQ(entry.snapshot.shown, 1) << c.scheme;
        EXPECT_EQ(entry.snapshot.assetId, QStringLiteral("DL-M1"));
        EXPECT_EQ(entry.snapshot.caption, QStringLiteral("资产信息修改"));
        EXPECT_EQ(entry.snapshot.enabled["txtfMoney"], c.moneyOn) << c.scheme << c.money;
        EXPECT_EQ(entry.snapshot.enabled["txtfRemain"], c.remainOn) << c.scheme << c.money;
        EXPECT_EQ(entry.snapshot.enabled["txtfFixYears"], c.yearsOn) << c.scheme << c.money;
        EXPECT_EQ(entry.snapshot.enabled["dtpfAccountDate"], c.datesOn) << c.scheme << c.date;
        EXPECT_EQ(entry.snapshot.enabled["dtpfOrderDate"], c.datesOn) << c.scheme << c.date;
    }
    EXPECT_EQ(form.CurrentAssetId, QStringLiteral("DL-M1"));
}

TEMVORA_INSTANTIATE_DB_TEST(BrowseCommandsTest);
