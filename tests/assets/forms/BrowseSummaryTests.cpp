// The asset summary driven through its widgets on the demonstration database, on
// both engines: the restricted operator never sees a hidden department in any
// path (panel, advanced search, export, labels, hand-offs), multi-select adds and
// removes exactly the check column, extension columns come from one category's
// whitelisted slots, and the viewer opens main assets only, read-only.
#include "BrowseSupport.h"
#include "ButtonLook.h"
#include "WhenShown.h"

#include "assets/frm_Bus_Warranty.h"
#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "basedata/frm_Bas_Manufacturer.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "search/uclQorCommSearch.h"

#include "assets/forms/AssetListQuery.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "grid/ExcelExport.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"
#include "labels/LabelPrintWindow.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_AdvanceSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

using namespace temvora;

namespace {

// Runs on the demonstration database with nothing added to the fixture. Tests that need special
// assets insert them under ids of their own.
class BrowseSummaryTest : public test::DemoBrowseTest {};

// Turns grid rows into a number of assets: 6 rows are 5 assets and the totals row, while 1 row is
// a single asset and 0 rows are none.
int dataRows(const SpreadGrid& grid)
{
    // A list of two or more rows ends with the totals row.
    return grid.maxRows() >= 2 ? grid.maxRows() - 1 : grid.maxRows();
}

} // namespace

