// The grid widget driven like an operator would, offscreen: header clicks sort,
// hidden rows leave the view but stay counted, check boxes toggle, locked cells
// refuse editing, and the ids, tags and values follow their rows.
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace temvora;

namespace {

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(700, 400);
        grid.setMaxCols(4);
        const QStringList ids = {"dfBarCode", "dfModSpec", "dfMoney", "sn"};
        const QStringList captions = {"条码", "资产名称", "金额", "选择"};
        for (int c = 1; c <= 4; ++c) {
            grid.setColId(c, ids[c - 1]);
            grid.setHeaderText(c, captions[c - 1]);
            grid.setColWidth(c, 12);
        }
        const QStringList codes = {"B003", "B001", "B004", "B002"};
        const QStringList names = {"打印机", "电脑", "桌子", "椅子"};
        const QStringList money = {"300", "1200", "45.5", "80"};
        grid.setMaxRows(5);
        for (int r = 1; r <= 4; ++r) {
            grid.setText(1, r, codes[r - 1]);
            grid.setText(2, r, names[r - 1]);
            grid.setText(3, r, money[r - 1]);
            grid.setText(4, r, QStringLiteral("0"));
            grid.setCellTag(1, r, QStringLiteral("id-") + codes[r - 1]);
        }
        grid.setText(2, 5, QStringLiteral("合计"));
        grid.setText(3, 5, QStringLiteral("1625.5"));
        grid.setCellType(4, -1, CellType::CheckBox);
        grid.setLocked(-1, -1, true);
        grid.setLocked(4, -1, false);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    void clickHeader(int col)
    {
        QHeaderView* h = grid.horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    void clickCell(int col, int row)
    {
        const QRect r = grid.visualRect(grid.sheet().index(row - 1, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    }

    QStringList columnTexts(int col) const
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            out << grid.getText(col, r);
        return out;
    }

    SpreadGrid grid;
};

} // namespace

TEST_F(GridFixture, AHeaderClickSortsAndTheIndicatorShowsTheOrder)
{
    QSignalSpy before(&grid, &SpreadGrid::beforeUserSort);
    QSignalSpy after(&grid, &SpreadGrid::afterUserSort);
    clickHeader(3);
    EXPECT_EQ(columnTexts(3), (QStringList{"45.5", "80", "300", "1200", "1625.5"}));
    EXPECT_EQ(grid.sortIndicator(3), SortIndicator::Ascending);
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.at(0).at(0).toInt(), 3);
    EXPECT_EQ(before.count(), 1);

    clickHeader(3);
    EXPECT_EQ(grid.sortIndicator(3), SortIndicator::Descending);
    EXPECT_EQ(columnTexts(3), (QStringList{"1200", "300", "80", "45.5", "1625.5"}));
    // The totals row stayed last both times; ids and tags went with their rows.
    EXPECT_EQ(grid.getText(2, 5), QStringLiteral("合计"));
    EXPECT_EQ(grid.getText(1, 1), QStringLiteral("B001"));
    EXPECT_EQ(grid.cellTag(1, 1), QStringLiteral("id-B001"));
    EXPECT_EQ(FindSpreadColByID(grid, QStringLiteral("DFMONEY ")), 3);

    clickHeader(1);
    EXPECT_EQ(grid.sortIndicator(3), SortIndicator::None);
    EXPECT_EQ(columnTexts(1), (QStringList{"B001", "B002", "B003", "B004", ""}));
}

TEST_F(GridFixture, ASortCanBeRefusedOrSwitchedOff)
{
    const auto refuse = QObject::connect(&grid, &SpreadGrid::beforeUserSort, [](int, bool* cancel) { *cancel = true; });
    clickHeader(1);
    EXPECT_EQ(grid.getText(1, 1), QStringLiteral("B003"));
    QObject::disconnect(refuse);
    grid.setUserColActionSort(false);
    clickHeader(1);
    EXPECT_EQ(grid.getText(1, 1), QStringLiteral("B003"));
    EXPECT_EQ(grid.sortIndicator(1), SortIndicator::None);
}

