// The warranty reminder list, the confirmed list and the printout, on both
// engines: which assets are listed around the range limits, confirming and taking
// back (stored for the next login, all rows or none), and the printed page.
#include "assets/frm_Bus_Warranty.h"
#include "assets/frm_Prt_PrintWarrantyReminder.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"
#include "security/Rights.h"
#include "security/WarrantySql.h"

#include "../grid/OutsideReaders.h"
#include "ButtonLook.h"
#include "MessageRecorder.h"
#include "PictureLook.h"
#include "TestDb.h"

#include <QAction>
#include <QDir>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// The fixture empties the asset table and refills it with seven assets whose warranties end on and
// around the edges of a 30-day range, then builds the reminder query as a login would. The tests
// drive the real forms through their grids and toolbar actions, and read the stored flags back
// over a second connection. Settings, restrictions and the query are globals: they have to be set
// before login(), and TearDown clears them. After a save the tests call login() again before they
// count or list anew. Two further tests need no database and check the form registration and the
// printout's command buttons.
class WarrantyRemindersTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it is asked
        // for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The day comes from the database server, and all fixture dates count from it, so a
        // workstation clock that differs cannot move an asset across a range limit.
        const std::optional<QDateTime> now = GetServerNow();
        ASSERT_TRUE(now.has_value());
        today_ = now->date();
        // The tests compare whole sets and exact counts, which hold only if no other asset is in
        // the table.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        // The warranty ends on the order date plus the service days.
        addAsset("W-before", today_.addDays(-1));
        addAsset("W-today", today_);
        addAsset("W-last", today_.addDays(30));
        addAsset("W-after", today_.addDays(31));
        addAsset("W-scrapped", today_.addDays(3), "3");
        // An invalid QVariant is stored as Null, the case of an asset whose flag was never
        // written.
        addAsset("W-nullflag", today_.addDays(5), "1", QVariant());
        // It lies inside the range and is unconfirmed, so only the department restriction below
        // can keep it off the list.
        addAsset("W-other-dept", today_.addDays(6), "1", 0, "D2");
        SystemSettings = SystemSettingsRecord{};
        // With 30 days W-last, ending on day 30, is the last asset inside, and W-after, ending on
        // day 31, the first outside.
        SystemSettings.WarrantyReminderMode = 1;
        SystemSettings.WarrantyReminderDay = 30;
        // This is a bare SQL condition that goes into the reminder query, so it has to be in place
        // before login() builds that query.
        DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
        StyleRestrictSql.clear();
        login();
    }
    // These globals outlive the fixture object; left set, they would carry this test's dialog,
    // range and restriction into the next test.
    void TearDown() override
    {
        SetPrinterDialog({});
        SystemSettings = SystemSettingsRecord{};
        DepartRestrictSql.clear();
        WarrantyReminderSql.clear();
        test::DbTest::TearDown();
    }
    // What a new login does: the reminder query of that moment.
    void login() { ASSERT_TRUE(BuildWarrantyReminderSql()); }

    // Barcode and asset id are the same text, and the defaults describe an asset in use,
    // unconfirmed and in the permitted department, so each call in SetUp names only what makes its
    // asset different.
    void addAsset(const char* barcode, const QDate& warrantyEnd, const char* useStatus = "1",
                  const QVariant& flag = 0, const char* depart = "D1")
    {
        // The end date is not stored but derived, so the service days are worked out backwards
        // from an order date 400 days ago: W-last gets 430 days, W-before 399.
        const QDate ordered = today_.addDays(-400);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fOrderDate, fService, "
                                             "fUseStatus, fWarrantyReminderFlag, fDepartId) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              {QLatin1String(barcode), QLatin1String(barcode), QStringLiteral("名称") + QLatin1String(barcode),
                               db().dialect().dateParam(ordered), int(ordered.daysTo(warrantyEnd)), QLatin1String(useStatus),
                               flag, QLatin1String(depart)}))
            << db().lastError().toStdString();
    }
    // Collects the barcodes in column 2. A set leaves out the row order, which the tests do not
    // fix, and would also hide an asset listed twice.
    static QSet<QString> listed(const WarrantyListForm& form)
    {
        QSet<QString> out;
        for (int row = 1; row <= form.fpSpread1->maxRows(); ++row)
            out.insert(form.fpSpread1->getText(2, row));
        return out;
    }
    // Rows count from 1, so 0 can stand for a barcode that is not listed.
    static int rowOf(const WarrantyListForm& form, const QString& barcode)
    {
        for (int row = 1; row <= form.fpSpread1->maxRows(); ++row)
            if (form.fpSpread1->getText(2, row) == barcode)
                return row;
        return 0;
    }
    // The flags as another workstation reads them after a restart.
    QString flagOf(const char* barcode)
    {
        // A second connection sees only what was committed, so a flag still pending in an open
        // transaction does not pass for a stored one.
        ConnectionPtr other = openAnother();
        Recordset rs = other->query(QStringLiteral("SELECT fWarrantyReminderFlag FROM tAssetsStock WHERE fBarCode = ?"),
                                    {QLatin1String(barcode)});
        // The marker keeps a failed query or a missing asset apart from an empty flag, which would
        // read as an empty text.
        return rs.isOpen() && !rs.eof() ? rs.text(0) : QStringLiteral("<none>");
    }

    QDate today_;
};