TEST_P(BrowseSummaryTest, DemoOperatorSeesNoHiddenDepartmentOnAnyPath)
{
    if (!ready())
        return;
    actAsDemo();
    // Asked a second time because the switch to the demo operator comes after the first check and
    // the rest relies on it.
    if (!ready())
        return;
    const int visible = visibleAssets();
    // Guards the meaning of the test: if the operator could see every asset, all the comparisons
    // below would hold without any restriction at work.
    ASSERT_LT(visible, count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock"))) << "the demo set hides nothing";
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    // Every kind and every use status.
    form.TAVIXuclAssetSearch1->cmbfUseStatus->setCurrentIndex(0);
    form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);

    // Before the first search the labels offer no asset at all.
    EXPECT_EQ(rowsOf(form.GetLabelAssetsSql()), 0);

    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    // The same result is checked in three ways: rows shown in the grid, rows the kept statement
    // returns when it is run again, and rows of that statement that belong to hidden departments.
    // The labels build a statement of their own, so it is checked separately.
    EXPECT_EQ(dataRows(*form.fpSpread1), visible);
    EXPECT_EQ(rowsOf(form.GridSql), visible);
    EXPECT_EQ(hiddenRows(form.GridSql), 0);
    EXPECT_EQ(rowsOf(form.GetLabelAssetsSql()), visible);
    EXPECT_EQ(hiddenRows(form.GetLabelAssetsSql()), 0);

    // A panel condition typed with an apostrophe and an "or" stays one bound term.
    form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("x' or '1'='1"));
    // Put into the statement as text, the typed condition would be true for each row. Bound as a
    // value it is compared as a whole, and no asset has such a name, so the list is empty and has
    // no totals row either.
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);

    // The advanced search: confirmed without a condition it lists the scope; a
    // condition with "or" cannot reach past it.
    test::whenShown<frm_Comm_AdvanceSearch>([](frm_Comm_AdvanceSearch* d) { d->EnterClicked(); });
    QTest::mouseClick(form.imgAdvance, Qt::LeftButton);
    EXPECT_EQ(dataRows(*form.fpSpread1), visible);
    EXPECT_EQ(hiddenRows(form.GridSql), 0);
    // The condition is true for all assets, so its result shows the scope alone. AND binds more
    // tightly than OR: without brackets around the operator's condition, "scope and a or 1=1"
    // would let everything through. The expected count is therefore the visible assets, not the
    // whole table.
    const AssetListTail wide = AdvancedSearchTail(BoundStatement(QStringLiteral(" where fBarCode like ? or 1=1"),
                                                                 {QStringLiteral("%")}));
    EXPECT_EQ(rowsOf(BoundStatement(QStringLiteral("select * from v_AssetsStock")).append(wide.full())), visible);

    // A selection handed over never names an asset outside the scope, even when
    // the id of a hidden asset stands in the grid.
    const QString hiddenId = db().scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock WHERE fDepartId = ?"),
                                         {hiddenDepartments().value(0)})
                                 .toString();
    ASSERT_FALSE(hiddenId.isEmpty());
    // Two rows are ticked, and column 1, which holds the asset id, is overwritten in row 2 with
    // the hidden id. Two ids go into the selection and one asset comes out, so the statement
    // applies the scope again instead of relying on the grid.
    form.chkMultiSelectMode->setChecked(true);
    form.fpSpread1->setText(2, 1, QStringLiteral("1"));
    form.fpSpread1->setText(1, 2, hiddenId);
    form.fpSpread1->setText(2, 2, QStringLiteral("1"));
    EXPECT_EQ(rowsOf(form.GetSelectedAssetsSql()), 1);
    EXPECT_EQ(rowsOf(form.GetLabelAssetsSql()), 1);
    EXPECT_EQ(hiddenRows(form.GetLabelAssetsSql()), 0);

    // The label window receives the listed assets only.
    form.chkMultiSelectMode->setChecked(false);
    // Starts at -1, a count no grid gives, so a label window that never opened is told apart from
    // an empty one.
    int labelRows = -1;
    test::whenShown<labels::frmPrint>([&](labels::frmPrint* w) {
        labelRows = w->fpsBarcode->maxRows();
        w->reject();
    });
    form.toolbarAction(QStringLiteral("PrintLabel"))->trigger();
    EXPECT_EQ(labelRows, visible);

    // The export writes the last result: the scope holds there too.
    const QString path = home() + QStringLiteral("/summary.xlsx");
    // Supplies the file name without a dialog. The handler is global and refers to a local
    // variable, so the previous one is restored right after the export.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    form.toolbarAction(QStringLiteral("export"))->trigger();
    SaveFileDialog::setHandler(previous);
    EXPECT_TRUE(QFile::exists(path)) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(BrowseSummaryTest, MultiSelectAddsAndRemovesOnlyTheCheckColumn)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    SpreadGrid& grid = *form.fpSpread1;
    const int cols = grid.maxCols();
    const QString second = grid.colId(2);
    // More than two rows means at least two assets and the totals row, so the loop over the ticks
    // has something to check.
    ASSERT_GT(grid.maxRows(), 2);

    // The tick column goes in at position 2 and what stood there moves to 3, hence one column
    // more. The operation mode changes along with it, from selecting a row to normal work in the
    // cells.
    QTest::mouseClick(form.chkMultiSelectMode, Qt::LeftButton);
    EXPECT_TRUE(form.chkSelectAll->isVisible());
    EXPECT_EQ(grid.maxCols(), cols + 1);
    EXPECT_EQ(grid.colId(2), QStringLiteral("sn"));
    EXPECT_EQ(grid.headerText(2), QStringLiteral("选"));
    EXPECT_EQ(grid.operationMode(), OperationMode::Normal);

    // Select all ticks every asset and leaves the totals row as it is, no asset
    // to choose.
    ASSERT_EQ(grid.getText(3, grid.maxRows()), QStringLiteral("合计"));
    QTest::mouseClick(form.chkSelectAll, Qt::LeftButton);
    EXPECT_FALSE(IsTicked(grid, 2, grid.maxRows()));
    for (int r = 1; r < grid.maxRows(); ++r)
        ASSERT_TRUE(IsTicked(grid, 2, r)) << r;
    // The ids are collected from the ticks, so their number is the number of asset rows without
    // the totals row.
    EXPECT_EQ(form.tickedIds().size(), grid.maxRows() - 1);

    // Leaving the mode undoes each step of entering it: "select all" is cleared and hidden, the
    // column count and the id in position 2 are back, and the grid selects a single row again.
    QTest::mouseClick(form.chkMultiSelectMode, Qt::LeftButton);
    EXPECT_FALSE(form.chkSelectAll->isVisible());
    EXPECT_FALSE(form.chkSelectAll->isChecked());
    EXPECT_EQ(grid.maxCols(), cols);
    EXPECT_EQ(grid.colId(2), second);
    EXPECT_EQ(grid.operationMode(), OperationMode::SingleSelect);
    // Off again with no check column: nothing is deleted.
    form.chkMultiSelectMode_Click();
    EXPECT_EQ(grid.maxCols(), cols);

    // A ticked set without any tick: "请选择资产！" and nothing handed over.
    form.chkMultiSelectMode->setChecked(true);
    // Cleared so that the message looked for can only come from the call below.
    boxes.clear();
    EXPECT_TRUE(form.GetSelectedAssetsSql().isEmpty());
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择资产！")));
    // Every search ends multi-select mode.
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    EXPECT_FALSE(form.chkMultiSelectMode->isChecked());
    EXPECT_EQ(grid.maxCols(), cols);
}