TEST_F(GridFixture, AHiddenRowLeavesTheViewButStaysCounted)
{
    grid.setRowHidden(2, true);
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.rowHidden(2));
    EXPECT_EQ(grid.maxRows(), 5);
    EXPECT_EQ(grid.getText(1, 2), QStringLiteral("B001"));
    int row = -7;
    EXPECT_FALSE(FindSpreadRowByValue(grid, 1, QStringLiteral("B001"), row));
    EXPECT_EQ(row, -7);
    EXPECT_TRUE(FindSpreadRowByValue(grid, 1, QStringLiteral("B004"), row));
    EXPECT_EQ(row, 3);

    // Sorting moves the hidden row with its cells.
    clickHeader(1);
    EXPECT_EQ(grid.getText(1, 1), QStringLiteral("B001"));
    EXPECT_TRUE(grid.rowHidden(1));
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_FALSE(grid.isRowHidden(2));

    grid.setRowHidden(1, false);
    EXPECT_FALSE(grid.isRowHidden(0));
    EXPECT_GT(grid.QTableView::rowHeight(0), 0);
}

TEST_F(GridFixture, CheckBoxesToggleOnAClickOnlyInTheNormalMode)
{
    QSignalSpy changes(&grid, &SpreadGrid::change);
    QSignalSpy clicks(&grid, &SpreadGrid::clicked);
    clickCell(4, 2);
    EXPECT_EQ(grid.getText(4, 2), QStringLiteral("1"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 4);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 2);
    ASSERT_GE(clicks.count(), 1);
    EXPECT_EQ(clicks.last().at(1).toInt(), 2);
    EXPECT_EQ(grid.activeRow(), 2);
    EXPECT_EQ(grid.activeCol(), 4);
    clickCell(4, 2);
    EXPECT_EQ(grid.getText(4, 2), QStringLiteral("0"));

    grid.setOperationMode(OperationMode::SingleSelect);
    clickCell(4, 3);
    EXPECT_EQ(grid.getText(4, 3), QStringLiteral("0"));
    EXPECT_EQ(grid.selectedRows(), QList<int>{3});
}

TEST_F(GridFixture, LockedCellsRefuseTypingAndUnlockedOnesTakeIt)
{
    grid.setCellType(2, 1, CellType::Edit);
    grid.setActiveCell(2, 1);
    grid.edit(grid.currentIndex());
    EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr);
    QTest::keyClicks(grid.viewport(), QStringLiteral("x"));
    EXPECT_EQ(grid.getText(2, 1), QStringLiteral("打印机"));

    grid.setLocked(2, 1, false);
    QSignalSpy off(&grid, &SpreadGrid::editModeOff);
    grid.setFocus();
    grid.setActiveCell(2, 1);
    grid.edit(grid.currentIndex());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Scanner"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the delegate commits and closes in a queued call
    EXPECT_EQ(grid.getText(2, 1), QStringLiteral("Scanner"));
    EXPECT_EQ(off.count(), 1);
}

TEST_F(GridFixture, WidthsTheOperatorDragsAreReadBackInCharacterUnits)
{
    const int px = int(20 * grid.pixelsPerCharUnit());
    grid.horizontalHeader()->resizeSection(2, px);
    EXPECT_NEAR(grid.colWidth(2), 20.0, 0.2);
    grid.setColWidth(3, 0);
    EXPECT_TRUE(grid.isColumnHidden(3));
    grid.setColHidden(3, false);
    EXPECT_FALSE(grid.isColumnHidden(3));
}

TEST_F(GridFixture, TwoHeaderRowsMakeTheHeaderTwiceAsHigh)
{
    const int one = grid.horizontalHeader()->height();
    grid.setColHeaderRows(2);
    grid.setText(1, SpreadHeader + 1, QStringLiteral("下行"));
    grid.addCellSpan(0, SpreadHeader, 1, 2);
    EXPECT_EQ(grid.horizontalHeader()->height(), 2 * one);
    EXPECT_EQ(grid.getText(1, SpreadHeader + 1), QStringLiteral("下行"));
    grid.horizontalHeader()->grab();   // paints the joined header cells
    grid.setColHeadersVisible(false);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
}

TEST_F(GridFixture, TheCursorAddressesHeaderAndCellsInTheFormsTerms)
{
    grid.setRow(SpreadHeader);
    grid.setCol(2);
    EXPECT_EQ(grid.text(), QStringLiteral("资产名称"));
    EXPECT_EQ(grid.colId(), QStringLiteral("dfModSpec"));
    grid.setRow(0);
    EXPECT_EQ(grid.text(), QStringLiteral("资产名称"));
    grid.setRow(3);
    grid.setText(QStringLiteral("书架"));
    EXPECT_EQ(grid.getText(2, 3), QStringLiteral("书架"));
    grid.setCol(4);
    EXPECT_EQ(grid.cellType(), CellType::CheckBox);
    EXPECT_EQ(GetSpreadCell(grid, 3, 1).toString(), QStringLiteral("300"));
}

