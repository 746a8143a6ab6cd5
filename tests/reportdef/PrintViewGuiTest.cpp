// The generic print preview, driven offscreen: the rows from a definition or a
// caller's grid, the page header and footer on every page, paging and its buttons,
// printing n copies to PDF (and nothing on a cancel or for 0 copies), and the
// messages for a missing definition or a report that cannot be laid out.
#include "MessageRecorder.h"
#include "TestDb.h"
#include "WhenShown.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

using namespace temvora;

namespace {
// Counts the page objects in the raw bytes of a PDF. Latin-1 turns each byte into one character,
// so binary streams survive the conversion. The result is -1 for a file that cannot be opened,
// which no expected page count can equal.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // The lookahead keeps the page tree's own "/Type /Pages" node out of the count. A file with
    // three pages and one tree node gives 3, not 4.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(page));
}
} // namespace

class PrintViewGuiTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so a skipped or failed set-up has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Gives the status row with id 1 a name that the header test can look for on every page.
        ASSERT_TRUE(db().exec("UPDATE tStatus SET fStatusChsName = '测试单位' WHERE fId = '1'"));
    }
    void TearDown() override
    {
        // The print test installs a handler that captures its local variables by reference. It
        // must be gone before another test prints, since those locals end with the test.
        SetPrinterDialog({});
        // A process-wide flag: left true, it would turn the next test's captions to English.
        IsEnglish = false;
        test::DbTest::TearDown();
    }
    void addAssets(int count)
    {
        Transaction tx(db());
        // Zero-padded numbers make text order equal number order: asset 1 is A000000001 with
        // BC00001, asset 120 is A000000120 with BC00120. Each asset costs 10, so a totals row over
        // n of them shows 10 times n.
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fMoney, fNumber, fUseStatus) "
                                  "VALUES (?, ?, '电脑', 10, 1, '1')",
                                  {QStringLiteral("A%1").arg(i, 9, 10, QLatin1Char('0')),
                                   QStringLiteral("BC%1").arg(i, 5, 10, QLatin1Char('0'))}));
        ASSERT_TRUE(tx.commit());
    }
    // Opens the preview and waits for its first layout.
    static void open(frm_Prt_PrintView& view)
    {
        view.show();
        // Keeps the event loop running for up to ten seconds until the layout is done. A timeout
        // records a failure but returns from this helper only, so the calling test goes on.
        QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
    }
    // Lays the preview's sheet out a second time, on A4 in the grid's own orientation. Tests can
    // then read header and footer lines as text and compare the page count with the one the
    // preview reports.
    static SpreadPageRenderer pagesOf(frm_Prt_PrintView& view)
    {
        return SpreadPageRenderer(view.fpSpread1->sheet(),
                                  SpreadPageRenderer::a4Page(view.fpSpread1->printOrientation()));
    }
    static bool enabled(frm_Prt_PrintView& view, const char* key)
    {
        return view.toolbarAction(QString::fromLatin1(key))->isEnabled();
    }
};

TEST_P(PrintViewGuiTest, DefinitionRowsCarryHeaderAndFooterOnEveryPage)
{
    addAssets(120);
    test::MessageRecorder boxes;
    frm_Prt_PrintView view;
    view.inPPRptSetKey = "RS05000010";
    // Mode 2 together with a key takes the rows from the stored definition. The last test passes 7
    // and gets a message instead.
    view.inPPGridGetMode = 2;
    // The condition may be an order clause alone; it needs its leading blank because it is joined
    // to the statement as text.
    view.inPPWhereString = " order by fBarCode";
    view.inPPRptTitle = "ignored when a key is given";
    view.inPPRptHeaderMiddle = "期间：2024-05  ";
    open(view);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(view.fpSpread1->maxRows(), 120);
    EXPECT_EQ(view.fpSpread1->printOrientation(), PrintOrientation::Landscape);

    const SpreadPageRenderer pages = pagesOf(view);
    const int n = pages.pageCount();
    // With a single page the loop below would prove nothing about repeated headers, so the test
    // stops here in that case.
    ASSERT_GT(n, 1);
    // The page count shown to the user has to agree with the separate layout made by pagesOf.
    EXPECT_EQ(view.fspview1->pageCount(), n);
    for (int p = 1; p <= n; ++p) {
        const QString header = pages.headerLines(p).join('\n');
        EXPECT_TRUE(header.contains("测试单位")) << header.toStdString();
        EXPECT_TRUE(header.contains("资产信息")) << header.toStdString();
        EXPECT_FALSE(header.contains("ignored"));
        // The two blanks that end the caller's text are kept and separate it from the print time.
        EXPECT_TRUE(header.contains("期间：2024-05  打印时间：")) << header.toStdString();
        const QString footer = pages.footerLines(p).join('\n');
        EXPECT_TRUE(footer.contains(QStringLiteral("Page %1 of %2").arg(p).arg(n))) << footer.toStdString();
    }
    // Landscape: the first font is not underlined, so no rules are drawn.
    EXPECT_TRUE(view.fpSpread1->printSetup().footer.startsWith("/fn\"Times\"/fz\"12\"/fb0/fi0/fu0"));
}