TEST_P(BrowseSummaryTest, ExtensionColumnsComeFromOneCategorysWhitelistedSlots)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    // Two categories with one asset each. Extension columns are labelled per category, so a list
    // that mixes the two has no single set of labels to show.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fParentID, fParentIDPath) "
                                         "VALUES ('ZX1', 'Ext one', 'A', 'A.ZX1'), ('ZX2', 'Ext two', 'A', 'A.ZX2')")));
    addAsset(QStringLiteral("EXT-1"), QStringLiteral("EXTB1"), QString(), QString(), QStringLiteral("ZX1"));
    addAsset(QStringLiteral("EXT-2"), QStringLiteral("EXTB2"), QString(), QString(), QStringLiteral("ZX2"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fExtend03 = 'red' WHERE fAssetId = 'EXT-1'")));
    // A label with a quote and one whose slot is not an extension column.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                                         "('X1', 'ZX1', 'fExtend03', ?), ('X2', 'ZX1', 'fModSpec) from tAssetsStock --', 'bad')"),
                          {QStringLiteral("颜色\"x")}));
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    // Ticked before the first search, since the search decides whether the extension columns can
    // be shown.
    form.chkExtend->setChecked(true);

    // Two categories: the box is cleared, no extension column.
    form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("资产EXT-"));
    // The search runs inside the initializer, so plainCols is the width of the list without
    // extension columns. The text 资产EXT- matches both assets and thus both categories.
    const int plainCols = [&] {
        QTest::mouseClick(form.imgSearch, Qt::LeftButton);
        return form.fpSpread1->maxCols();
    }();
    EXPECT_FALSE(form.chkExtend->isChecked());
    EXPECT_TRUE(form.ExtendSelect.isEmpty());

    // One category: one column from the whitelisted slot, under its quoted label.
    form.chkExtend->setChecked(true);
    form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("资产EXT-1"));
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    ASSERT_TRUE(form.chkExtend->isChecked()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // The label becomes a quoted column name, so the quote inside it is doubled: 颜色"x is written
    // as "颜色""x". The second description names a slot outside the whitelist and leaves no trace in
    // the text, and the grid grows by one column, not two.
    EXPECT_EQ(form.ExtendSelect, QStringLiteral(", fExtend03 as \"颜色\"\"x\""));
    ASSERT_EQ(form.fpSpread1->maxCols(), plainCols + 1);
    // The header has the label with its single quote again: the doubling exists in the statement
    // alone.
    EXPECT_EQ(form.fpSpread1->headerText(plainCols + 1), QStringLiteral("颜色\"x"));
    EXPECT_EQ(form.fpSpread1->getText(plainCols + 1, 1), QStringLiteral("red"));
    // The column id is a "d" before the name of the database column, not the label, so it does not
    // change with what a user calls the column.
    EXPECT_EQ(form.fpSpread1->colId(plainCols + 1), QStringLiteral("dfExtend03"));
}

