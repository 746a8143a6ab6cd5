// The print frame offscreen, on both engines: a transfer bill printed to PDF twice
// and read back with pdftotext, a cancelled printer dialog, exit before the tick,
// a failed build that keeps "print" off, empty values reported once, the history
// reprint copied without the clipboard, and the six forms opened by name as the
// editors open them. Pictures of each window go to $TEMVORA_SNAPSHOT_DIR when set.
#include "BillsFixture.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"

#include "bills/BillPrintForms.h"
#include "bills/BillSheets.h"
#include "bills/BillsRegistration.h"
#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace temvora::test {
namespace {

// Drives the print frame over the fixture's known rows, so row numbers, texts and totals can be
// written out as constants. A form is built either by showing it and waiting for its delayed
// build, or at once through buildNow when the delay does not matter. Printing goes through a
// replaceable dialog function, which the tests set to accept, cancel or count calls, while a
// recorder collects the messages. The dialog function and the language flag are global, so they
// are put back after each test.
class PrintFrameTest : public BillsTest {
protected:
    void SetUp() override
    {
        BillsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The transfer bill test expects this name as the first text on the printed page.
        ASSERT_TRUE(db().exec("UPDATE tStatus SET fStatusChsName = ? WHERE fStatusType = ?", {"测试单位", "公司名称"}));
    }
    // GoogleTest also calls this after a failed assertion, so a test that stops halfway does not
    // pass its dialog or its language on to the next one.
    void TearDown() override
    {
        SetPrinterDialog({});
        IsEnglish = false;
        BillsTest::TearDown();
    }
    // The language goes into the file name because one test runs the same form in both languages,
    // and the second picture would overwrite the first.
    void snapshot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + "/" + name + (IsEnglish ? "_en" : "_zh") + ".png");
    }
};

TEST_P(PrintFrameTest, TransferBillPrintsWholeOncePerCopy)
{
    const QString pdf = home() + "/bill.pdf";
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The copy count is set the way an operator would set it, in the dialog. The form has to
        // read it back from the printer afterwards.
        printer.setCopyCount(2);
        return true;
    });
    frm_Prt_PrintMoveBill form;
    form.inPPRptTitle = "资产转移单";
    form.inBillId = "MB1";
    MessageRecorder boxes;
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.built(); }, 3000));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(form.toolbarAction("print")->isEnabled());
    EXPECT_GE(form.fspview1->pageCount(), 1);
    snapshot(form, "frm_Prt_PrintMoveBill");

    // Both copies are pages of one job: the one file holds the sheet twice.
    QList<int> copies;
    // Connected before the trigger, because the signal is raised while the print action is still
    // running.
    QObject::connect(&form, &PrintFormFrame::copyPrinted, [&](int copy) { copies << copy; });
    form.toolbarAction("print")->trigger();
    EXPECT_EQ(copies, (QList<int>{1, 2}));
    EXPECT_EQ(form.printer().copyCount(), 2);
    // One message for the whole job, not one for each copy.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains(pdf));

    QString error;
    const QStringList pages = PdfPageTexts(pdf, &error);
    ASSERT_EQ(error, "");
    // With a preview of one page the file must have two: half is then 1, and the first page is
    // compared with the second.
    ASSERT_EQ(pages.size(), 2 * form.fspview1->pageCount());
    const qsizetype half = pages.size() / 2;
    const QStringList texts{pages.mid(0, half).join('\f'), pages.mid(half).join('\f')};
    EXPECT_EQ(texts[0], texts[1]);
    // MB1 moves A1 and A3 to department D2, hence B001 and B003 but no B002. The store named is
    // S2, where A1 goes.
    const QStringList inOrder{"测试单位", "资产转移单", "转入部门：财务部", "转入存放地：二号库", "日期：2026-03-04",
                              "B001", "B003", "合计", "转出部门：", "资产管理部门："};
    qsizetype at = 0;
    for (QString word : inOrder) {
        word.replace(QStringLiteral("："), QStringLiteral(":")); // the PDF font maps the wide colon to ":"
        const qsizetype found = texts[0].indexOf(word, at);
        EXPECT_GE(found, 0) << word.toStdString() << "\n" << texts[0].toStdString();
        // The next search starts behind this match, which is what enforces the order. After a miss
        // the position stays put, so the remaining words are still checked.
        if (found >= 0)
            at = found + word.size();
    }
}

