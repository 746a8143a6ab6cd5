// The operator's report layout, driven offscreen: the lists show the user-settable
// columns by visibility, moves and reorders reach the shared definition on confirm
// (and nothing on cancel or on a failed save), the style preview takes widths, and
// a change made from the print preview shows at the next fill.
#include "MessageRecorder.h"
#include "TestDb.h"
#include "WhenShown.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "reportdef/frm_prt_ReportSetNew.h"
#include "reportdef/frm_prt_ReportSetPreview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace temvora;
using temvora::test::whenShown;

namespace {
// Rows are numbered from 1. Case is ignored, so the tests can name columns in lower case whatever
// the definition uses. A column missing from the list gives -1, which the move helpers hand
// straight to setActiveCell, so pass them only columns that stand in the list they take from.
int rowOfTag(const SpreadGrid* list, const QString& tag)
{
    for (int r = 1; r <= list->maxRows(); ++r)
        if (list->cellTag(1, r).compare(tag, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// fpSpread1 lists the hidden columns and fpSpread2 the shown ones, so a move to the right shows a
// column. The row is made active before the click because the button acts on the active row.
void moveRight(frm_prt_ReportSetNew& e, const char* tag)
{
    e.fpSpread1->setActiveCell(1, rowOfTag(e.fpSpread1, QString::fromLatin1(tag)));
    QTest::mouseClick(e.cmdMoveToRight, Qt::LeftButton);
}

void moveLeft(frm_prt_ReportSetNew& e, const char* tag)
{
    e.fpSpread2->setActiveCell(1, rowOfTag(e.fpSpread2, QString::fromLatin1(tag)));
    QTest::mouseClick(e.cmdMoveToLeft, Qt::LeftButton);
}
} // namespace

class ReportLayoutGuiTest : public test::DbTest {
protected:
    // Loads the definition anew on each call, so it tells what was saved and not what an open
    // editor holds in memory. Pass a second connection to read it as another workstation would.
    RptSetPtr stored(ConnectionPtr conn = nullptr) { return cls_Sys_RptSet(conn).LoadMe("RS05000010"); }
    QStringList gridIds()
    {
        SpreadGrid grid;
        // The condition is never true, so the grid gets its columns but no rows. The ids come back
        // in grid order, which lets the tests compare column positions by index.
        FillGridFromReportSet(grid, "RS05000010", " where 1=2");
        QStringList ids;
        for (int c = 1; c <= grid.maxCols(); ++c)
            ids << grid.colId(c).toLower();
        return ids;
    }
};

// The expected lists are built from the stored definition in its own column order, so the
// comparisons check the order of the rows as well as which columns are offered. A column that is
// not user-settable goes into neither list.
TEST_P(ReportLayoutGuiTest, ListsHoldTheUserColumnsByVisibility)
{
    frm_prt_ReportSetNew editor;
    editor.inPPRptSetKey = "RS05000010";
    editor.show();
    const RptSetPtr d = stored();
    QStringList shown, hidden;
    for (const RptSetDetPtr& c : d->columns())
        if (c->dRsd_IsUserSet)
            (c->dRsd_IsVisible ? shown : hidden) << c->dRsd_ClassName;
    EXPECT_EQ(frm_prt_ReportSetNew::listTags(editor.fpSpread2), shown);
    EXPECT_EQ(frm_prt_ReportSetNew::listTags(editor.fpSpread1), hidden);
    EXPECT_FALSE(frm_prt_ReportSetNew::listTags(editor.fpSpread1).contains("dfassetid")); // not offered
    EXPECT_EQ(editor.fpSpread2->getText(1, 1), "资产条码");
    EXPECT_EQ(editor.fpSpread2->headerText(1), "列  名");
    EXPECT_EQ(editor.txtRs_ChineseName->text(), "资产信息");
    EXPECT_TRUE(editor.porientation[1]->isChecked());

    // Up on the first row and down on the last row change nothing.
    const QStringList before = frm_prt_ReportSetNew::listTags(editor.fpSpread2);
    editor.fpSpread2->setActiveCell(1, 1);
    QTest::mouseClick(editor.cmdUpChange, Qt::LeftButton);
    editor.fpSpread2->setActiveCell(1, editor.fpSpread2->maxRows());
    QTest::mouseClick(editor.cmdLowChange, Qt::LeftButton);
    EXPECT_EQ(frm_prt_ReportSetNew::listTags(editor.fpSpread2), before);
}

TEST_P(ReportLayoutGuiTest, ConfirmedLayoutIsStoredForEverybodyAndShowsAtTheNextFill)
{
    frm_prt_ReportSetNew editor;
    editor.inPPRptSetKey = "RS05000010";
    editor.show();
    // Each move must start from the list that holds the column at that moment: dforderdate is
    // hidden in the stored definition, dfserial is shown.
    moveRight(editor, "dforderdate");  // shown, at the end of the print order
    moveLeft(editor, "dfserial");      // hidden
    editor.fpSpread2->setActiveCell(1, rowOfTag(editor.fpSpread2, "dfbarcode"));
    QTest::mouseClick(editor.cmdLowChange, Qt::LeftButton); // barcode after the category
    // The selection follows the moved column: the barcode stood on row 1 and is now on row 2, so
    // another click would move the same column further.
    EXPECT_EQ(editor.fpSpread2->activeRow(), 2);
    editor.txtRs_ChineseName->setText("资产清单");
    editor.txtRs_EnglishName->setText("Asset List");
    // Button 0 is stored as orientation 0, which the grid takes as portrait. The stored definition
    // starts with button 1 checked, so this is a real change.
    editor.porientation[0]->setChecked(true);
    QTest::mouseClick(editor.cmdSaveSet, Qt::LeftButton);
    EXPECT_TRUE(editor.outPPIsUpdated);
    EXPECT_FALSE(editor.isVisible());

    // Another workstation sees the same definition.
    const RptSetPtr d = stored(openAnother());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dRs_ChineseName, "资产清单");
    EXPECT_EQ(d->dRs_EnglishName, "Asset List");
    EXPECT_EQ(d->dRs_rptPrintOrientation, 0);
    EXPECT_FALSE(d->columns().Item("dfserial")->dRsd_IsVisible);
    EXPECT_TRUE(d->columns().Item("dforderdate")->dRsd_IsVisible);

    const QStringList ids = gridIds();
    EXPECT_FALSE(ids.contains("dfserial"));
    EXPECT_EQ(ids.value(0), "dfassetid"); // not user-settable: keeps its place
    EXPECT_LT(ids.indexOf("dfstylename"), ids.indexOf("dfbarcode"));
    // The moved column comes last among the shown ones; columns the operator is not
    // offered keep their own numbers (the lend state stays behind it).
    EXPECT_EQ(ids.indexOf("dforderdate") + 1, ids.indexOf("dfstatusflag"));
    SpreadGrid grid;
    FillGridFromReportSet(grid, "RS05000010", " where 1=2");
    EXPECT_EQ(grid.printOrientation(), PrintOrientation::Portrait);
}

// Changes both a column and the report's name, since the two are stored separately and either
// could leak through a cancel. The grid's columns are noted before the editor opens.
TEST_P(ReportLayoutGuiTest, CancelWritesNothing)
{
    const QStringList before = gridIds();
    frm_prt_ReportSetNew editor;
    editor.inPPRptSetKey = "RS05000010";
    editor.show();
    moveLeft(editor, "dfbarcode");
    editor.txtRs_ChineseName->setText("别的");
    QTest::mouseClick(editor.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(editor.outPPIsUpdated);
    EXPECT_EQ(gridIds(), before);
    EXPECT_EQ(stored()->dRs_ChineseName, "资产信息");
}

// A save is all or nothing: one column that can no longer be stored must also hold back the new
// name and the hidden barcode, although those two could be written.
TEST_P(ReportLayoutGuiTest, FailedSaveStoresNothingAndKeepsTheEditorOpen)
{
    frm_prt_ReportSetNew editor;
    editor.inPPRptSetKey = "RS05000010";
    editor.show();
    editor.txtRs_ChineseName->setText("改了名");
    moveLeft(editor, "dfbarcode");
    // Another workstation removed one of the columns meanwhile.
    ASSERT_TRUE(db().exec("DELETE FROM T_RptSetDet WHERE Rsd_ClassName = 'dfremark' AND Rsd_FNo = 'RS05000010'"));
    // Has to exist before the click, as the message box comes up during the save.
    test::MessageRecorder boxes;
    QTest::mouseClick(editor.cmdSaveSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(editor.outPPIsUpdated);
    EXPECT_TRUE(editor.isVisible());
    const RptSetPtr d = stored();
    EXPECT_EQ(d->dRs_ChineseName, "资产信息");
    EXPECT_TRUE(d->columns().Item("dfbarcode")->dRsd_IsVisible);
}

TEST_P(ReportLayoutGuiTest, StylePreviewShowsShownColumnsAndTakesWidths)
{
    frm_prt_ReportSetNew editor;
    editor.inPPRptSetKey = "RS05000010";
    editor.show();
    moveLeft(editor, "dfspecmod");
    // Starting at -1 makes the checks below fail if the preview never opens, because neither count
    // can be negative.
    int previewColumns = -1, previewRows = -1;
    QString firstCaption;
    // Set up before the click, since the callback must run while the preview is open. It copies
    // what it reads into locals, as the checks come after the preview is done with.
    whenShown<frm_prt_ReportSetPreview>([&](frm_prt_ReportSetPreview* p) {
        previewColumns = p->fpSpread1->maxCols();
        previewRows = p->fpSpread1->maxRows();
        firstCaption = p->fpSpread1->headerText(1);
        p->fpSpread1->setColWidth(1, 21.5);
        QTest::mouseClick(p->imgSaveWidth, Qt::LeftButton);
    });
    QTest::mouseClick(editor.cmdPreview, Qt::LeftButton);
    int visible = 0;
    // Counts in the editor's own definition, because hiding dfspecmod is not saved yet; the stored
    // definition would give one more. Shown columns that the operator is not offered count too.
    for (const RptSetDetPtr& c : editor.definition()->columns())
        visible += c->dRsd_IsVisible ? 1 : 0;
    EXPECT_EQ(previewColumns, visible);
    EXPECT_EQ(previewRows, 10);
    EXPECT_EQ(firstCaption, "资产条码");
    // Taken in memory only, until the layout is confirmed.
    EXPECT_DOUBLE_EQ(stored()->columns().Item("dfbarcode")->dRsd_Width, 13);
    QTest::mouseClick(editor.cmdSaveSet, Qt::LeftButton);
    // The width set in the preview, 21.5 instead of 13, is written by the same confirmation that
    // hides dfspecmod.
    EXPECT_DOUBLE_EQ(stored()->columns().Item("dfbarcode")->dRsd_Width, 21.5);
    EXPECT_FALSE(stored()->columns().Item("dfspecmod")->dRsd_IsVisible);
}

TEST_P(ReportLayoutGuiTest, ChangeFromThePreviewRebuildsItsPages)
{
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fSerial, fUseStatus) "
                          "VALUES ('A000000001', 'BC1', 'SN-77', '1')"));
    frm_Prt_PrintView view;
    view.inPPRptSetKey = "RS05000010";
    view.inPPGridGetMode = 2;
    view.show();
    // The pages are not ready when show() returns, so the column lookup has to wait for the first
    // layout.
    QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
    ASSERT_GT(view.fpSpread1->findColById("dfserial"), 0);

    // Must be set up before the action is triggered: the checks follow trigger() directly, so the
    // editor has to be opened, changed and confirmed within that call.
    whenShown<frm_prt_ReportSetNew>([](frm_prt_ReportSetNew* e) {
        moveLeft(*e, "dfserial");
        QTest::mouseClick(e->cmdSaveSet, Qt::LeftButton);
    });
    view.toolbarAction("rptset")->trigger();
    EXPECT_EQ(view.fpSpread1->findColById("dfserial"), -1);
    // The inserted asset's barcode is still there, so the refill dropped the column and kept the
    // data.
    EXPECT_EQ(view.fpSpread1->getText(2, 1), "BC1");
}

TEMVORA_INSTANTIATE_DB_TEST(ReportLayoutGuiTest);
