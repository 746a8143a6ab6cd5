// The stock movement report windows driven through their real widgets: node
// click and search, the date rule, the printed header and the page, the summary
// export, the registration, and renders in both languages.
#include "ConsumablesFixture.h"
#include "../grid/OutsideReaders.h"
#include "consumables/reports/stock/StockQueryWindow.h"
#include "consumables/reports/stock/StockReportWindow.h"
#include "consumables/reports/stock/StockReportsRegistration.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Gbk.h"
#include "formkit/FormRegistry.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "basedata/CodeTreeView.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace temvora::test {
namespace {

// The workbook a window's "export" writes to file, as openpyxl reads it.
template <class Window>
QJsonObject exported(Window& w, const QString& file)
{
    // The handler is process-wide and holds file by reference, so the previous one is put back
    // before this function returns. A handler left behind would refer to a path that may no longer
    // exist.
    const SaveFileDialog::Handler previous =
        SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(file); });
    w.ButtonClick("export");
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = ReadWorkbook(file, &error);
    // A failed read is reported with the reader's error but does not stop the caller, which goes
    // on with an empty object.
    EXPECT_FALSE(book.isEmpty()) << error.toStdString();
    return book;
}

// Runs against a small fixed stock: item 1 lies in category 11, a child of category 1, with 20
// left at 1.00, and item 10 lies in category 12 with 30 left at 1.50. One issue of 2.5 of item 1
// on 5 March 2026 is the single movement, so the expected figures below can be worked out by hand.
class StockReportFormsTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        // The base SetUp can skip the test, and a skip does not leave this function by itself.
        // Without the return, the inserts below would still run.
        if (IsSkipped())
            return;
        addStyle("1", "01", "办公用品");
        addStyle("11", "0101", "纸张", "1");
        addStyle("12", "02", "清洁用品");
        // The quantity is what is in stock now, after the issue below. Reports work back from it:
        // 20 left plus 2.5 issued gives an opening stock of 22.5.
        addItem(StockModel::General, "I1", "1", "11", "20", "1.00");
        addItem(StockModel::General, "I10", "10", "12", "30", "1.50");
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableChuku (fEChukuID, fEChukuDate, fState) VALUES ('C1', '2026-03-05', '1')"));
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableChukuDet (fEChukuDetID, fEChukuID, fENo, fEPrice, fEQty) "
                              "VALUES ('D1', 'C1', '1', '1.00', '2.5')"));
    }
    // The id "A" stands for the root; any other id is matched against category nodes alone.
    // Returns nullptr when nothing matches, so a test that dereferences or clicks the result
    // relies on the category having been added before the window was built.
    static QTreeWidgetItem* node(StockReportWindow& w, const QString& id)
    {
        for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
            if ((id == "A" && StyleNodeKindOf(*it) == StyleNodeKind::Root)
                || (StyleNodeKindOf(*it) == StyleNodeKind::Category && StyleNodeIdOf(*it) == id))
                return *it;
        return nullptr;
    }
    // Grid columns and rows count from 1, and getText takes the column first. The result is a
    // 0-based list, so grid column 4 is entry 3, which is why mid(3) below starts at the opening
    // stock.
    static QStringList row(const SpreadGrid& g, int r)
    {
        QStringList out;
        for (int c = 1; c <= g.maxCols(); ++c)
            out << g.getText(c, r);
        return out;
    }
    // March 2026 encloses the issue of 5 March, so it counts as a movement inside the range and
    // not as part of the opening stock.
    static void setRange(StockReportWindow& w)
    {
        w.DTPStartDate->setDate(QDate(2026, 3, 1));
        w.DTPEndDate->setDate(QDate(2026, 3, 31));
    }
};