TEST_P(BrowseSummaryTest, ViewerOpensMainAssetsReadOnlyAndF2EditsAnyAsset)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    addAsset(QStringLiteral("VW-1"), QStringLiteral("VWB1"));
    // The third argument makes VW-2 an attached asset of VW-1.
    addAsset(QStringLiteral("VW-2"), QStringLiteral("VWB2"), QStringLiteral("VW-1"));
    // Provides an entry form that records how it is opened. It must exist before the list form,
    // whose commands look for the registered form when it is constructed.
    test::EntryFormScope entry;
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("资产VW-"));
    form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    // Two assets and the totals row. Index 0 in the asset type box is needed for this, so that the
    // attached asset is listed too.
    ASSERT_EQ(form.fpSpread1->maxRows(), 3);

    // The attached asset (row 2) is refused, the totals row has no data.
    form.fpSpread1->setActiveCell(2, 2);
    form.ViewAsset();
    EXPECT_TRUE(boxes.contains(QStringLiteral("只可以查看主资产！")));
    form.fpSpread1->setActiveCell(2, 3);
    form.ViewAsset();
    EXPECT_TRUE(boxes.contains(QStringLiteral("无数据可供修改！")));
    // Covers both attempts above: a refusal is a message and no entry form at all.
    EXPECT_EQ(entry.snapshot.shown, 0);

    form.fpSpread1->setActiveCell(2, 1);
    form.ViewAsset();
    ASSERT_EQ(entry.snapshot.shown, 1);
    // The viewer and the editor use the same entry form; the values set before it opens make the
    // difference. The checks on the disabled frame, grid and commands and on the hidden picture
    // buttons show that the form was really made read-only.
    EXPECT_EQ(entry.snapshot.oprClass.toInt(), 2);
    EXPECT_EQ(entry.snapshot.assetId, QStringLiteral("VW-1"));
    EXPECT_EQ(entry.snapshot.tag, QStringLiteral("2"));
    EXPECT_EQ(entry.snapshot.caption, QStringLiteral("资产信息浏览"));
    EXPECT_FALSE(entry.snapshot.enabled["Frame1"]);
    EXPECT_FALSE(entry.snapshot.enabled["fpSpread1"]);
    EXPECT_FALSE(entry.snapshot.enabled["save"]);
    EXPECT_FALSE(entry.snapshot.enabled["barcodeprint"]);
    for (const char* hidden : {"imgAssetAdd", "imgAssetEdit", "imgAssetDelete", "imgUpLoad", "imgPicDelete"})
        EXPECT_FALSE(entry.snapshot.visible[QLatin1String(hidden)]) << hidden;

    // F2 opens the attached asset as well, with the entry form's own caption.
    entry.snapshot = {};
    form.fpSpread1->setActiveCell(2, 2);
    QTest::keyClick(form.fpSpread1, Qt::Key_F2);
    EXPECT_EQ(entry.snapshot.shown, 1);
    EXPECT_EQ(entry.snapshot.assetId, QStringLiteral("VW-2"));
    // The F2 way passes no caption, which leaves the entry form to use its own. The viewer above
    // did set one.
    EXPECT_EQ(entry.snapshot.caption, QString());
    // The list keeps the id of the asset it opened, here the one of row 2 and not the one viewed
    // before.
    EXPECT_EQ(form.CurrentAssetId, QStringLiteral("VW-2"));

    // Without the update right (its button hidden, as the rights hide it) F2 opens nothing.
    entry.snapshot = {};
    // F2 does not go through the button, so it has to look at the state of the command itself.
    // Hiding the command must close the keyboard way as well.
    form.toolbarAction(QStringLiteral("update"))->setVisible(false);
    QTest::keyClick(form.fpSpread1, Qt::Key_F2);
    EXPECT_EQ(entry.snapshot.shown, 0);
}

TEST_P(BrowseSummaryTest, HandOffsWaitForTheirForms)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    frm_Bus_AssetsView form;
    // The card and the appropriation sheet come with later work: disabled until
    // a form of that name is registered.
    EXPECT_FALSE(form.toolbarAction(QStringLiteral("AssetCard"))->isEnabled());
    EXPECT_FALSE(form.toolbarAction(QStringLiteral("AppropriationSheet"))->isEnabled());
    EXPECT_TRUE(form.toolbarAction(QStringLiteral("PrintLabel"))->isEnabled());
    test::EntryFormScope entry;
    // A second form is needed: the registration is looked up during construction. The scope above
    // registers the entry form, and the update command of a form built after it is enabled.
    frm_Bus_AssetsView later;
    EXPECT_TRUE(later.toolbarAction(QStringLiteral("update"))->isEnabled());
}

