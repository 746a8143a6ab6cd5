// The batch operations' forms driven through their widgets offscreen, on both
// engines: what the operator picks and types reaches the register, refusals show
// the form's messages, and every window is drawn in both languages.
#include "assets/batch/frm_Bus_AssetsMerge.h"
#include "assets/batch/frm_Bus_AssetsSplitMain.h"
#include "assets/batch/frm_Bus_AssetsSplitSingle.h"
#include "assets/batch/frm_Bus_AssetsStockBatch.h"
#include "assets/batch/frm_Bus_AssetsStockBatchUpdate.h"
#include "assets/batch/frm_Bus_AssetStockBatchSearch.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "BiffWriter.h"
#include "MessageRecorder.h"
#include "BatchTestSupport.h"
#include "TestDb.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;

namespace {

// Runs the batch forms against a demonstration register: a test puts the assets into a known
// state, works the form through its grids, buttons and OprationIt or its other public methods,
// then reads tAssetsStock back to see what was stored. Message boxes go to a MessageRecorder, and
// the answer to a question has to be queued before the call that asks it. IsEnglish is a global
// that outlives a test, so the tests that loop over both languages set it back to false at their
// end. Pictures are taken on SQLite alone, because their file names carry the form and the
// language but not the engine.
class BatchFormsTest : public test::DbTest {
protected:
    // The tests draw their assets and batch numbers from rows the database already holds, so they
    // need the demonstration data and not an empty register.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    // The list is shorter than n when the register holds fewer matching assets; the order by id
    // makes both engines pick in a repeatable way.
    QStringList plainAssets(int n) { return test::PlainAssets(db(), n); }
    QString value(const QString& id, const char* column) { return test::AssetValue(db(), id, column); }
    // The language is part of the file name so that the second pass of a language loop does not
    // overwrite the picture of the first. The result of save is not checked; what counts is that
    // the form can be shown and drawn.
    static void shoot(QWidget* form, const char* name)
    {
        form->show();
        form->grab().save(QDir::temp().filePath(QStringLiteral("batch-%1-%2.png")
                                                     .arg(QLatin1String(name), IsEnglish ? QStringLiteral("en") : QStringLiteral("zh"))));
    }
};

} // namespace

TEST_P(BatchFormsTest, SplitFormSplitsWhatIsTyped)
{
    const QString id = plainAssets(1).value(0);
    // Round amounts make the shares easy to follow: a part worth 20 of the 100 carries 20/100 of
    // the depreciation of 10, which is 2.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = 100, fTotalDepreciation = 10, fNAV = 90 WHERE fAssetId = ?"), {id}));
    frm_Bus_AssetsSplitSingle form;
    form.LoadMe(id);
    EXPECT_FALSE(form.cmdAddSub->isEnabled());
    EXPECT_TRUE(form.cmdAddSub2->isEnabled());
    form.cmdAddSub2->click();
    form.cmdAddSub2->click();
    // Two clicks leave three rows because the loaded asset has a row of its own, the first one.
    ASSERT_EQ(form.fpSpread2->maxRows(), 3);
    const char* values[] = {"50", "30", "20"};
    for (int r = 1; r <= 3; ++r) {
        // Grid cells are addressed column first, then row. Column 3 ends up in fModSpec, and
        // column 7 is the part's original value.
        form.fpSpread2->setText(3, r, QStringLiteral("件%1").arg(r));
        form.fpSpread2->setText(7, r, QLatin1String(values[r - 1]));
    }
    MessageRecorder boxes;
    // 50 + 30 + 19 makes 99 against the asset's 100, so the split must be refused; the 20 goes
    // back in before the real attempt.
    form.fpSpread2->setText(7, 3, QStringLiteral("19"));
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("拆分后的资产原值合计，与拆分前不相等")));
    form.fpSpread2->setText(7, 3, QStringLiteral("20"));
    // Row 1 stands for the asset being split, which keeps its record, so the remove button has to
    // refuse it.
    form.fpSpread2->setActiveCell(3, 1);
    form.cmdReduceSub2->click();
    EXPECT_TRUE(boxes.contains(QStringLiteral("第一行不能删除！")));
    if (isSqlite())
        shoot(&form, "split");
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("拆分成功")));
    // Three parts give two new ids, since the first part stays under the old one.
    ASSERT_EQ(form.lastNewIds().size(), 2);
    // Index 1 is the second new asset, the third row with value 20, hence the depreciation of 2.
    EXPECT_EQ(value(form.lastNewIds()[1], "fTotalDepreciation").toDouble(), 2.0);
    EXPECT_EQ(value(id, "fModSpec"), QStringLiteral("件1"));
}