TEST_P(StockReportFormsTest, NodeClickAndSearchFillTheDetailGrid)
{
    StockReportWindow w(StockReportLayout::Detail, StockModel::General);
    EXPECT_EQ(w.objectName(), "frm_Exp_StockDetailReport");
    // Two header rows: headerText takes column, then row. Row 1 carries the group caption over a
    // pair of columns, row 2 the quantity and money captions below it, so column 5 is the money
    // half of the group that starts at column 4.
    EXPECT_EQ(w.fpSpread1->colHeaderRows(), 2);
    EXPECT_EQ(w.fpSpread1->headerText(4, 1), "上期结存");
    EXPECT_EQ(w.fpSpread1->headerText(5, 2), "金额");
    // The opening range is this month, from its first to its last day.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.DTPStartDate->date(), QDate(today.year(), today.month(), 1));
    // The last day of the month can lie after today. The opening range is therefore allowed to
    // hold a future day, although a future day set later is turned into today.
    EXPECT_EQ(w.DTPEndDate->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    setRange(w);

    w.Search(); // nothing chosen yet: nothing runs
    EXPECT_EQ(w.fpSpread1->maxRows(), 0);
    ASSERT_NE(node(w, "1"), nullptr);
    // The item hangs on child category 11, so a click on 1 must take in the subtree. Category 12
    // must stay out although its id begins with the same digit.
    w.NodeClick(node(w, "1"));
    ASSERT_EQ(w.fpSpread1->maxRows(), 2) << boxes->texts().join('|').toStdString();
    // Opening 20 + 2.5 = 22.5, issued 2.5, closing 20. At a price of 1.00 each money cell equals
    // its quantity, and a pair without movement is blank, not 0.
    EXPECT_EQ(row(*w.fpSpread1, 1), (QStringList{"1", "物品1", "个", "22.5", "22.5", "", "", "2.5", "2.5", "20", "20"}));
    EXPECT_EQ(row(*w.fpSpread1, 2), (QStringList{"总计", "", "", "22.5", "22.5", "", "", "2.5", "2.5", "20", "20"}));

    // New dates, same category: the issue now lies before the range.
    w.DTPStartDate->setDate(QDate(2026, 4, 1));
    w.DTPEndDate->setDate(QDate(2026, 4, 30));
    // Search runs again for the category clicked before, without a new click. Nothing moved in
    // April, so opening and closing are both 20 and the movement cells are blank.
    w.Search();
    EXPECT_EQ(row(*w.fpSpread1, 1).mid(3), (QStringList{"20", "20", "", "", "", "", "20", "20"}));

    w.NodeClick(node(w, "A"));
    // An empty path is what the root leaves behind. It looks the same to Search as no choice at
    // all, which is why the Search below runs nothing.
    EXPECT_TRUE(w.SelectedStylePath.isEmpty());
    EXPECT_EQ(w.fpSpread1->maxRows(), 3);
    EXPECT_EQ(w.fpSpread1->getText(1, 3), "总计");
    // Closing money over both items: 20 x 1.00 + 30 x 1.50 = 65.
    EXPECT_EQ(w.fpSpread1->getText(11, 3), "65");
    w.DTPStartDate->setDate(QDate(2026, 3, 1));
    w.Search(); // the root chosen last: nothing runs
    EXPECT_EQ(w.fpSpread1->getText(6, 1), "");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
}

TEST_P(StockReportFormsTest, BatchDetailClickListsItemsWithBatchesSearchListsAll)
{
    addItem(StockModel::Batch, "E1", "1", "11");
    addItem(StockModel::Batch, "E2", "2", "11"); // never received
    // Batch stock is kept per receipt and tied to its item by the item number, not by its id. This
    // one gives item 1 a stock of 3 at 2.00, money 6.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty) VALUES ('S1', '1', 2.00, 3)"));
    StockReportWindow w(StockReportLayout::Detail, StockModel::Batch);
    EXPECT_EQ(w.objectName(), "frm_Exp_StockDetailReportOrder");
    setRange(w);
    // A click leaves out item 2, which has no batch: one item row and the total.
    w.NodeClick(node(w, "11"));
    ASSERT_EQ(w.fpSpread1->maxRows(), 2);
    EXPECT_EQ(row(*w.fpSpread1, 1), (QStringList{"1", "物品1", "个", "3", "6", "", "", "", "", "3", "6"}));
    // Search on the same category and dates also lists the item without a batch, so the row count
    // grows from 2 to 3 and the total moves to row 3.
    w.Search();
    ASSERT_EQ(w.fpSpread1->maxRows(), 3);
    EXPECT_EQ(w.fpSpread1->getText(1, 2), "2");
    EXPECT_EQ(w.fpSpread1->getText(1, 3), "总计");
}

TEST_P(StockReportFormsTest, AFailedRunShowsOneErrorAndNoTotal)
{
    StockReportWindow w(StockReportLayout::Summary, StockModel::General);
    // A missing table makes the report's query fail midway. CASCADE also drops what depends on the
    // table; SQLite has no such clause, hence the two statements.
    ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TABLE tExpendableBaofeiDet" : "DROP TABLE tExpendableBaofeiDet CASCADE"));
    w.NodeClick(node(w, "A"));
    // One failure must give one message, not one for each category or query, and the grid must
    // stay empty so that no partial total can be taken for a result.
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(w.fpSpread1->maxRows(), 0);
    EXPECT_FALSE(w.uclProgressWithCaption1->isVisible());
}

TEST_P(StockReportFormsTest, DateRuleSetsAFutureDayToToday)
{
    StockReportWindow w(StockReportLayout::Summary, StockModel::General);
    const QDate today = QDate::currentDate();
    // Both date fields follow the rule by themselves: a day after today is replaced as soon as it
    // is set, while a past day, as at the end of this test, is kept.
    w.DTPEndDate->setDate(today.addDays(40));
    EXPECT_EQ(w.DTPEndDate->date(), today);
    w.DTPStartDate->setDate(today.addDays(1));
    EXPECT_EQ(w.DTPStartDate->date(), today);
    w.DTPStartDate->setDate(today.addDays(-3));
    EXPECT_EQ(w.DTPStartDate->date(), today.addDays(-3));
}

TEST_P(StockReportFormsTest, PrintHeaderIsFixedWidthAndThePageShowsTheRows)
{
    for (const bool english : {false, true}) {
        // Two settings carry the language and are switched together. The window is built after the
        // switch so that its texts are made in the language under test.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        StockReportWindow w(StockReportLayout::Detail, StockModel::General);
        setRange(w);
        const QString header = w.PrintHeaderMiddle();
        // Widths are counted in GBK bytes, where a Chinese character takes two and an ASCII letter
        // one. The total must not change with the language or the category name, or the fields of
        // the header line would shift.
        EXPECT_EQ(GbkLength(header), 128);
        EXPECT_TRUE(header.startsWith("分类：所有分类"));
        // The date caption starts at byte 78 in both languages. The compared lengths differ
        // because the Chinese caption is five characters of two bytes, the English one nine
        // letters.
        EXPECT_EQ(GbkEncode(header).mid(78, english ? 9 : 10),
                  GbkEncode(english ? "YearMonth" : "统计日期："));
        // The leading "a" makes the name's length odd, so the cut falls inside a two-byte
        // character. The caption takes 6 bytes, the letter 1 and 35 characters 70, which makes 77;
        // a 36th would cross byte 78.
        ASSERT_TRUE(db().exec("UPDATE tExpendableStyle SET fEStyleName = ? WHERE fEStyleID = '11'",
                              {"a" + QString(60, QChar(u'纸'))}));
        // A second window is needed because the tree is filled when a window is built, and the
        // first one was built before the name changed.
        StockReportWindow longName(StockReportLayout::Detail, StockModel::General);
        longName.TreeView1->setCurrentItem(node(longName, "11"));
        EXPECT_EQ(GbkLength(longName.PrintHeaderMiddle()), 128);
        // Byte 77 is the one left over before the date field: it has to be a space, not half a
        // character.
        EXPECT_TRUE(GbkEncode(longName.PrintHeaderMiddle()).mid(77).startsWith(" "));
    }
    // The language settings outlive the loop. The rest of this test compares Chinese texts and so
    // needs them back.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
    StockReportWindow w(StockReportLayout::Detail, StockModel::General);
    setRange(w);
    w.NodeClick(node(w, "1"));
    const QString pdf = home() + "/detail.pdf";
    bool shown = false;
    // The hook takes the place of showing the preview and runs inside ButtonClick, so the locals
    // it captures by reference are still alive.
    w.showPreview = [&](frm_Prt_PrintView& view) {
        shown = true;
        EXPECT_EQ(view.inPPRptTitle, "物品库存变动明细统计表");
        // The preview's timer step is called by hand, since no event loop runs here to fire it,
        // and it must come before the sheet is printed.
        view.Timer1_Timer();
        QString e;
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(view.fpSpread1->sheet(), pdf, &e)) << e.toStdString();
        const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
        // A copy is kept for viewing when the directory is set. QFile::copy does not overwrite, so
        // an existing file of that name stays as it is.
        if (!dir.isEmpty())
            QFile::copy(pdf, dir + "/stock_detail.pdf");
    };
    w.ButtonClick("print");
    // Proves the hook was reached; otherwise the checks inside it would be passed over without a
    // failure.
    ASSERT_TRUE(shown);
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().contains("上期结存"));
    EXPECT_TRUE(pages.front().contains("物品1"));
    // Print shows money with two decimals, while the grid text of the same cell reads 22.5.
    EXPECT_TRUE(pages.front().contains("22.50"));
    EXPECT_TRUE(pages.front().contains("总计"));
}

