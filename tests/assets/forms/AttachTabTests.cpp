// The attached-assets page with a real collection on both engines: rows and the
// total row as records are added through the dialog, a save of a batch the way
// the entry form saves it (one transaction, every record once per copy), and a
// delete that takes every copy's row, written only by the next save.
#include "AttachTestDb.h"
#include "WhenShown.h"
#include "assets/forms/AttachedAssetsTab.h"
#include "assets/forms/frm_Bus_AssetsStock.h"
#include "core/Connection.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "register/AssetCollection.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// The tests drive the page by button clicks against a real database, and the collection is the
// state they share with it. Record 1 is the main asset and later records are attached, so grid row
// n stands for Item(n + 1), with the total in the last row. A confirmed dialog appends a record,
// and saveEntry writes the records and hands their ids back to the copy entries. A delete takes
// the record out of the collection at once but only queues its row ids, which leave the queue
// after a commit or when applying them fails.
class AttachTabTest : public test::AttachDbTest {
protected:
    // A main asset as the entry form holds it when its first tab was left.
    AssetRecordPtr mainRecord()
    {
        // The ids match base rows that AttachDbTest inserts, and the values differ from one
        // another, so an attached record that inherits the wrong field shows up in a comparison.
        AssetRecordPtr main = NewAssetRecord();
        main->dfModSpec = QStringLiteral("服务器");
        main->dfStyleId = QStringLiteral("C1");
        main->dfStoreSiteId = QStringLiteral("S1");
        main->dfStoreSiteName = QStringLiteral("三楼机房");
        main->dfDepartId = QStringLiteral("D1");
        main->dfDepartName = QStringLiteral("信息中心");
        main->dfOrderDate = QStringLiteral("2025-03-01");
        main->dfAccountDate = QStringLiteral("2025-03-02");
        main->dfRemain = 0.05;
        main->dfFixYears = 6;
        main->dfService = 90;
        main->dfCycDays = 180;
        main->dfKeeperId = QStringLiteral("K1");
        main->dfInvoice = QStringLiteral("INV-1");
        main->dfPropertyRightID = QStringLiteral("R1");
        main->dfPropertyRightName = QStringLiteral("本部");
        main->dfAssetType = QStringLiteral("1");
        // This is 50000.00 in cents. The main asset's cost is never part of the page's total,
        // which covers attached records alone.
        main->dfMoney = Money::fromCents(5000000);
        return main;
    }

    // Adds an attached asset through the page's dialog.
    void addThroughDialog(AttachedAssetsTab& tab, const QString& name, const QString& money, bool confirm = true)
    {
        // The handler is set up before the click because the dialog is modal and has to be filled
        // and closed while the click is still being handled. It captures by value, so it owns
        // copies of the texts.
        test::whenShown<frm_Bus_AssetsStock>([=](frm_Bus_AssetsStock* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtfStyleID"))->setText(QStringLiteral("C2"));
            d->findChild<QLineEdit*>(QStringLiteral("txtfStyleName"))->setText(QStringLiteral("打印机"));
            d->findChild<QLineEdit*>(QStringLiteral("txtfModSpec"))->setText(name);
            d->findChild<QLineEdit*>(QStringLiteral("txtfMoney"))->setText(money);
            if (confirm)
                QTest::mouseClick(d->imgEnter(), Qt::LeftButton);
            else
                d->close();
        });
        QTest::mouseClick(tab.imgAssetAdd(), Qt::LeftButton);
    }

    // The entry form's save: pending deletes first, then every record once per
    // copy, copy k of an attached record under copy k of the main asset.
    bool saveEntry(cls_Bus_AssetsStock& assets, AttachedAssetsTab& tab, int copies, bool commit = true)
    {
        // Deletes and saves share this transaction, so each early return below undoes both.
        Transaction tx(*MainConnection);
        QString error;
        // A refused delete is a result one test expects, so it returns false quietly, while a
        // failing SaveMe is reported as a test failure.
        if (!tab.applyPendingDeletes(&error))
            return false;
        // Record 1 has to go first: the attached records take their parent ids from the copy
        // entries it fills. For r = 2 and k = 3 the parent is the id of the main asset's third
        // copy.
        for (int r = 1; r <= assets.Count(); ++r) {
            const AssetRecordPtr record = assets.Item(r);
            // Records added through the page already have their entries, but the main record
            // starts with none and is padded here.
            while (record->dClsSubProperty.Count() < copies)
                record->dClsSubProperty.Add(std::make_shared<cls_Bus_AssetAttachPro>());
            for (int k = 1; k <= copies; ++k) {
                const AssetCopyPtr copy = record->dClsSubProperty.Item(k);
                // One record object serves all its copies in turn: it takes the id of copy k, is
                // saved, and gives the resulting id back to the entry. A later save therefore
                // reaches the same rows instead of adding new ones. Afterwards the record holds
                // the id of its last copy.
                record->dfAssetId = copy->dfAssetId;
                record->dfParentAssetID = r == 1 ? QString() : assets.Item(1)->dClsSubProperty.Item(k)->dfAssetId;
                // Barcodes follow the position in the collection. After record 2 is deleted, the
                // former record 3 is saved as B2-1 instead of B3-1; the rows that had B2-1 were
                // deleted earlier in the same transaction.
                record->dfBarcode = QStringLiteral("B%1-%2").arg(r).arg(k);
                if (!assets.SaveMe(record, &error)) {
                    ADD_FAILURE() << error.toStdString();
                    return false;
                }
                copy->dfAssetId = record->dfAssetId;
            }
        }
        if (!commit)
            return false; // rolled back as the transaction goes
        if (!tx.commit())
            return false;
        // Called only after the commit. Any earlier, and a rollback would bring the rows back
        // while the page had already forgotten that they were to be deleted.
        tab.pendingDeletesCommitted();
        return true;
    }