TEST_P(BatchFormsTest, MergeFormListsEachSourceOnceAndRefusesASecondMerge)
{
    const QStringList ids = plainAssets(2);
    frm_Bus_AssetsMerge form;
    // The first id is passed twice on purpose; the list must still hold two rows, or its value
    // would be counted twice in the sum.
    form.addAssetIds({ids[0], ids[1], ids[0]});
    ASSERT_EQ(form.fpSpread1->maxRows(), 2);
    // The total is taken from the database before merging, because the demonstration amounts are
    // not fixed by the test.
    const double sum = value(ids[0], "fMoney").toDouble() + value(ids[1], "fMoney").toDouble();
    EXPECT_DOUBLE_EQ(form.fpSpread2->getText(7, 1).toDouble(), sum);
    MessageRecorder boxes;
    // Answering No must leave the sources as they were; status 3 is what a merged source carries
    // afterwards.
    boxes.answers.push_back(MsgResult::No);
    form.OprationIt(3);
    EXPECT_EQ(value(ids[0], "fUseStatus") == QStringLiteral("3"), false);
    boxes.answers.push_back(MsgResult::Yes);
    if (isSqlite())
        shoot(&form, "merge");
    form.OprationIt(3);
    ASSERT_TRUE(boxes.contains(QStringLiteral("合并成功"))) << boxes.texts().join('|').toStdString();
    // After a successful merge the target grid shows the new asset's id in column 1, which is how
    // the test finds the stored record.
    const QString merged = form.fpSpread2->getText(1, 1);
    EXPECT_FALSE(merged.isEmpty());
    EXPECT_DOUBLE_EQ(value(merged, "fMoney").toDouble(), sum);
    EXPECT_EQ(value(ids[1], "fUseStatus"), QStringLiteral("3"));
    // The form still lists the same sources, so a repeated save has to be stopped by the form
    // itself.
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("已经合并完成，不可重复合并！")));
}