// The long header line under the title (category, dates, print time) prints
// inside the page's printing area, whole, in both languages.
TEST_P(StockReportFormsTest, ThePrintedHeaderStaysInsideThePage)
{
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const StockReportLayout layout : {StockReportLayout::Detail, StockReportLayout::Summary}) {
            SCOPED_TRACE(std::string(english ? "en " : "zh ") + (layout == StockReportLayout::Detail ? "detail" : "summary"));
            StockReportWindow w(layout, StockModel::General);
            setRange(w);
            w.NodeClick(node(w, "1"));
            const QString pdf = home() + "/header.pdf";
            double left = 0, right = 0;
            w.showPreview = [&](frm_Prt_PrintView& view) {
                view.Timer1_Timer();
                const SpreadModel& sheet = view.fpSpread1->sheet();
                // The sheet is reachable only while the hook runs, so the limits are copied out
                // here. Dividing by 20 turns the sheet's units into the points the PDF words are
                // measured in: a margin value of 720 becomes 36.
                left = sheet.printSetup().marginLeft.value / 20.0;
                right = (SpreadPageRenderer::a4Page(sheet.printSetup().orientation).width.value
                         - sheet.printSetup().marginRight.value) / 20.0;
                QString e;
                EXPECT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &e)) << e.toStdString();
            };
            w.ButtonClick("print");
            QString error;
            const std::vector<PdfWord> words = PdfWords(pdf, 1, &error);
            ASSERT_FALSE(words.empty()) << error.toStdString();
            QStringList texts;
            for (const PdfWord& word : words) {
                texts << word.text;
                // Half a point of slack allows for rounding in the page layout and in the reader.
                EXPECT_GE(word.xMin, left - 0.5) << word.text.toStdString();
                EXPECT_LE(word.xMax, right + 0.5) << word.text.toStdString();
            }
            // Joined without separators, so a caption that the reader splits into several words is
            // still found.
            const QString all = texts.join(QString());
            // A word wholly off the paper is not read back at all: the line's first one is looked for.
            EXPECT_TRUE(all.contains("分类")) << all.toStdString();
            EXPECT_TRUE(all.contains(english ? "Time" : "打印时间")) << all.toStdString();
            EXPECT_TRUE(all.contains(QString::number(QDate::currentDate().year()))) << all.toStdString();
        }
    }
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEST_P(StockReportFormsTest, SummaryExportPutsTheHeaderRowsFirst)
{
    StockReportWindow w(StockReportLayout::Summary, StockModel::General);
    setRange(w);
    w.NodeClick(node(w, "A"));
    ASSERT_EQ(w.fpSpread1->maxRows(), 4);
    // A category row holds the items directly in it. Item 1 sits in the child category, so the
    // parent's row is blank apart from its name.
    EXPECT_EQ(row(*w.fpSpread1, 1), (QStringList{"办公用品", "", "", "", "", "", "", "", ""}));
    // Opening quantity 22.5 + 30 = 52.5, money 22.5 + 45 = 67.5; less the issue of 2.5 and 2.5
    // that leaves 50 and 65.
    EXPECT_EQ(row(*w.fpSpread1, 4), (QStringList{"总计", "52.5", "67.5", "", "", "2.5", "2.5", "50", "65"}));
    const QJsonObject book = exported(w, home() + "/summary.xlsx");
    const QJsonArray rows = book.value("rows").toArray();
    // Two header rows, three categories and the total. The JSON arrays count from 0, so rows[2] is
    // grid row 1 and rows[5] the total in grid row 4.
    ASSERT_GE(rows.size(), 6);
    EXPECT_EQ(rows[0].toArray()[0].toObject().value("v").toString(), "统计项目");
    EXPECT_EQ(rows[0].toArray()[1].toObject().value("v").toString(), "上期结存");
    EXPECT_EQ(rows[1].toArray()[2].toObject().value("v").toString(), "金额");
    EXPECT_EQ(rows[2].toArray()[0].toObject().value("v").toString(), "办公用品");
    EXPECT_EQ(rows[5].toArray()[0].toObject().value("v").toString(), "总计");
    // Quantities and money go out as numbers a spreadsheet adds up.
    EXPECT_EQ(NumbersWrittenAsText(book, 2), QStringList());
}