TEST_F(GridFixture, MovingTheActiveCellReportsLeavingTheCellAndTheRow)
{
    grid.setActiveCell(1, 1);
    QSignalSpy cells(&grid, &SpreadGrid::leaveCell);
    QSignalSpy rows(&grid, &SpreadGrid::leaveRow);
    grid.setActiveCell(2, 1);
    grid.setActiveCell(2, 3);
    ASSERT_EQ(cells.count(), 2);
    EXPECT_EQ(cells.at(1), (QList<QVariant>{2, 1, 2, 3}));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0), (QList<QVariant>{1, 3}));
    grid.setActiveCell(2, 99);   // outside the rows: nothing moves
    EXPECT_EQ(grid.activeRow(), 3);
}

// Widening to content looks at every row of every shown column: each column
// becomes wide enough for its widest text as shown (wherever that row is, and
// whether a rough count or the font finds it widest), text columns stop at the
// cap unless already wider, number columns do not, and no column narrows.
TEST(SpreadGridWidths, ColumnsWidenToTheirWidestTextAsShown)
{
    SpreadGrid grid;
    grid.setMaxCols(6);
    for (int c = 1; c <= 6; ++c)
        grid.setColWidth(c, 4);
    grid.setColWidth(4, 0);  // hidden: stays hidden
    grid.setColWidth(5, 30); // wider than its texts: stays
    const int rows = 1000;
    grid.setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        grid.setText(1, r, QString::number(r % 7));
        grid.setText(2, r, QStringLiteral("ii"));
        grid.setText(3, r, QStringLiteral("短"));
        grid.setText(4, r, QString(60, u'x'));
        grid.setText(5, r, QStringLiteral("ab"));
        grid.setText(6, r, QString::number(r));
    }
    const QString widestNumber = QStringLiteral("123456789012345678901234567890123456789012345678901234567890");
    grid.setText(1, 617, widestNumber);
    grid.sheet().setValueKind(1, ValueKind::Number);
    // Rows whose bytes are more than those of the row that shows widest.
    for (int r = 100; r < 105; ++r)
        grid.setText(2, r, QString(24, u'i'));
    grid.setText(2, 333, QString(20, u'W'));
    grid.setText(3, 901, QString(80, u'资'));
    grid.widenColumnsToContent(40);

    const double unit = grid.pixelsPerCharUnit();
    auto shownWidth = [&](int col, int row) {
        return QFontMetricsF(grid.sheet().cellFont(col, row)).horizontalAdvance(grid.sheet().displayText(col, row)) / unit;
    };
    EXPECT_GT(grid.sheet().colWidth(1), 40);
    EXPECT_GE(grid.sheet().colWidth(1), shownWidth(1, 617));
    EXPECT_GE(grid.sheet().colWidth(2), shownWidth(2, 333));
    EXPECT_GE(grid.sheet().colWidth(2), shownWidth(2, 100));
    EXPECT_LT(grid.sheet().colWidth(2), 40);
    EXPECT_EQ(grid.sheet().colWidth(3), 40);
    EXPECT_EQ(grid.sheet().colWidth(4), 0);
    EXPECT_EQ(grid.sheet().colWidth(5), 30);
    EXPECT_GE(grid.sheet().colWidth(6), shownWidth(6, rows));
    EXPECT_LT(grid.sheet().colWidth(6), 10);
}

// A cell may show in a font of its own among rows of the same text in the column's
// font: the column widens to the text in the font it shows in, whichever row that is.
TEST(SpreadGridWidths, ACellInItsOwnFontWidensItsColumnToThatFont)
{
    struct Case {
        const char* what;
        std::function<void(SpreadGrid&, int col)> format;
        int widestRow;
        int narrowerRow;
    };
    const std::vector<Case> cases = {
        {"larger cell", [](SpreadGrid& g, int c) { g.setFontSize(c, 3, 20); }, 3, 1},
        {"bold larger cell", [](SpreadGrid& g, int c) { g.setFontBold(c, 3, true); g.setFontSize(c, 3, 16); }, 3, 1},
        {"smaller cell in a larger column",
         [](SpreadGrid& g, int c) { g.setFontSize(c, -1, 20); g.setFontSize(c, 1, 6); }, 2, 1},
        {"plain cell in a bold larger column",
         [](SpreadGrid& g, int c) { g.setFontBold(c, -1, true); g.setFontSize(c, -1, 16); g.setFontBold(c, 5, false); g.setFontSize(c, 5, 9); }, 1, 5},
    };
    SpreadGrid grid;
    grid.setMaxCols(int(cases.size()));
    grid.setMaxRows(20);
    for (int c = 1; c <= grid.maxCols(); ++c) {
        grid.setColWidth(c, 2);
        for (int r = 1; r <= grid.maxRows(); ++r)
            grid.setText(c, r, QStringLiteral("WWWW"));
        cases[size_t(c - 1)].format(grid, c);
    }
    grid.widenColumnsToContent(40);

    const double unit = grid.pixelsPerCharUnit();
    auto shownWidth = [&](int col, int row) {
        return QFontMetricsF(grid.sheet().cellFont(col, row)).horizontalAdvance(grid.sheet().displayText(col, row)) / unit;
    };
    for (int c = 1; c <= grid.maxCols(); ++c) {
        const Case& k = cases[size_t(c - 1)];
        SCOPED_TRACE(k.what);
        ASSERT_GT(shownWidth(c, k.widestRow), shownWidth(c, k.narrowerRow) + 1);
        EXPECT_GE(grid.sheet().colWidth(c), shownWidth(c, k.widestRow));
        EXPECT_LT(grid.sheet().colWidth(c), shownWidth(c, k.widestRow) + 3);
    }
}