    // Reads one column from top to bottom, total row included, so an expected list has one entry
    // more than there are attached records. Rows count from 1 and getText takes the column first.
    static QStringList column(const SpreadGrid* grid, int col)
    {
        QStringList texts;
        for (int row = 1; row <= grid->maxRows(); ++row)
            texts.append(grid->getText(col, row));
        return texts;
    }
};

TEST_P(AttachTabTest, RowsAndTheTotalFollowTheCollection)
{
    cls_Bus_AssetsStock assets;
    assets.Add(mainRecord());
    AttachedAssetsTab tab;
    tab.setCollection(&assets);
    tab.show();
    SpreadGrid* grid = tab.fpsAttach();
    EXPECT_EQ(grid->maxRows(), 0) << "no attached record, no total row";
    EXPECT_EQ(grid->maxCols(), 11);
    EXPECT_EQ(grid->colWidth(1), 0) << "the id column is hidden";
    EXPECT_EQ(grid->getText(0, SpreadHeader), QStringLiteral("SN"));

    addThroughDialog(tab, QStringLiteral("打印机A"), QStringLiteral("1200.5"));
    ASSERT_EQ(assets.Count(), 2);
    EXPECT_EQ(column(grid, 2), QStringList({"打印机", "合计"}));
    EXPECT_EQ(column(grid, 5), QStringList({"1200.50", "1200.50"}));
    // It took the main asset's fields as they stood.
    const AssetRecordPtr added = assets.Item(2);
    // The last entry differs on purpose: the main asset has type 1, and the attached one must get
    // type 2 instead of inheriting it.
    const QStringList inherited = {added->dfDepartId,   added->dfStoreSiteId, added->dfOrderDate,  added->dfAccountDate,
                                   added->dfKeeperId,   added->dfInvoice,     added->dfPropertyRightID, added->dfAssetType};
    EXPECT_EQ(inherited, QStringList({"D1", "S1", "2025-03-01", "2025-03-02", "K1", "INV-1", "R1", "2"}));
    EXPECT_EQ(added->dfService, 90);
    EXPECT_EQ(added->dfCycDays, 180);

    addThroughDialog(tab, QStringLiteral("不要"), QStringLiteral("9"), false);
    EXPECT_EQ(assets.Count(), 2) << "a cancelled add adds nothing";
    addThroughDialog(tab, QStringLiteral("扫描仪"), QStringLiteral("799.5"));
    // The caption of the total stands in column 2, so its name column is empty.
    EXPECT_EQ(column(grid, 3), QStringList({"打印机A", "扫描仪", ""}));
    EXPECT_EQ(column(grid, 5), QStringList({"1200.50", "799.50", "2000.00"}));
    addThroughDialog(tab, QStringLiteral("网线"), QStringLiteral("0.1"));
    addThroughDialog(tab, QStringLiteral("水晶头"), QStringLiteral("0.2"));
    // 1200.50 + 799.50 + 0.10 + 0.20 = 2000.30.
    EXPECT_EQ(grid->getText(5, grid->maxRows()), QStringLiteral("2000.30"));
    // The higher index goes first, since removing record 4 would move record 5 down to 4. The
    // collection is changed behind the page's back here, so the grid is filled again by hand.
    assets.Remove(5);
    assets.Remove(4);
    tab.FillAttachGrid();

    // Edit the second row through the dialog; the total follows and stays last.
    grid->setActiveCell(3, 2);
    // Grid row 2 is record 3, the scanner. Its cost goes from 799.50 to 300.00, and 1200.50 +
    // 300.00 gives the new total of 1500.50.
    test::whenShown<frm_Bus_AssetsStock>([](frm_Bus_AssetsStock* d) {
        d->findChild<QLineEdit*>(QStringLiteral("txtfMoney"))->setText(QStringLiteral("300"));
        QTest::mouseClick(d->imgEnter(), Qt::LeftButton);
    });
    QTest::mouseClick(tab.imgAssetEdit(), Qt::LeftButton);
    EXPECT_EQ(column(grid, 5), QStringList({"1200.50", "300.00", "1500.50"}));
    EXPECT_EQ(grid->getText(2, grid->maxRows()), QStringLiteral("合计"));
}

