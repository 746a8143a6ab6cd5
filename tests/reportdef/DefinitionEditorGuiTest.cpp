// The administrator's definition editor and its effect preview, driven offscreen:
// new and saved definitions, row moves that become the order, the list form,
// delete with its two questions, and widths stored from the effect preview.
#include "MessageRecorder.h"
#include "TestDb.h"
#include "WhenShown.h"

#include "core/ResText.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSet.h"
#include "reportdef/frm_Sys_RptSet.h"
#include "reportdef/frm_Sys_RptSetEffect.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace temvora;
using temvora::test::whenShown;

namespace {
// Fills one existing row; the column comes before the row in setText. Column 7 holds the class
// name and column 11 the width, which later checks read back. Both expression columns, 5 and 6,
// get the same text.
void fillRow(SpreadGrid* g, int row, const QString& cls, const QString& expr)
{
    g->setText(3, row, cls + "中");
    g->setText(4, row, cls);
    g->setText(5, row, expr);
    g->setText(6, row, expr);
    g->setText(7, row, cls);
    g->setText(11, row, "10");
    g->setText(12, row, "1");
}
} // namespace

// The tests that open RS05000014 do not create it. They need a database that already holds this
// definition with its four columns.
class DefinitionEditorGuiTest : public test::DbTest {};

// Follows a new definition from the empty editor through row moves and two saves, reading the
// stored result back through a separate object.
TEST_P(DefinitionEditorGuiTest, NewDefinitionSavedWithItsRowsInGridOrder)
{
    test::MessageRecorder boxes;
    frm_Sys_RptSet editor;
    editor.show();
    EXPECT_EQ(editor.fpsSub->maxCols(), 16);
    EXPECT_EQ(editor.fpsSub->headerText(3), "字段中文含意");
    // The first column is hidden because it holds the row's key, which is read from there after
    // the save.
    EXPECT_DOUBLE_EQ(editor.fpsSub->colWidth(1), 0);
    EXPECT_DOUBLE_EQ(editor.fpsSub->colWidth(16), 2);

    QTest::mouseClick(editor.cmdNew, Qt::LeftButton);
    editor.txtRs_ChineseName->setText("保管员");
    editor.txtRs_KeyName->setText("base");
    editor.txtRs_rptSearchSql->setText("tKeeper");
    // Each click adds one row, and the rows must exist before they are filled.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(editor.cmdSubAdd, Qt::LeftButton);
    fillRow(editor.fpsSub, 1, "dfKeepID", "fKeepID");
    fillRow(editor.fpsSub, 2, "dfKeeperNo", "fKeeperNo");
    fillRow(editor.fpsSub, 3, "dfKeeperName", "fKeeperName");
    // Up on the first row and down on the last change nothing.
    editor.fpsSub->setActiveCell(3, 1);
    QTest::mouseClick(editor.cmdUpChange, Qt::LeftButton);
    // Row 3 stays active after the refused move down, so the next click on the up button acts on
    // this row.
    editor.fpsSub->setActiveCell(3, 3);
    QTest::mouseClick(editor.cmdLowChange, Qt::LeftButton);
    EXPECT_EQ(editor.fpsSub->getText(7, 1), "dfKeepID");
    EXPECT_EQ(editor.fpsSub->getText(7, 3), "dfKeeperName");
    // The last row moves up: the selection follows it.
    QTest::mouseClick(editor.cmdUpChange, Qt::LeftButton);
    // Rows 2 and 3 have changed places, giving dfKeepID, dfKeeperName, dfKeeperNo. Because the
    // selection moves along, repeated clicks would carry the same row further up.
    EXPECT_EQ(editor.fpsSub->activeRow(), 2);
    EXPECT_EQ(editor.fpsSub->getText(7, 2), "dfKeeperName");

    QTest::mouseClick(editor.cmdSave, Qt::LeftButton);
    ASSERT_TRUE(boxes.contains("保存完毕！")) << boxes.texts().join(" | ").toStdString();
    // The save writes the new keys back into the editor: the definition's here and each row's in
    // the hidden column. The next save needs them to find what it has to update.
    const QString key = editor.txtRS_No->text();
    ASSERT_EQ(key.size(), 10);
    EXPECT_EQ(editor.fpsSub->getText(1, 3).size(), 10);

    const RptSetPtr d = cls_Sys_RptSet().LoadMe(key);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->columns().Count(), 3);
    // The name entered in row 3 is stored as item 2, so the position in the grid at the time of
    // saving decides the order.
    EXPECT_EQ(d->columns().Item(2)->dRsd_ClassName, "dfKeeperName");
    EXPECT_EQ(d->columns().Item(3)->dRsd_Sn, 3);

    // A second save updates the same rows.
    const QString firstRowKey = editor.fpsSub->getText(1, 1);
    QTest::mouseClick(editor.cmdSave, Qt::LeftButton);
    // Rows inserted again would make this 6. The unchanged first key below also rules out deleting
    // and recreating them.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = ?", {key}).toInt(), 3);
    editor.LoadMe(key);
    EXPECT_EQ(editor.fpsSub->getText(1, 1), firstRowKey);

    // A key that no definition has: the operator is told and nothing is stored.
    boxes.clear();
    editor.txtRS_No->setText("RSNOSUCH01");
    QTest::mouseClick(editor.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("RSNOSUCH01"));
    EXPECT_FALSE(boxes.contains("保存完毕！"));
}