// Follows one asset through the full circle: W-today is ticked and saved, leaves the reminder
// list, appears in the confirmed list, is taken back there and counts again.
TEST_P(WarrantyRemindersTest, ConfirmDropsTheAssetUntilTheConfirmationIsTakenBack)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // The form fills its grid while it is constructed, so the amount has to be stored before that.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = 606.9 WHERE fBarCode = 'W-last'")));
    {
        frm_Bus_WarrantyReminder list;
        // Money shows two decimals, as in every other list.
        EXPECT_EQ(list.fpSpread1->displayText(5, rowOf(list, "W-last")), QStringLiteral("606.90"));
        // Today and the last day inside are listed, the days outside are not, nor
        // the scrapped asset or another department's; a Null flag is not confirmed.
        EXPECT_EQ(listed(list), (QSet<QString>{"W-today", "W-last", "W-nullflag"}));
        EXPECT_EQ(list.txtWarrantyReminderDay->text(), "30");
        EXPECT_EQ(list.fpSpread1->headerText(1), "确认选择");
        const int row = rowOf(list, "W-last");
        ASSERT_GT(row, 0);
        // Column 8 shows the derived end of the warranty, not the order date.
        EXPECT_EQ(list.fpSpread1->getText(8, row), today_.addDays(30).toString("yyyy-MM-dd"));
        // Ticking column 1 changes the grid only; the flag is written when the save action runs.
        list.fpSpread1->setText(1, rowOf(list, "W-today"), "1");
        list.toolbarAction("save")->trigger();
        EXPECT_TRUE(boxes.contains("确认已保存！"));
    }
    EXPECT_EQ(flagOf("W-today"), "1");
    EXPECT_EQ(flagOf("W-last"), "0");

    // The next login counts and lists only the unconfirmed assets.
    login();
    // A failed count turns into -1, which can never equal an expected number. Of the three listed
    // at first, W-today is confirmed, which leaves W-last and W-nullflag.
    EXPECT_EQ(CountWarrantyReminders().value_or(-1), 2);
    {
        frm_Bus_WarrantyReminder list;
        EXPECT_EQ(listed(list), (QSet<QString>{"W-last", "W-nullflag"}));
    }

    // Without this a message left from the first save could satisfy the check on the second.
    boxes.clear();
    {
        frm_Bus_WarrantyCheck confirmed;
        EXPECT_EQ(confirmed.fpSpread1->headerText(1), "选择");
        EXPECT_EQ(listed(confirmed), QSet<QString>{"W-today"});
        // A click, unlike setting the state from code, also sends the signal that the form answers
        // by ticking its rows.
        confirmed.chkSelectAll->click();
        confirmed.toolbarAction("save")->trigger();
        EXPECT_TRUE(boxes.contains("已取消所选择的资产的确认状态！"));
    }
    EXPECT_EQ(flagOf("W-today"), "0");
    login();
    EXPECT_EQ(CountWarrantyReminders().value_or(-1), 3);
}