// The total adds the costs as money: sixteen digits keep their cents.
TEST_P(AttachTabTest, TheTotalAddsCostsToTheCent)
{
    cls_Bus_AssetsStock assets;
    assets.Add(mainRecord());
    // In cents: 1234567890123456 + 1 + 10 + 20 = 1234567890123487. Doubles of this size lie about
    // 0.002 apart, so the first literal still identifies its cents.
    for (const double money : {12345678901234.56, 0.01, 0.1, 0.2}) {
        AssetRecordPtr attached = NewAssetRecord();
        attached->dfModSpec = QStringLiteral("配件");
        attached->dfMoney = Money::fromDouble(money);
        assets.Add(attached);
    }
    AttachedAssetsTab tab;
    tab.setCollection(&assets);
    tab.FillAttachGrid();
    SpreadGrid* grid = tab.fpsAttach();
    // Four attached records and the total row; the main asset has no row.
    ASSERT_EQ(grid->maxRows(), 5);
    EXPECT_EQ(grid->getText(5, grid->maxRows()), QStringLiteral("12345678901234.87"));
}

TEST_P(AttachTabTest, DeletingARecordOfABatchRemovesEveryCopyAtTheSave)
{
    constexpr int copies = 3;
    cls_Bus_AssetsStock assets;
    assets.Add(mainRecord());
    AttachedAssetsTab tab;
    // Set before the adds, because a new record gets its copy entries when the dialog is
    // confirmed.
    tab.setCopyCount(copies);
    tab.setCollection(&assets);
    tab.show();
    addThroughDialog(tab, QStringLiteral("打印机A"), QStringLiteral("1000"));
    addThroughDialog(tab, QStringLiteral("扫描仪"), QStringLiteral("500"));
    ASSERT_EQ(assets.Count(), 3);
    EXPECT_EQ(assets.Item(2)->dClsSubProperty.Count(), copies) << "one copy entry per copy";
    ASSERT_TRUE(saveEntry(assets, tab, copies));
    // Three records with three copies each.
    EXPECT_EQ(assetRows(), 9);
    // The ids are noted now: the delete below takes the printer's record, and its copy entries
    // with it, out of the collection.
    const QString firstMain = assets.Item(1)->dClsSubProperty.Item(1)->dfAssetId;
    const QStringList printerRows = {assets.Item(2)->dClsSubProperty.Item(1)->dfAssetId,
                                     assets.Item(2)->dClsSubProperty.Item(2)->dfAssetId,
                                     assets.Item(2)->dClsSubProperty.Item(3)->dfAssetId};

    // The delete asks, then writes nothing until the save.
    tab.fpsAttach()->setActiveCell(3, 1);
    // Answers are queued before the click, because the question is asked and answered while the
    // click is being handled.
    boxes->answers.push_back(MsgResult::No);
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    EXPECT_EQ(assets.Count(), 3) << "answered No";
    boxes->answers.push_back(MsgResult::Yes);
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    EXPECT_EQ(assets.Count(), 2);
    EXPECT_EQ(column(tab.fpsAttach(), 5), QStringList({"500.00", "500.00"}));
    // One grid row stands for three database rows, so a single delete queues three ids.
    EXPECT_EQ(tab.pendingDeletes().size(), copies);
    EXPECT_EQ(assetRows(), 9) << "nothing is written before the save";

    // A save that does not commit keeps every row and keeps the deletes pending.
    EXPECT_FALSE(saveEntry(assets, tab, copies, false));
    EXPECT_EQ(assetRows(), 9);
    // The deletes did run inside the transaction and were rolled back with it. Since
    // pendingDeletesCommitted was not reached, the page still lists them for the next save.
    EXPECT_EQ(tab.pendingDeletes().size(), copies);

    ASSERT_TRUE(saveEntry(assets, tab, copies));
    EXPECT_TRUE(tab.pendingDeletes().isEmpty());
    // The main asset and the scanner remain, with three copies each. The second save updated their
    // rows, as new ones would raise the count.
    EXPECT_EQ(assetRows(), 6);
    for (const QString& id : printerRows)
        EXPECT_EQ(assetRows(QStringLiteral("fAssetId = ?"), {id}), 0) << id.toStdString();

    // Reloaded as an opened asset: its one remaining attached asset and the total.
    cls_Bus_AssetsStock reloaded;
    // Loading by the first copy's id brings in that copy's family alone, so the scanner appears
    // once and not three times.
    ASSERT_TRUE(reloaded.PowerLoadMe(firstMain));
    AttachedAssetsTab view;
    view.setCollection(&reloaded);
    EXPECT_EQ(column(view.fpsAttach(), 3), QStringList({"扫描仪", ""}));
    EXPECT_EQ(column(view.fpsAttach(), 5), QStringList({"500.00", "500.00"}));
}