TEST_P(PrintFrameTest, CancelledDialogIsReportedAndNothingPrinted)
{
    for (bool english : {false, true}) {
        IsEnglish = english;
        SetPrinterDialog([](QPrinter&, QWidget*) { return false; });
        frm_Prt_PrintQuitBill form;
        form.inPPRptTitle = "资产报废单";
        form.inBillId = "QB1";
        form.buildNow();
        int printed = 0;
        QObject::connect(&form, &PrintFormFrame::copyPrinted, [&](int) { ++printed; });
        // Created after the build, so that the count below covers only what the print command
        // reports.
        MessageRecorder boxes;
        // The key is given in capitals here and in small letters in the failed build test; the
        // handler has to answer to both.
        form.Toolbar1_ButtonClick("PRINT");
        EXPECT_EQ(printed, 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.texts()[0].endsWith("[Toolbar1]")) << boxes.texts()[0].toStdString();
        // The printout itself stays Chinese in both languages; the window's title
        // is the run's.
        EXPECT_EQ(form.windowTitle(), english ? "Print Preview" : "打印预览");
        EXPECT_EQ(form.toolbarAction("printsetup")->text(), "打印设置");
        EXPECT_EQ(form.fpSpread1->getText(2, 1), "条码");
        form.show();
        snapshot(form, "frm_Prt_PrintQuitBill");
    }
}

TEST_P(PrintFrameTest, ExitBeforeTheTickBuildsNothing)
{
    MessageRecorder boxes;
    frm_Prt_PrintLendBill form;
    form.inBillId = "L1";
    form.show();
    form.toolbarAction("exit")->trigger();
    // Gives a build that was still pending time to run. Checking at once would pass even if exit
    // had not stopped it.
    QTest::qWait(350);
    EXPECT_FALSE(form.built());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PrintFrameTest, FailedBuildShowsWhatWasLaidOutAndKeepsPrintOff)
{
    // The lending bill needs this view, so its build fails part of the way through, after the
    // caption row has been laid out.
    ASSERT_TRUE(db().execRaw("DROP VIEW v_lendlist"));
    int dialogs = 0;
    SetPrinterDialog([&](QPrinter&, QWidget*) { ++dialogs;
        return false;
    });
    frm_Prt_PrintLendBill form;
    form.inPPRptTitle = "资产借用单";
    form.inBillId = "L1";
    MessageRecorder boxes;
    form.buildNow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("资产借用单")) << boxes.texts()[0].toStdString();
    EXPECT_FALSE(form.toolbarAction("print")->isEnabled());
    // Calls the handler directly, because triggering a disabled action does nothing. The handler
    // itself must refuse, so the dialog counter stays at 0.
    form.Toolbar1_ButtonClick("print");
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(form.fpSpread1->getText(1, 1), "序号");
    EXPECT_GE(form.fspview1->pageCount(), 1);
}

TEST_P(PrintFrameTest, EmptyValuesAreCountedAsZeroAndNamedInOneMessage)
{
    frm_Prt_PrintQuitBill form;
    form.inPPRptTitle = "资产报废单";
    // Both rows of QB3 lack a value: the first names asset AX, which is not in stock, and the
    // second has a NULL cost. They still share one message.
    form.inBillId = "QB3";
    MessageRecorder boxes;
    form.buildNow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("第1行、第2行")) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(form.toolbarAction("print")->isEnabled());
    // Row 1 holds the captions and rows 2 and 3 the two records, so the total stands in row 4.
    EXPECT_EQ(form.fpSpread1->getText(1, 4), "合计");
}