// Covers the two edges of a save: with no row ticked it still reports success and leaves the count
// at 3, and with one row refused by the database it takes back the rows already written.
TEST_P(WarrantyRemindersTest, ConfirmingNothingChangesNothingAndAFailureChangesNoRow)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    {
        frm_Bus_WarrantyReminder list;
        list.toolbarAction("save")->trigger();
        EXPECT_TRUE(boxes.contains("确认已保存！"));
    }
    EXPECT_EQ(CountWarrantyReminders().value_or(-1), 3);

    // The second statement of the batch is refused: the first is rolled back too,
    // the operator sees the error and the form stays open.
    if (isSqlite()) {
        // The trigger refuses W-last alone, so the update of W-today succeeds first and there is
        // something to roll back.
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER t_refuse BEFORE UPDATE ON tAssetsStock "
                                                "WHEN NEW.fBarCode = 'W-last' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    } else {
        // PostgreSQL cannot hold the condition and the error in the trigger itself, so a function
        // carries them; it returns NEW to let the other rows through.
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN "
                                                "IF NEW.fBarCode = 'W-last' THEN RAISE EXCEPTION 'refused'; END IF; "
                                                "RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER t_refuse BEFORE UPDATE ON tAssetsStock "
                                                "FOR EACH ROW EXECUTE FUNCTION f_refuse()")));
    }
    boxes.clear();
    frm_Bus_WarrantyReminder list;
    // The form has to be shown first, or the visibility check after the failed save would say
    // nothing about whether it closed.
    list.show();
    list.fpSpread1->setText(1, rowOf(list, "W-today"), "1");
    list.fpSpread1->setText(1, rowOf(list, "W-last"), "1");
    list.toolbarAction("save")->trigger();
    // Exactly one box: the error, without a success message beside it.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains("refused")) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(list.toolbarAction("save")->isEnabled());
    // W-today was accepted by the trigger, so a flag of 0 read over another connection shows that
    // its update was undone.
    EXPECT_EQ(flagOf("W-today"), "0");
}

// Every value of the list shows whole in its column: long barcodes, serial
// numbers and amounts widen theirs.
TEST_P(WarrantyRemindersTest, EveryValueShowsWholeInItsColumn)
{
    if (IsSkipped())
        return;
    // The wide serial number and amount are stored before the form is built, since that is when
    // the columns take their widths.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fSerial = ?, fMoney = ? WHERE fBarCode = 'W-today'"),
                          {QStringLiteral("SNW3ZP9R79QK2T"), 23500000}));
    test::MessageRecorder boxes;
    frm_Bus_WarrantyReminder list;
    list.show();
    ASSERT_GT(list.fpSpread1->maxRows(), 0);
    const SpreadGrid& grid = *list.fpSpread1;
    // Column 1 is left out because it holds the tick boxes and not a value.
    for (int c = 2; c <= grid.maxCols(); ++c)
        for (int r = 1; r <= grid.maxRows(); ++r) {
            const QString shown = grid.displayText(c, r);
            // The width is measured on the text as displayed and in the cell's own font. It has to
            // stay 4 below the column width, so a text that just fills its column fails.
            EXPECT_LE(QFontMetricsF(grid.sheet().cellFont(c, r)).horizontalAdvance(shown), grid.columnWidth(c) - 4)
                << grid.headerText(c).toStdString() << " row " << r << ": " << shown.toStdString();
        }
}