TEST_P(PrintViewGuiTest, PagingFollowsTheButtonsAndTheLabel)
{
    addAssets(150);
    frm_Prt_PrintView view;
    view.inPPRptSetKey = "RS05000010";
    view.inPPGridGetMode = 2;
    open(view);
    const int n = view.fspview1->pageCount();
    // Three pages at least, so that page 2 is neither the first nor the last and both directions
    // can be enabled there.
    ASSERT_GE(n, 3);
    EXPECT_EQ(view.Label1->text(), QStringLiteral("Page 1 of %1").arg(n));
    EXPECT_FALSE(enabled(view, "start"));
    EXPECT_FALSE(enabled(view, "previous"));
    EXPECT_TRUE(enabled(view, "next"));
    EXPECT_TRUE(enabled(view, "end"));

    view.toolbarAction("previous")->trigger(); // on page 1: nothing happens
    EXPECT_EQ(view.fspview1->pageCurrent(), 1);
    view.toolbarAction("next")->trigger();
    EXPECT_EQ(view.Label1->text(), QStringLiteral("Page 2 of %1").arg(n));
    EXPECT_TRUE(enabled(view, "start"));
    view.toolbarAction("end")->trigger();
    EXPECT_EQ(view.fspview1->pageCurrent(), n);
    EXPECT_FALSE(enabled(view, "next"));
    EXPECT_FALSE(enabled(view, "end"));
    // The button is off on the last page, so triggering it must not move past page n.
    view.toolbarAction("next")->trigger();
    EXPECT_EQ(view.fspview1->pageCurrent(), n);
    view.toolbarAction("start")->trigger();
    EXPECT_EQ(view.Label1->text(), QStringLiteral("Page 1 of %1").arg(n));
}

TEST_P(PrintViewGuiTest, PrintsTheChosenCopiesAndThePdfHasThePreviewsPages)
{
    addAssets(90);
    const QString pdf = home() + "/preview.pdf";
    // The handler below reads copiesAsked and accept by reference, so changing them between
    // triggers decides what the next dialog answers.
    int dialogs = 0;
    int copiesAsked = 2;
    bool accept = true;
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The same paper size that pagesOf uses; another size could break the rows differently and
        // upset the comparison of page counts.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(copiesAsked);
        // The returned value is the dialog's outcome: true prints, false is a cancel.
        return accept;
    });
    frm_Prt_PrintView view;
    view.inPPRptSetKey = "RS05000010";
    view.inPPGridGetMode = 2;
    open(view);
    int printed = 0;
    // The signal comes once for each copy, not once for each job or page, so two copies raise the
    // counter to 2.
    QObject::connect(&view, &frm_Prt_PrintView::copyPrinted, [&](int) { ++printed; });

    test::MessageRecorder boxes;
    view.toolbarAction("print")->trigger();
    EXPECT_EQ(printed, 2);
    ASSERT_EQ(boxes.count(), 1);
    // Printed to a PDF file: the box says the file was written, not that a
    // printer has the job.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("已写入文件 %1！").arg(pdf));
    // A preview of 3 pages printed twice must leave 6 page objects in the file. A second job
    // writing to the same name would have replaced the first and left 3.
    EXPECT_EQ(pdfPageCount(pdf), 2 * view.fspview1->pageCount()) << "both copies, one job, one file";

    // A cancelled dialog prints nothing and says nothing.
    boxes.clear();
    printed = 0;
    accept = false;
    view.toolbarAction("print")->trigger();
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(boxes.count(), 0);

    // No copies: nothing is sent and nothing confirmed.
    accept = true;
    copiesAsked = 0;
    // The dialog is accepted this time, so the copy count of 0 alone must stop the printing.
    view.toolbarAction("print")->trigger();
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(boxes.count(), 0);
    // One dialog for each of the three triggers: the cancelled and the zero-copy runs did get as
    // far as asking.
    EXPECT_EQ(dialogs, 3);
}