// The original value of the merge and field-update lists is money: two
// decimals, right-aligned, whatever decimals it was stored with.
TEST_P(BatchFormsTest, OriginalValuesShowTwoDecimals)
{
    const QStringList ids = plainAssets(2);
    // One amount is stored with one decimal and the other with none, so both need padding; their
    // sum, 6232.7, must show as 6232.70.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = 6217.7 WHERE fAssetId = ?"), {ids[0]}));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = 15 WHERE fAssetId = ?"), {ids[1]}));
    frm_Bus_AssetsMerge merge;
    merge.addAssetIds(ids);
    frm_Bus_AssetsStockBatchUpdate update;
    update.addAssetIds(ids);
    const struct {
        const char* name;
        const SpreadGrid* grid;
        int col;
        QStringList shown;
    } cases[] = {
        {"merge sources", merge.fpSpread1, 7, {"6217.70", "15.00"}},
        {"merged asset", merge.fpSpread2, 7, {"6232.70"}},
        {"field update", update.fpSpread1, 8, {"6217.70", "15.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        for (int r = 1; r <= c.grid->maxRows(); ++r) {
            // displayText gives the cell as formatted for the screen, which is where the two
            // decimals appear.
            shown << c.grid->displayText(c.col, r);
            // The mask drops the vertical bits, so a cell that is also centred vertically still
            // compares equal to plain right alignment.
            EXPECT_EQ(c.grid->sheet().cellAlignment(c.col, r) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << r;
        }
        // Both lists are sorted as text, which leaves the order of the rows out of the comparison.
        shown.sort();
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_P(BatchFormsTest, DetachFormDetachesEverythingListed)
{
    const QStringList ids = plainAssets(3);
    // The second and third assets become attachments of the first: type 2 with its id as parent.
    for (int i = 1; i < 3; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fAssetType = '2', fParentAssetID = ? WHERE fAssetId = ?"),
                              {ids[0], ids[i]}));
    frm_Bus_AssetsSplitMain form;
    MessageRecorder boxes;
    // Nothing is loaded yet, so the save must end in the request to choose a main asset.
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择要拆分的主资产")));
    form.LoadMain(ids[0]);
    EXPECT_EQ(form.fpSpread1->maxRows(), 1);
    EXPECT_EQ(form.fpSpread2->maxRows(), 2);
    if (isSqlite())
        shoot(&form, "detach");
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("拆分成功")));
    // A detached asset is a main asset again, type 1.
    EXPECT_EQ(value(ids[2], "fAssetType"), QStringLiteral("1"));
}

TEST_P(BatchFormsTest, FieldUpdateFormSkipsRemovedRowsAndRefusesTheBarcode)
{
    const QStringList ids = plainAssets(120);
    // The Chinese pass does the saving; the English one stops after the picture, so the update is
    // stored once.
    for (bool english : {false, true}) {
        IsEnglish = english;
        frm_Bus_AssetsStockBatchUpdate form;
        form.addAssetIds(ids);
        ASSERT_EQ(form.fpSpread1->maxRows(), 120);
        // Ten ids already listed are added again and must not lengthen the list of 120.
        form.addAssetIds(ids.mid(0, 10));
        EXPECT_EQ(form.fpSpread1->maxRows(), 120);
        MessageRecorder boxes;
        EXPECT_FALSE(form.addChange({QStringLiteral("fBarCode"), QStringLiteral("资产条码"), QStringLiteral("x"),
                                     QStringLiteral("fBarCode"), QStringLiteral("x")}));
        EXPECT_TRUE(boxes.contains(QStringLiteral("条码不可以修改！")));
        ASSERT_TRUE(form.addChange({QStringLiteral("fSpecMod"), QStringLiteral("规格型号"), QStringLiteral("X9"),
                                    QStringLiteral("fSpecMod"), QStringLiteral("X9")}));
        if (isSqlite())
            shoot(&form, "fieldupdate");
        if (english)
            break;
        // The id is read before the row is removed, since afterwards row 3 shows another asset.
        const QString removed = form.fpSpread1->getText(1, 3);
        form.fpSpread1->setActiveCell(2, 3);
        form.cmdReduceSub->click();
        boxes.answers.push_back(MsgResult::Yes);
        form.Toolbar1_ButtonClick(QStringLiteral("UPDATE"));
        EXPECT_TRUE(boxes.contains(QStringLiteral("保存成功！"))) << boxes.texts().join('|').toStdString();
        // 120 listed less the one removed leaves 119 updated assets; the count covers the whole
        // table, so an update reaching unlisted assets would show too.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fSpecMod = 'X9'")).toInt(), 119);
        EXPECT_NE(value(removed, "fSpecMod"), QStringLiteral("X9"));
    }
    IsEnglish = false;
}

TEST_P(BatchFormsTest, AddBatchEditorWritesTheBatch)
{
    // The engines limit rows in different ways, so the clause comes from the dialect and is
    // appended after the ORDER BY.
    const QString number = db().scalar(QStringLiteral("SELECT fAddBatchNo FROM v_AddBatchNo ORDER BY fAddBatchNo")
                                       + db().dialect().limit(1)).toString();
    ASSERT_FALSE(number.isEmpty());
    // The form is expected to list the batch's main assets, so the count leaves out other asset
    // types.
    const int copies = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAddBatchNo = ? AND fAssetType = '1'"),
                                   {number}).toInt();
    for (bool english : {false, true}) {
        IsEnglish = english;
        frm_Bus_AssetsStockBatch form;
        EXPECT_GE(form.cmbRegistNo->count(), 1);
        form.chooseBatch(number);
        ASSERT_EQ(form.fpSpread1->maxRows(), copies);
        EXPECT_FALSE(form.txtfModSpec->text().isEmpty());
        if (isSqlite())
            shoot(&form, "addbatch");
        frm_Bus_AssetStockBatchSearch picker;
        EXPECT_GE(picker.fpSpread1->maxRows(), 1);
        if (isSqlite())
            shoot(&picker, "batchsearch");
        if (english)
            continue;
        form.txtfMoney->setText(QStringLiteral("2400"));
        // A serial is matched by barcode, taken here from column 2 of the first row; the asset id
        // is in column 1.
        form.applySerialSheet({{form.fpSpread1->getText(2, 1), QStringLiteral("SN-1")}});
        MessageRecorder boxes;
        boxes.answers.push_back(MsgResult::Yes);
        ASSERT_TRUE(form.saveBatch()) << boxes.texts().join('|').toStdString();
        // The price typed once has to reach each copy of the batch, not just the row in view.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAddBatchNo = ? AND fMoney = 2400"),
                              {number}).toInt(), copies);
        EXPECT_EQ(value(form.fpSpread1->getText(1, 1), "fSerial"), QStringLiteral("SN-1"));
    }
    IsEnglish = false;
}