TEST_P(WarrantyRemindersTest, FlagsAreNotWrittenWhenTheirTransactionCannotBegin)
{
    if (IsSkipped())
        return;
    // Only SQLite refuses a BEGIN inside an open transaction; PostgreSQL warns and
    // goes on, so the refusal cannot be provoked there this way.
    if (!isSqlite())
        GTEST_SKIP() << "needs an engine that refuses a nested BEGIN";
    // This opens a transaction by hand on the connection the write will use, so the BEGIN of the
    // write itself is refused.
    ASSERT_TRUE(db().execRaw(QStringLiteral("BEGIN")));
    QString error;
    EXPECT_FALSE(WriteWarrantyReminderFlags({QStringLiteral("W-today")}, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    // The read goes over the same connection, inside the transaction still open, and would
    // therefore show even an uncommitted write.
    Recordset rs = db().query(QStringLiteral("SELECT fWarrantyReminderFlag FROM tAssetsStock WHERE fBarCode = ?"),
                              {QStringLiteral("W-today")});
    ASSERT_TRUE(rs.isOpen() && !rs.eof());
    EXPECT_EQ(rs.text(0), "0");
    // Ends the hand-opened transaction; it comes after the read, since a rollback before it would
    // wipe out the very write the test looks for.
    ASSERT_TRUE(db().execRaw(QStringLiteral("ROLLBACK")));
}

TEST_P(WarrantyRemindersTest, PrintoutCarriesTheOrganisationAndEveryAssetOfTheQuery)
{
    if (IsSkipped())
        return;
    // The organisation name is taken from this row for the page header, so it is stored before
    // BuildPage runs.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStatus SET fStatusChsName = ? WHERE fStatusType = ?"),
                          {QStringLiteral("测试单位"), QStringLiteral("公司名称")}));
    const QString pdf = home() + "/warranty.pdf";
    int copies = 3;
    // Replaces the printer dialog, which would wait for a person. Returning true counts as
    // accepted, and the output goes to a PDF file with three copies asked for.
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(copies);
        return true;
    });
    frm_Prt_PrintWarrantyReminder page;
    page.inPPRptTitle = "即将过保资产报表";
    page.BuildPage(WarrantyReminderSql);
    SpreadGrid& grid = *page.fpSpread1;
    ASSERT_EQ(grid.maxRows(), 4); // the header row and three assets
    EXPECT_EQ(grid.getText(1, 1), "序号");
    // Column 1 numbers the assets and not the rows: row 4 is the third asset because row 1 holds
    // the headings.
    EXPECT_EQ(grid.getText(1, 4), "3");
    EXPECT_TRUE(grid.printSetup().header.contains("测试单位即将过保资产报表"));
    EXPECT_GE(page.fspview1->pageCount(), 1);

    int printed = 0;
    // The signal comes once for each copy, so the counter shows that all three were sent.
    QObject::connect(&page, &frm_Prt_PrintWarrantyReminder::copyPrinted, [&](int) { ++printed; });
    test::MessageRecorder boxes;
    page.toolbarAction("print")->trigger();
    EXPECT_EQ(printed, 3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("已写入文件 %1！").arg(pdf)));
    EXPECT_EQ(page.printer().copyCount(), 3);

    QProcess text;
    // The final dash sends the text to standard output, where it can be read without another file.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the pieces are the pages: a preview of one
    // page gives three.
    EXPECT_EQ(out.split('\f', Qt::SkipEmptyParts).size(), 3 * page.fspview1->pageCount())
        << "the three copies, one job, one file";
    EXPECT_TRUE(out.contains("测试单位即将过保资产报表")) << out.toStdString();
    for (const char* barcode : {"W-today", "W-last", "W-nullflag"})
        EXPECT_TRUE(out.contains(QLatin1String(barcode))) << barcode;
    // W-after ends a day outside the range and must not reach the paper either.
    EXPECT_FALSE(out.contains("W-after"));

    // Without the organisation row the title stands alone; no rows leave the header row.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tStatus WHERE fStatusType = ?"), {QStringLiteral("公司名称")}));
    frm_Prt_PrintWarrantyReminder empty;
    empty.inPPRptTitle = "即将过保资产报表";
    // The condition is never true, so the query is valid and has the printout's columns but
    // returns no row.
    empty.BuildPage(QStringLiteral("Select fbarcode,fmodspec,fspecmod,forderdate,fservice,fwarrantydate,fdepartname "
                                   "From v_AssetsStock Where 1=2"));
    EXPECT_EQ(empty.fpSpread1->maxRows(), 1);
    // The match takes in what stands just before the title, so it fails if anything were still put
    // between the two in place of the organisation.
    EXPECT_TRUE(empty.fpSpread1->printSetup().header.contains("\"16\"即将过保资产报表"));
}