TEST_P(DefinitionEditorGuiTest, ListPicksADefinitionAndCancelLeavesTheEditor)
{
    frm_Sys_RptSet editor;
    editor.show();
    // The handler has to be registered before the click on the view button, because the checks
    // after that click already expect the choice to be made.
    whenShown<frm_Sys_RptSetView>([](frm_Sys_RptSetView* v) {
        const int rows = v->fpSpread1->maxRows();
        // Searching the key column keeps the test independent of the order and number of
        // definitions in the list.
        for (int r = 1; r <= rows; ++r)
            if (v->fpSpread1->getText(1, r) == "RS05000014")
                v->fpSpread1->setActiveCell(1, r);
        QTest::mouseClick(v->imgSelect, Qt::LeftButton);
    });
    QTest::mouseClick(editor.cmdView, Qt::LeftButton);
    EXPECT_EQ(editor.txtRS_No->text(), "RS05000014");
    EXPECT_EQ(editor.txtRs_rptSearchSql->text(), "tStoreSite");
    EXPECT_EQ(editor.fpsSub->maxRows(), 4);
    EXPECT_EQ(editor.fpsSub->getText(7, 3), "dfstoresitename");

    // Leaving the list without a choice must not clear or reload the editor, so the key and the
    // four rows stay.
    whenShown<frm_Sys_RptSetView>([](frm_Sys_RptSetView* v) { QTest::mouseClick(v->imgExit, Qt::LeftButton); });
    QTest::mouseClick(editor.cmdView, Qt::LeftButton);
    EXPECT_EQ(editor.txtRS_No->text(), "RS05000014");
    EXPECT_EQ(editor.fpsSub->maxRows(), 4);
}

TEST_P(DefinitionEditorGuiTest, DeleteAsksTwiceAndTakesTheColumns)
{
    // The questions are texts of the string table, in the run's language.
    const UiLanguage language = RunLanguage();
    // The expected texts are Chinese, and the language is a setting shared by the whole run.
    SetRunLanguage(UiLanguage::Chinese);
    // The destructor puts the language back even when an ASSERT leaves the test early, so later
    // tests are not affected.
    struct Restore {
        UiLanguage language;
        ~Restore() { SetRunLanguage(language); }
    } restore{language};
    test::MessageRecorder boxes;
    frm_Sys_RptSet editor;
    editor.show();
    editor.LoadMe("RS05000014");
    // The answers are used up in the order the questions appear. Yes and then No gives three
    // boxes: the two questions and the notice that the action was cancelled.
    boxes.answers = {MsgResult::Yes, MsgResult::No};
    QTest::mouseClick(editor.cmdDelete, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown[0].text, "请先保存数据再进行操作");
    EXPECT_EQ(boxes.shown[1].text, "是否确定删除？");
    EXPECT_EQ(boxes.shown[2].text, "操作已取消");
    EXPECT_TRUE(cls_Sys_RptSet().LoadMe("RS05000014") != nullptr);

    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    QTest::mouseClick(editor.cmdDelete, Qt::LeftButton);
    EXPECT_EQ(cls_Sys_RptSet().LoadMe("RS05000014"), nullptr);
    // The column rows are counted separately, since a missing definition alone would not show that
    // they went with it.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = 'RS05000014'").toInt(), 0);
    EXPECT_TRUE(editor.txtRS_No->text().isEmpty());
    EXPECT_EQ(editor.fpsSub->maxRows(), 0);
}

// The preview and the editor share one stored definition: a width changed in the preview goes to
// the database and from there back into the editor's grid.
TEST_P(DefinitionEditorGuiTest, EffectPreviewStoresWidthsAndTheEditorReloads)
{
    // This is the only site expected in the preview, hence the single row after the refresh.
    ASSERT_TRUE(db().exec("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fParentID, fParentIDPath) "
                          "VALUES ('S000000001', '01', '一号库', 'A', 'A.')"));
    frm_Sys_RptSet editor;
    editor.show();
    editor.LoadMe("RS05000014");
    auto* effect = new frm_Sys_RptSetEffect;
    // The form deletes itself when closed, so the pointer must not be used after the click on the
    // exit button.
    effect->setAttribute(Qt::WA_DeleteOnClose);
    // Both links are set before the form is shown. Through the mother form the preview updates the
    // editor and brings it back on exit.
    effect->inPPMotherForm = &editor;
    effect->inPPrptSetID = "RS05000014";
    effect->show();
    // Hidden here so that its being visible at the end can only come from leaving the preview.
    editor.hide();
    QTest::mouseClick(effect->cmdRefrash, Qt::LeftButton);
    ASSERT_EQ(effect->fpSpread1->maxRows(), 1);
    EXPECT_EQ(effect->fpSpread1->getText(3, 1), "一号库");

    test::MessageRecorder boxes;
    effect->fpSpread1->setActiveCell(3, 1);
    QTest::mouseClick(effect->Command1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    // The button reports the class name of the active cell's column, not the cell's own text 一号库.
    EXPECT_EQ(boxes.shown[0].text, "dfstoresitename");

    effect->fpSpread1->setColWidth(3, 31.5);
    QTest::mouseClick(effect->cmdSaveWidth, Qt::LeftButton);
    // Loaded through a new object, so the width is read from the stored definition and not from
    // the preview's grid.
    EXPECT_DOUBLE_EQ(cls_Sys_RptSet().LoadMe("RS05000014")->columns().Item("dfstoresitename")->dRsd_Width, 31.5);
    EXPECT_EQ(editor.fpsSub->getText(11, 3), "31.5"); // the editor shows the new widths

    // A second refresh lays the grid out with the stored widths.
    effect->fpSpread1->setColWidth(3, 5);
    QTest::mouseClick(effect->cmdRefrash, Qt::LeftButton);
    // The width 5 was never saved, so the refresh drops it and returns to the stored 31.5.
    EXPECT_DOUBLE_EQ(effect->fpSpread1->colWidth(3), 31.5);

    QTest::mouseClick(effect->cmdExit, Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
}

TEMVORA_INSTANTIATE_DB_TEST(DefinitionEditorGuiTest);