TEST_P(StockReportFormsTest, RegistersTheSixWindows)
{
    RegisterStockReports();
    for (const char* name : {"frm_Exp_StockDetailReport", "frm_Exp_StockDetailReportOrder", "frm_Exp_StockSummaryReport",
                             "frm_Exp_ExpendableSearch", "frm_Exp_ExpendableSearchOrder",
                             "frm_Exp_StockSummaryReportOrder"}) {
        ASSERT_TRUE(FormRegistry::instance().contains(name)) << name;
        // create hands over a bare widget, so the test takes ownership and frees it on each pass.
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(name));
        ASSERT_TRUE(w);
        // Several names share one window class and differ by layout or stock model. The object
        // name shows that each key builds its own variant.
        EXPECT_EQ(w->objectName(), name);
    }
}

// The windows after a click, in both languages, into TEMVORA_RENDER_DIR.
TEST_P(StockReportFormsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // The file names carry the window and the language but not the database, so one database is
    // enough to write them.
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const StockReportLayout layout : {StockReportLayout::Detail, StockReportLayout::Summary}) {
            StockReportWindow w(layout, StockModel::General);
            setRange(w);
            w.show();
            w.NodeClick(node(w, "A"));
            EXPECT_TRUE(w.grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, w.objectName(), english ? "en" : "zh")));
        }
    }
}