// Every cell of the printed page, headings and dates included, shows whole: its
// word in the PDF file lies inside its column, within the blank the cell keeps
// either side, in both languages.
TEST_P(WarrantyRemindersTest, PrintoutShowsEveryCellWholeInsideItsColumn)
{
    if (IsSkipped())
        return;
    const bool wasEnglish = IsEnglish;
    for (const bool english : {false, true}) {
        IsEnglish = english;
        // The language is switched before the page is constructed, because the window title is
        // already chosen when the constructor returns.
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        frm_Prt_PrintWarrantyReminder page;
        EXPECT_EQ(page.windowTitle(), english ? "Print Preview" : "打印预览");
        page.inPPRptTitle = "即将过保资产报表";
        page.BuildPage(WarrantyReminderSql);
        const SpreadModel& sheet = page.fpSpread1->sheet();
        ASSERT_EQ(sheet.maxRows(), 4);
        const QString pdf = home() + (english ? "/cells-en.pdf" : "/cells-zh.pdf");
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        // Gives the words of page 1 with their positions, in points like the column edges worked
        // out below.
        const std::vector<test::PdfWord> words = test::PdfWords(pdf, 1, &error);
        ASSERT_FALSE(words.empty()) << error.toStdString();

        // The blank the renderer keeps is read from the renderer itself, so the expected edges
        // follow if it changes.
        const double pad = SpreadPageRenderer::CellPadding.points();
        double left = sheet.printSetup().marginLeft.points();
        for (int col = 1; col <= sheet.maxCols(); ++col) {
            // Column widths are kept in character units and are converted to points by way of
            // twips. The right edge of one column is the left edge of the next, beginning at the
            // page margin.
            const double right = left + Twips::fromCharUnits(sheet.colWidth(col)).points();
            for (int row = 1; row <= sheet.maxRows(); ++row) {
                // A cell is compared with single words of the file, so its text must come out as
                // one word; one broken in two is not found and fails as well.
                const QString text = sheet.text(col, row);
                if (text.isEmpty())
                    continue;
                QStringList seen;
                bool whole = false;
                for (const test::PdfWord& w : words) {
                    if (w.text != text)
                        continue;
                    seen << QStringLiteral("%1..%2").arg(w.xMin).arg(w.xMax);
                    // The same text may stand in several places, so one occurrence inside this
                    // column is enough. The 0.05 point allows for rounding in the positions, and
                    // the others are kept in seen for the failure message.
                    whole = whole || (w.xMin >= left + pad - 0.05 && w.xMax <= right - pad + 0.05);
                }
                EXPECT_TRUE(whole) << (english ? "en" : "zh") << " column " << col << " row " << row << " \""
                                   << text.toStdString() << "\" in " << left + pad << ".." << right - pad
                                   << ", printed at " << seen.join(u' ').toStdString();
            }
            left = right;
        }
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

// The lists and the printout in both languages into TEMVORA_RENDER_DIR, for a person
// to look at; without that variable there is nothing to do.
TEST_P(WarrantyRemindersTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // One engine is enough, since both would write to the same file names.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    const bool wasEnglish = IsEnglish;
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Bus_WarrantyReminder list;
        list.resize(1000, 600);
        list.show();
        EXPECT_TRUE(list.grab().save(QDir(dir).filePath(QStringLiteral("warranty-%1.png").arg(lang))));
        frm_Bus_WarrantyCheck confirmed;
        confirmed.resize(1000, 600);
        confirmed.show();
        EXPECT_TRUE(confirmed.grab().save(QDir(dir).filePath(QStringLiteral("warranty-check-%1.png").arg(lang))));
        frm_Prt_PrintWarrantyReminder page;
        page.inPPRptTitle = "即将过保资产报表";
        // The title is set before this call because it goes into the header that BuildPage puts
        // together.
        page.BuildPage(WarrantyReminderSql);
        page.show();
        EXPECT_TRUE(page.grab().save(QDir(dir).filePath(QStringLiteral("warranty-print-%1.png").arg(lang))));
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(page.fpSpread1->sheet(),
                                                   QDir(dir).filePath(QStringLiteral("warranty-print-%1.pdf").arg(lang))));
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(WarrantyRemindersTest);

// The forms are looked up by their names as text, so a name that is misspelt or not registered
// shows only at run time; this test finds it earlier.
TEST(WarrantyFormsRegistration, TheMenuAndTheStartUpPromptFindTheForms)
{
    RegisterWarrantyForms();
    for (const char* name : {"frm_Bus_WarrantyReminder", "frm_Bus_WarrantyCheck", "frm_Prt_PrintWarrantyReminder"})
        EXPECT_TRUE(FormRegistry::instance().contains(QLatin1String(name))) << name;
}

} // namespace

// The printout's preview carries its commands as the other printouts do: command
// buttons with a picture beside each caption, not bare text.
TEST(WarrantyPrintout, TheCommandsCarryPicturesBesideTheirCaptions)
{
    frm_Prt_PrintWarrantyReminder page;
    page.show();
    EXPECT_EQ(page.Toolbar1->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (const char* key : {"print", "printsetup", "exit"}) {
        QAction* command = page.toolbarAction(QLatin1String(key));
        // A missing command stops the test here, before its icon is read through a null pointer.
        ASSERT_NE(command, nullptr) << key;
        EXPECT_GT(test::DarkShare(command->icon()), 0.2) << key;
    }
    test::ExpectCommandButtons(page.Toolbar1, "warranty printout");
}