TEST_P(BatchFormsTest, AddBatchEditorTakesSerialsFromAWorkbook)
{
    const QString number = db().scalar(QStringLiteral("SELECT fAddBatchNo FROM v_AddBatchNo ORDER BY fAddBatchNo")
                                       + db().dialect().limit(1)).toString();
    frm_Bus_AssetsStockBatch form;
    form.chooseBatch(number);
    ASSERT_GE(form.fpSpread1->maxRows(), 1);
    const QString barcode = form.fpSpread1->getText(2, 1);
    QTemporaryDir dir;
    // An .xls with the barcode twice (the later serial wins) and a barcode the batch lacks.
    test::BiffWriter xls;
    // The writer takes row first and then column, the reverse of the grid. Serial stands before
    // Barcode, so the import has to find its columns by heading.
    xls.addSheet(QStringLiteral("Sheet1"));
    xls.text(1, 1, QStringLiteral("Serial"));
    xls.text(1, 2, QStringLiteral("Barcode"));
    xls.text(2, 1, QStringLiteral("first"));
    // The same barcode as in row 3 but with blanks around it.
    xls.text(2, 2, QStringLiteral(" ") + barcode + QStringLiteral(" "));
    xls.text(3, 1, QStringLiteral("XS-9"));
    xls.text(3, 2, barcode);
    // A numeric serial for an unknown barcode; this row must not make the import fail.
    xls.number(4, 1, 77);
    xls.text(4, 2, QStringLiteral("NOSUCHCODE"));
    const QString xlsPath = dir.filePath(QStringLiteral("serials.xls"));
    ASSERT_TRUE(xls.save(xlsPath));
    MessageRecorder boxes;
    ASSERT_TRUE(form.importSerialsFrom(xlsPath)) << boxes.texts().join('|').toStdString();
    // Column 5 shows the serial: XS-9 from row 3 has replaced "first" from row 2.
    EXPECT_EQ(form.fpSpread1->getText(5, 1), QStringLiteral("XS-9"));
    // An .xlsx without a "Serial" column is refused, naming the column; cells stay.
    const QString xlsxPath = dir.filePath(QStringLiteral("noserial.xlsx"));
    QProcess py;
    // With -c, Python puts the arguments after the script into sys.argv from index 1, so the path
    // is argv[1] and the barcode argv[2]. The test needs openpyxl installed.
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                         QStringLiteral("import openpyxl,sys\nwb=openpyxl.Workbook()\nws=wb.active\nws.title='Sheet1'\n"
                                                        "ws.append(['Barcode','Other'])\nws.append([sys.argv[2],'x'])\nwb.save(sys.argv[1])"),
                                         xlsxPath, barcode});
    ASSERT_TRUE(py.waitForFinished(60000) && py.exitCode() == 0) << py.readAllStandardError().toStdString();
    EXPECT_FALSE(form.importSerialsFrom(xlsxPath));
    EXPECT_TRUE(boxes.contains(QStringLiteral("Serial")));
    EXPECT_EQ(form.fpSpread1->getText(5, 1), QStringLiteral("XS-9"));
}

// Tests written with TEST_P do not run until they are instantiated with their parameters, which
// this does for the fixture.
TEMVORA_INSTANTIATE_DB_TEST(BatchFormsTest);