TEMVORA_INSTANTIATE_DB_TEST(StockReportFormsTest);

} // namespace
} // namespace temvora::test

namespace temvora::test {
namespace {

// Unlike the report fixture above it adds no stock of its own: each test builds the categories,
// items and batches it needs, before the window that reads them.
class StockQueryFormsTest : public ConsumablesTest {
protected:
    // Kind and id are matched together, because the tree can hold categories and items side by
    // side. For the root the id is ignored.
    static QTreeWidgetItem* nodeOf(QTreeWidget* tree, StyleNodeKind kind, const QString& id)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (StyleNodeKindOf(*it) == kind && (kind == StyleNodeKind::Root || StyleNodeIdOf(*it) == id))
                return *it;
        return nullptr;
    }
    // The total row is part of the result, so expected lists end with it.
    static QStringList column(const SpreadGrid& g, int c)
    {
        QStringList out;
        for (int r = 1; r <= g.maxRows(); ++r)
            out << g.getText(c, r);
        return out;
    }
    void addBatch(const QString& id, const QString& no, const QString& qty, const QString& price, const QString& day)
    {
        // The values are bound in column order, price before quantity, while the parameters come
        // quantity first. A failed ASSERT leaves this helper only; the calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty, fEDate) VALUES (?, ?, ?, ?, ?)",
                              {id, no, price, qty, day}))
            << db().lastError().toStdString();
    }
};

TEST_P(StockQueryFormsTest, GeneralListsTheSubtreeWithATotalRow)
{
    addStyle("1", "01", "办公用品");
    addStyle("12", "02", "空类");
    addItem(StockModel::General, "I1", "1", "1", "2.5", "1.01");
    // Written directly so that the quantity can be NULL, which the window must count as 0 and
    // still list.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendable (fEID, fENo, fEName, fEStyleID, fEQty, fEPrice) "
                          "VALUES ('I2', '2', 'x', '1', NULL, '3.00')"));
    StockQueryWindow w(StockModel::General);
    EXPECT_EQ(w.objectName(), "frm_Exp_ExpendableSearch");
    // Opened on the root: everything, the item without a quantity as 0.
    EXPECT_EQ(column(*w.fpSpread1, 1), (QStringList{"1", "2", "总计"}));
    EXPECT_EQ(column(*w.fpSpread1, 7), (QStringList{"2.5", "0", "2.5"}));
    // The half cent is rounded up, and the total shows the same two decimals.
    EXPECT_EQ(column(*w.fpSpread1, 8), (QStringList{"2.53", "0.00", "2.53"})); // 2.5 x 1.01 = 2.525
    w.NodeClick(nodeOf(w.TreeView1, StyleNodeKind::Category, "12"));
    // A category without items still gets its total row, with zeros in place of blanks.
    EXPECT_EQ(column(*w.fpSpread1, 1), QStringList{"总计"});
    EXPECT_EQ(column(*w.fpSpread1, 7), QStringList{"0"});
    EXPECT_EQ(column(*w.fpSpread1, 8), QStringList{"0.00"});

    // Exported, price, quantity and money are numbers; the item numbers stay text.
    w.NodeClick(nodeOf(w.TreeView1, StyleNodeKind::Category, "1"));
    const QJsonObject book = exported(w, home() + "/stock.xlsx");
    // Columns count from 0 here, so 5, 6 and 7 are grid columns 6 to 8, and the 1 passes over the
    // single header row.
    EXPECT_EQ(NumbersWrittenAsText(book, 1, {5, 6, 7}), QStringList());
    // Each entry reads row, column and text: "2,0: 2" is item number 2 in the second data row.
    // Kept as text, a number with leading zeros would not lose them.
    EXPECT_EQ(NumbersWrittenAsText(book, 1, {0}), (QStringList{"1,0: 1", "2,0: 2"}));

    w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, StyleNodeKind::Category, "1"));
    const QString header = w.PrintHeaderMiddle();
    // Also counted in GBK bytes, but this window's line is wider than the movement report's and
    // its date field starts at byte 90.
    EXPECT_EQ(GbkLength(header), 142);
    EXPECT_TRUE(GbkEncode(header).mid(90).startsWith(GbkEncode("统计年月：")));
}