// A heading shows whole in its column whatever width the column was given: on one
// line where the captions' row holds one, wrapped between its words where it
// holds two; a run of Chinese characters is one term, never broken over lines.
TEST(SpreadGridWidths, AHeadingShowsWholeItsWordsAndTermsUnbroken)
{
    struct Case {
        const char* heading;
        int lines;         // that the captions' row holds
        const char* whole; // what must stand on one line: the heading, or its widest word
    } cases[] = {
        {"Counted Qty", 1, "Counted Qty"},
        {"Diff. Money", 1, "Diff. Money"},
        {"Counted Qty", 2, "Counted"},
        {"在建工程转入", 2, "在建工程转入"},
        {"盘点数量", 1, "盘点数量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + " on " + std::to_string(c.lines));
        SpreadGrid grid;
        grid.setMaxCols(2);
        grid.setColWidth(1, 3);
        grid.setColWidth(2, 3);
        grid.setHeaderText(1, QString::fromUtf8(c.heading));
        grid.setRowHeight(SpreadHeader, c.lines * grid.sheet().defaultRowHeight());
        grid.show();
        grid.widenColumnsToContent(40);
        QApplication::processEvents();
        const QFont font = grid.gridStyle().headerFont.family().isEmpty() ? grid.sheet().defaultFont()
                                                                           : grid.gridStyle().headerFont;
        const QFontMetrics metrics(font);
        // The header draws a caption 3 pixels in from either side of its cell.
        const int room = grid.horizontalHeader()->sectionSize(1) - 6;
        EXPECT_GE(room, metrics.horizontalAdvance(QString::fromUtf8(c.whole)));
        const QRect laid = metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, QString::fromUtf8(c.heading));
        // A line as tall as one holding both scripts (Chinese shows in a fallback font).
        const int line = metrics.boundingRect(QRect(0, 0, 100000, 1000), Qt::TextWordWrap, QStringLiteral("盘Q")).height();
        EXPECT_LE(laid.height(), c.lines * line) << "more lines than the row holds";
        if (c.lines > 1 && QString::fromUtf8(c.whole) != QString::fromUtf8(c.heading)) {
            EXPECT_LT(room, metrics.horizontalAdvance(QString::fromUtf8(c.heading))) << "wrapped, not widened";
        }
        EXPECT_EQ(grid.sheet().colWidth(2), 3) << "a column without a heading keeps its width";
    }
}

// A cell's text stays within its row: a text of two lines in a row of one shows
// on one line with its break marked, not as two lines cut by the row's edges.
TEST(SpreadGridCells, ATextOfTwoLinesInARowOfOneShowsOnOneLine)
{
    SpreadGrid grid;
    grid.setMaxCols(1);
    grid.setMaxRows(3);
    grid.setColWidth(1, 30);
    grid.setText(1, 2, QStringLiteral("笔记本\n电脑"));
    grid.resize(400, 200);
    grid.show();
    QApplication::processEvents();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    const QImage shown = grid.viewport()->grab(cell).toImage();
    // The ink: the rows of the cell that hold dark pixels.
    int first = -1, last = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y).lightness() < 100) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    ASSERT_GE(first, 0) << "nothing drawn";
    EXPECT_GT(first, 0) << "cut at the top";
    EXPECT_LT(last, shown.height() - 2) << "cut at the bottom";
    EXPECT_LE(last - first + 1, QFontMetrics(grid.sheet().cellFont(1, 2)).height());
    EXPECT_EQ(grid.getText(1, 2), QStringLiteral("笔记本\n电脑")) << "the stored text keeps its line break";
}