// Tests of this suite that are defined further down are instantiated too, because GoogleTest
// combines tests and parameters when it starts, not at this line.
TEMVORA_INSTANTIATE_DB_TEST(BrowseSummaryTest);

TEST_P(BrowseSummaryTest, ListToolbarsAreCommandButtonsInBothLanguages)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    for (const bool english : {false, true}) {
        // Set before the forms are constructed, so that each round builds its toolbars in its own
        // language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        // Added to the name of each toolbar, so that a failure tells which form and which language
        // it came from.
        const std::string language = english ? " (English)" : " (Chinese)";
        frm_Bus_AssetsView summary;
        summary.show();
        test::ExpectCommandButtons(summary.Toolbar1, "summary" + language);
        test::ExpectCommandButtons(summary.Toolbar2, "summary cards" + language);
        frm_Bus_AssetsBrowse browse;
        browse.show();
        test::ExpectCommandButtons(browse.Toolbar1, "browse" + language);
        // The report centre gets a function that creates its condition panel and calls it with the
        // parent for the new widget, so the panel is passed as a recipe, not as a finished object.
        frm_Bus_ReportCenter centre(QStringLiteral("frm_Bus_ReportCenterNew"),
                                    [](QWidget* p) -> ReportConditionBuilder* { return new uclQorCommSearchNew(p); });
        centre.show();
        test::ExpectCommandButtons(centre.Toolbar1, "report centre" + language);
        frm_Bus_WarrantyReminder warranty;
        warranty.show();
        test::ExpectCommandButtons(warranty.Toolbar1, "warranty list" + language);
        frm_Bas_Manufacturer suppliers;
        suppliers.show();
        test::ExpectCommandButtons(suppliers.toolbar(), "supplier editor" + language);
    }
}

TEST_P(BrowseSummaryTest, TheExportPanelShowsOnlyWhileTheWorkbookIsWritten)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    for (const bool english : {false, true}) {
        IsEnglish = english;
        frm_Bus_AssetsView form;
        form.show();
        QTest::mouseClick(form.imgSearch, Qt::LeftButton);
        ASSERT_GT(form.fpSpread1->maxRows(), 0);
        QWidget* panel = form.findChild<QWidget*>(QStringLiteral("uclProgressWithCaption1"));
        ASSERT_NE(panel, nullptr);
        const QString path = home() + QStringLiteral("/summary-panel.xlsx");
        // The name is the same in both rounds. Without removing the file, the one from the first
        // round would satisfy the last check of the second.
        QFile::remove(path);
        // Each flag starts at the opposite of what is expected. If one of the callbacks were not
        // run at all, its check would fail.
        bool shownAtDialog = true, shownWhileWriting = false, shownAtResult = true;
        QString caption;
        // The handler is called when the file name is asked for, before any writing, so the panel
        // must still be hidden at this point. Returning the path lets the export go on.
        const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) {
            shownAtDialog = panel->isVisible();
            // Runs inside the export, while the panel is up.
            QTimer::singleShot(0, [&] {
                shownWhileWriting = panel->isVisible();
                if (auto* title = panel->findChild<QLabel*>(QStringLiteral("lblTitle")))
                    caption = title->text();
            });
            return std::optional<QString>(path);
        });
        // Answers the result message without a box and notes whether the panel has gone by then.
        // With the two checks above it gives the order: file name, panel shown, panel hidden,
        // message.
        const MessageHandler before = SetMessageHandler([&](const MessageRequest&) {
            shownAtResult = panel->isVisible();
            return MsgResult::Ok;
        });
        form.toolbarAction(QStringLiteral("export"))->trigger();
        SetMessageHandler(before);
        SaveFileDialog::setHandler(previous);
        EXPECT_FALSE(shownAtDialog);
        EXPECT_TRUE(shownWhileWriting);
        EXPECT_FALSE(shownAtResult);
        EXPECT_EQ(caption, english ? QStringLiteral("Now is Exporting data,please wait...")
                                   : QStringLiteral("正在导出数据，请稍候..."));
        EXPECT_TRUE(QFile::exists(path));
    }
    // The flag is global, so it is put back for the tests that follow.
    IsEnglish = false;
}