TEST_P(PrintViewGuiTest, CallersGridWithItsTitleAndWidths)
{
    SpreadGrid caller;
    caller.setMaxCols(3);
    caller.setMaxRows(3);
    // Column 1 reads 3-1, 2-1, 1-1 from top to bottom, so an ascending sort has to reverse the
    // rows and cannot pass by leaving them alone.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            caller.setText(c, r, QStringLiteral("%1-%2").arg(4 - r).arg(c));
    caller.setHeaderText(1, "编号");
    caller.setColWidth(2, 17.5);
    frm_Prt_PrintView view;
    view.inPPSpreadGrid = &caller;
    view.inPPRptTitle = "待报废固定资产明细表";
    view.inSortCol = 1;
    view.inSortType = 1;
    open(view);
    EXPECT_EQ(view.fpSpread1->maxRows(), 3);
    EXPECT_DOUBLE_EQ(view.fpSpread1->colWidth(2), 17.5);
    EXPECT_EQ(view.fpSpread1->getText(1, 1), "1-1"); // sorted ascending by column 1
    EXPECT_EQ(caller.getText(1, 1), "3-1");          // the caller's grid stays the caller's
    EXPECT_TRUE(pagesOf(view).headerLines(1).join('\n').contains("待报废固定资产明细表"));
    // One page: every navigation button is off.
    EXPECT_EQ(view.fspview1->pageCount(), 1);
    for (const char* key : {"start", "previous", "next", "end"})
        EXPECT_FALSE(enabled(view, key)) << key;

    test::MessageRecorder boxes;
    // This view was given a grid but no report key, so there is no definition to edit and the
    // button answers with a message.
    view.toolbarAction("rptset")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, "该报表不能设置！请从报表中心设置！");
}

TEST_P(PrintViewGuiTest, CallersRowsAreReplacedByTheDefinitionWithTotalsAndTheCallersWidths)
{
    addAssets(3);
    SpreadGrid caller;
    // The caller holds one row while the view's own condition matches three, which shows whose
    // rows end up in the preview.
    FillGridFromReportSet(caller, "RS05000010", " where fBarCode = 'BC00001'");
    ASSERT_EQ(caller.maxRows(), 1);
    caller.setColWidth(3, 25);
    frm_Prt_PrintView view;
    view.inPPSpreadGrid = &caller;
    view.inPPRptSetKey = "RS05000010";
    view.inPPWhereString = " order by fBarCode";
    view.inPPisTotal = true;
    open(view);
    ASSERT_EQ(view.fpSpread1->maxRows(), 4); // three assets and the totals row
    EXPECT_EQ(view.fpSpread1->getText(2, 4), "合计");
    // Three assets at 10 each.
    EXPECT_EQ(view.fpSpread1->getText(view.fpSpread1->findColById("dfmoney"), 4), "30");
    EXPECT_DOUBLE_EQ(view.fpSpread1->colWidth(3), 25);
    // Refilling and totalling happen in the view's grid; the caller still has its single row.
    EXPECT_EQ(caller.maxRows(), 1);
}

TEST_P(PrintViewGuiTest, ShowReportPreviewOpensOnTheKeyAndCondition)
{
    addAssets(5);
    // Stays -1 if the callback never runs, so the check at the end fails instead of passing on a
    // default.
    int rows = -1;
    QString title;
    // Has to be registered before ShowReportPreview, which opens the window itself and hands no
    // view back to the test.
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        QTRY_VERIFY_WITH_TIMEOUT(view->firstLayoutDone(), 10000);
        rows = view->fpSpread1->maxRows();
        title = pagesOf(*view).headerLines(1).join('\n');
        // The window is left through its own exit button once rows and title have been copied out,
        // since the view may not be used after the call.
        view->toolbarAction("exit")->trigger();
    });
    ShowReportPreview("RS05000010", " where fBarCode > 'BC00002'");
    // BC00003, BC00004 and BC00005 lie above the bound, which is itself excluded.
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(title.contains("资产信息"));
}

TEST_P(PrintViewGuiTest, UnknownKeyOrModeIsReported)
{
    test::MessageRecorder boxes;
    {
        frm_Prt_PrintView view;
        view.inPPRptSetKey = "RSNOSUCH01";
        view.inPPGridGetMode = 2;
        open(view);
        // The box sends the operator to the report settings, a window the program has.
        EXPECT_TRUE(boxes.contains("你传入的ReportKey：RSNOSUCH01 可能不存在(Exist)或尚未进行初始化调配！请在报表设置中查看！"))
            << boxes.texts().join(" | ").toStdString();
        EXPECT_TRUE(view.fpSpread1->printSetup().header.isEmpty());
    }
    boxes.clear();
    {
        // Set before the view is constructed, as the button text and window title are expected in
        // English.
        IsEnglish = true;
        frm_Prt_PrintView view;
        view.inPPGridGetMode = 7;
        open(view);
        // The message about the mode stays Chinese even in the English run.
        EXPECT_TRUE(boxes.contains("请指定数据的获取模式，当前模式为：7"));
        EXPECT_TRUE(pagesOf(view).headerLines(1).join('\n').contains("BarCode"));
        EXPECT_EQ(view.toolbarAction("print")->text(), "Print");
        EXPECT_EQ(view.windowTitle(), "Print Preview");
    }
}

TEMVORA_INSTANTIATE_DB_TEST(PrintViewGuiTest);