TEST_P(StockQueryFormsTest, BatchFindsNodesByKeyNotByName)
{
    addStyle("1", "01", "纸张");
    addStyle("11", "0101", "复印纸", "1");
    addStyle("12", "02", "笔");
    addItem(StockModel::Batch, "E1", "1", "11");
    addItem(StockModel::Batch, "E10", "10", "12");
    // With the item and category 1 sharing a name, a lookup by name could pick the wrong node.
    ASSERT_TRUE(db().exec("UPDATE tExpendableOrder SET fEName = '纸张' WHERE fEID = 'E10'")); // named like a category
    addBatch("S1", "1", "2", "1.00", "2026-02-01");
    addBatch("S2", "1", "3", "1.50", "2026-01-01");
    addBatch("S3", "1", "0", "9.00", "2025-01-01"); // used up: not listed
    addBatch("S4", "10", "4", "2.00", "2026-03-01");
    StockQueryWindow w(StockModel::Batch);
    EXPECT_EQ(column(*w.fpSpread1, 1), (QStringList{"1", "1", "10", "总计"}));
    // 2 x 1.00 + 3 x 1.50 + 4 x 2.00 = 14.50; the used-up batch adds nothing.
    EXPECT_EQ(column(*w.fpSpread1, 8).last(), "14.50");
    // The parent category lists its subtree's batches, oldest first; "12" is no child of "1".
    w.NodeClick(nodeOf(w.TreeView1, StyleNodeKind::Category, "1"));
    // Batch S2 of January comes before S1 of February although it was added later: 3, then 2,
    // total 5.
    EXPECT_EQ(column(*w.fpSpread1, 7), (QStringList{"3", "2", "5"}));
    // The item named like the category lists its own batches.
    ASSERT_NE(nodeOf(w.TreeView1, StyleNodeKind::Item, "E10"), nullptr);
    w.NodeClick(nodeOf(w.TreeView1, StyleNodeKind::Item, "E10"));
    EXPECT_EQ(column(*w.fpSpread1, 1), (QStringList{"10", "总计"}));
    EXPECT_EQ(column(*w.fpSpread1, 8), (QStringList{"8.00", "8.00"}));
    w.NodeClick(nodeOf(w.TreeView1, StyleNodeKind::Category, "12"));
    // Category and item both lead to the one batch of 4, each through its own kind of node.
    EXPECT_EQ(column(*w.fpSpread1, 7), (QStringList{"4", "4"}));
}

TEST_P(StockQueryFormsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    addStyle("1", "01", "纸张");
    addItem(StockModel::Batch, "E1", "1", "1");
    addBatch("S1", "1", "2", "1.00", "2026-02-01");
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        // No click is needed: this window opens on the root with its rows already listed.
        StockQueryWindow w(StockModel::Batch);
        w.show();
        EXPECT_TRUE(w.grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, w.objectName(), english ? "en" : "zh")));
        const QString pdf = dir + "/stock_query_" + (english ? "en" : "zh") + ".pdf";
        w.showPreview = [&](frm_Prt_PrintView& view) {
            view.Timer1_Timer();
            QString e;
            EXPECT_TRUE(SpreadPageRenderer::printToPdf(view.fpSpread1->sheet(), pdf, &e)) << e.toStdString();
        };
        w.ButtonClick("print");
        // value(0) gives an empty text when no page was read, so a failed print ends as a failed
        // check and not as an access out of range.
        EXPECT_TRUE(PdfPageTexts(pdf).value(0).contains("总计"));
    }
}

TEMVORA_INSTANTIATE_DB_TEST(StockQueryFormsTest);

} // namespace
} // namespace temvora::test