TEST_P(PrintFrameTest, ReprintCopiesTheCardsGridWithoutTheClipboard)
{
    SpreadGrid card;
    card.setMaxCols(13);
    card.setMaxRows(2);
    const char* captions[] = {"资产编号", "变动日期", "转出部门", "转入部门", "保管员", "原保管员", "使用人",
                              "原使用人", "现存放地点", "原存放地点", "录入人", "录入人姓名", "审核人"};
    for (int c = 1; c <= 13; ++c) {
        card.setHeaderText(c, QString::fromUtf8(captions[c - 1]));
        // Each cell names its own row and column, so a shifted copy shows up at once.
        card.setText(c, 1, QStringLiteral("r1c%1").arg(c));
        card.setText(c, 2, QStringLiteral("r2c%1").arg(c));
    }
    // A marker: if the copy went through the clipboard, this text would be gone at the end.
    QGuiApplication::clipboard()->setText("keep me");

    auto form = std::make_unique<frm_Prt_PrintMove>();
    form->setProperty("inPPRptTitle", QStringLiteral("资产领用及变动情况"));
    // The form gets a pointer to the grid, so the grid is declared first and outlives it.
    form->setProperty("inPPSpreadGrid", QVariant::fromValue<QObject*>(&card));
    MessageRecorder boxes;
    form->buildNow();
    EXPECT_EQ(boxes.count(), 0);
    const SpreadModel& sheet = form->fpSpread1->sheet();
    QStringList shown;
    for (int c = 1; c <= sheet.maxCols(); ++c)
        if (!sheet.colHidden(c))
            shown << sheet.headerText(c);
    EXPECT_EQ(shown, (QStringList{"变动日期", "转出部门", "转入部门", "使用人", "审核人"}));
    // Hidden columns keep their place: column 13 is still 13, although only five columns are
    // visible.
    EXPECT_EQ(sheet.text(13, 2), "r2c13");
    EXPECT_TRUE(sheet.colHeadersVisible());
    EXPECT_EQ(sheet.printSetup().header, "/n/n/c/fu0/fn\"楷体_GB2312\"/fz\"18\"资产领用及变动情况/n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep me");
    EXPECT_EQ(card.getText(2, 1), "r1c2");

    // Without a grid the title prints over nothing, and the operator is told.
    frm_Prt_PrintMove none;
    // The recorder is the one used above, where the count was still 0, so the single message comes
    // from this form.
    none.buildNow();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(none.toolbarAction("print")->isEnabled());
}

TEST_P(PrintFrameTest, FormsOpenByNameWithTheEditorsProperties)
{
    RegisterBills();
    struct Opening {
        const char* form;
        const char* title;
        const char* billId;
        // Four rows are not records. Two ticked assets on QB1 give 6 rows, and so do the two on
        // MB1 and on L1; the three on R1 give 7.
        int rows;
    } openings[] = {{"frm_Prt_PrintQuitBill", "资产报废单", "QB1", 6},   {"frm_Prt_PrintMoveBill", "资产转移单", "MB1", 6},
                    {"frm_Prt_PrintLendBill", "资产借用单", "L1", 6},    {"frm_Prt_PrintReturnBill", "资产归还单", "R1", 7}};
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.form);
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(o.form));
        auto* form = qobject_cast<BillPrintForm*>(w.get());
        ASSERT_NE(form, nullptr);
        w->setProperty("inPPRptTitle", QString::fromUtf8(o.title));
        w->setProperty("inBillId", QString::fromUtf8(o.billId));
        form->buildNow();
        EXPECT_EQ(form->fpSpread1->maxRows(), o.rows);
        EXPECT_TRUE(form->fpSpread1->printSetup().header.contains(QString::fromUtf8(o.title)));
    }
    // Opened apart from the loop because it takes a statement with its values instead of a bill
    // id.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create("frm_Prt_PrintRepairBill"));
    ASSERT_NE(w, nullptr);
    w->setProperty("inPPRptTitle", QStringLiteral("资产维修单"));
    const BoundStatement records = RepairBillRecords(BoundStatement("r.fShop = ?", {"修理厂"}));
    w->setProperty("inSql", records.text);
    w->setProperty("inSqlValues", records.values);
    auto* repair = static_cast<frm_Prt_PrintRepairBill*>(w.get());
    repair->buildNow();
    EXPECT_EQ(repair->layout().records, 2);
    // 200 + 80.5 from the two repairs, in the total row below the captions and two records.
    EXPECT_EQ(repair->fpSpread1->getText(8, 4), "280.5");
    EXPECT_TRUE(FormRegistry::instance().contains("frm_Prt_PrintMove"));
    repair->show();
    snapshot(*repair, "frm_Prt_PrintRepairBill");
}

// GoogleTest runs a TEST_P body only for the parameters given by an instantiation, so a new
// fixture needs its own line like this.
TEMVORA_INSTANTIATE_DB_TEST(PrintFrameTest);

} // namespace
} // namespace temvora::test