TEST_P(AttachTabTest, EmptyGridTotalRowHistoryAndViewerMode)
{
    cls_Bus_AssetsStock assets;
    assets.Add(mainRecord());
    AttachedAssetsTab tab;
    tab.setCollection(&assets);
    tab.show();
    // With only the main asset in the collection the grid has no rows, and each click must answer
    // with one message.
    QTest::mouseClick(tab.imgAssetEdit(), Qt::LeftButton);
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 2) << "nothing to edit, nothing to delete";

    addThroughDialog(tab, QStringLiteral("打印机A"), QStringLiteral("1000"));
    ASSERT_TRUE(saveEntry(assets, tab, 1));
    boxes->clear();
    tab.fpsAttach()->setActiveCell(3, 2); // the total row stands for no record
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(assets.Count(), 2);

    // An attached asset with history is refused before anything is removed.
    const QString id = assets.Item(2)->dfAssetId;
    // With a single copy the record's own id is that of its saved row, so this repair entry counts
    // as history of the attached asset.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId) VALUES ('W1', ?)"), {id}));
    boxes->clear();
    boxes->answers.push_back(MsgResult::Yes);
    tab.fpsAttach()->setActiveCell(3, 1);
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    EXPECT_TRUE(boxes->contains(QStringLiteral("该数据已经被系统使用，不能进行删除操作！")));
    EXPECT_EQ(assets.Count(), 2);
    EXPECT_TRUE(tab.pendingDeletes().isEmpty());

    // History written between the delete and the save: the save fails, the row stays.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tRepair")));
    boxes->answers.push_back(MsgResult::Yes);
    // Row 1 is still the active row, so this click meets the same record, now without history.
    QTest::mouseClick(tab.imgAssetDelete(), Qt::LeftButton);
    ASSERT_EQ(tab.pendingDeletes(), QStringList{id});
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId) VALUES ('W2', ?)"), {id}));
    // The history is checked again when the deletes are applied, so saveEntry stops there, before
    // any record is saved.
    EXPECT_FALSE(saveEntry(assets, tab, 1));
    EXPECT_EQ(assetRows(QStringLiteral("fAssetId = ?"), {id}), 1);
    // Unlike a save that merely did not commit, a refused delete empties the queue. The record has
    // already left the collection, so the next save writes just the main asset and the attached
    // row stays in the table.
    EXPECT_TRUE(tab.pendingDeletes().isEmpty()) << "the next save is not held up by it";
    EXPECT_TRUE(saveEntry(assets, tab, 1));

    tab.setViewerMode(true);
    EXPECT_FALSE(tab.imgAssetAdd()->isEnabled());
    EXPECT_FALSE(tab.imgAssetEdit()->isEnabled());
    EXPECT_FALSE(tab.imgAssetDelete()->isEnabled());
    EXPECT_TRUE(tab.imgBarcodePrint()->isEnabled());
}

TEST_P(AttachTabTest, LabelPrintListsTheSavedAttachedAssetsOfTheMainAsset)
{
    cls_Bus_AssetsStock assets;
    assets.Add(mainRecord());
    AttachedAssetsTab tab;
    tab.setCollection(&assets);
    tab.show();
    addThroughDialog(tab, QStringLiteral("打印机A"), QStringLiteral("1000"));
    addThroughDialog(tab, QStringLiteral("扫描仪"), QStringLiteral("500"));

    // Before the first save there is nothing to print: said, no window.
    QTest::mouseClick(tab.imgBarcodePrint(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ASSERT_TRUE(saveEntry(assets, tab, 1));
    // Starting at -1 tells a window that never opened from one with an empty list. The handler
    // runs during the click below, while this variable is still alive.
    int rows = -1;
    test::whenShown<labels::frmPrint>([&](labels::frmPrint* print) {
        rows = print->fpsBarcode->maxRows();
        print->close();
    });
    QTest::mouseClick(tab.imgBarcodePrint(), Qt::LeftButton);
    // The two attached assets are listed, without the main asset and without a total row.
    EXPECT_EQ(rows, 2);
}

TEMVORA_INSTANTIATE_DB_TEST(AttachTabTest);

} // namespace