TEST_P(BrowseSummaryTest, SearchesInMultiSelectModeKeepEveryColumnAndTheTicksTakeTheirRows)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    SpreadGrid& grid = *form.fpSpread1;
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    // At least three assets and the totals row, so that rows 1 and 3, ticked at the end, are both
    // assets.
    ASSERT_GT(grid.maxRows(), 3);
    const int cols = grid.maxCols();
    const int rows = grid.maxRows();
    // Header texts from the given column to the last one, read from the grid at the moment of the
    // call, so the same function serves before and after a search.
    auto headers = [&grid](int from) {
        QStringList out;
        for (int c = from; c <= grid.maxCols(); ++c)
            out << grid.headerText(c);
        return out;
    };
    // All cell texts row by row, the totals row included. Comparing the whole list finds a shifted
    // or emptied column that the counts alone would miss.
    auto texts = [&grid](int from) {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            for (int c = from; c <= grid.maxCols(); ++c)
                out << grid.getText(c, r);
        return out;
    };
    const QStringList firstHeaders = headers(1);
    const QStringList firstTexts = texts(1);
    const int barcodeCol = grid.findColById(QStringLiteral("dfbarcode"));
    ASSERT_GT(barcodeCol, 0);

    // Two rounds, because a tick column left behind by one search would add up with the next one.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(form.chkMultiSelectMode, Qt::LeftButton);
        ASSERT_TRUE(form.chkMultiSelectMode->isChecked());
        QTest::mouseClick(form.imgSearch, Qt::LeftButton);
        EXPECT_FALSE(form.chkMultiSelectMode->isChecked()) << round;
        EXPECT_EQ(grid.maxCols(), cols) << round;
        EXPECT_EQ(grid.maxRows(), rows) << round;
        EXPECT_EQ(headers(1), firstHeaders) << round;
        EXPECT_EQ(texts(1), firstTexts) << round;
        // The cell type is checked as well as the texts: a column could show the right text and
        // still have kept the check box of the removed tick column.
        for (int c = 1; c <= grid.maxCols(); ++c)
            EXPECT_NE(grid.cellType(c, 1), CellType::CheckBox) << round << " column " << c;
    }

    // Ticked again: the one tick column, every listed column beside it, and the
    // operation takes exactly the rows ticked.
    QTest::mouseClick(form.chkMultiSelectMode, Qt::LeftButton);
    ASSERT_EQ(grid.maxCols(), cols + 1);
    EXPECT_EQ(grid.headerText(2), QStringLiteral("选"));
    // The string list counts from 0 and the grid from 1, so index 1 is grid column 2.
    QStringList shifted = firstHeaders;
    shifted.insert(1, QStringLiteral("选"));
    EXPECT_EQ(headers(1), shifted);
    for (int c = 3; c <= grid.maxCols(); ++c)
        EXPECT_NE(grid.cellType(c, 1), CellType::CheckBox) << "column " << c;
    QStringList ticked;
    // Two rows that are not neighbours, so taking a range instead of the ticks would be noticed.
    // The barcode column was found before the tick column went in, so it now stands one place
    // further right.
    for (int r : {1, 3}) {
        grid.setText(2, r, QStringLiteral("1"));
        ticked << grid.getText(barcodeCol + 1, r);
    }
    // An empty barcode would make the comparison at the end meaningless.
    EXPECT_FALSE(ticked.contains(QString()));
    const BoundStatement selection = form.GetSelectedAssetsSql();
    ASSERT_FALSE(selection.isEmpty());
    const Recordset rs = db().query(selection.text, selection.values);
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    QStringList taken;
    // The column is found by name, since its position in the result need not be that of the grid.
    // Both lists are sorted afterwards because the order of the selection does not matter here,
    // only which assets it holds.
    for (int r = 0; r < rs.recordCount(); ++r)
        taken << rs.textAt(r, rs.indexOf(QStringLiteral("fBarCode"))).trimmed();
    taken.sort();
    ticked.sort();
    EXPECT_EQ(taken, ticked);
}
