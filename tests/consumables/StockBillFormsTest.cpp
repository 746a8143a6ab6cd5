// The stock bill windows through their real widgets, on both engines: a goods-in
// bill added, picked, typed, saved and posted; a failed save that keeps the
// screen; a clicked bill another workstation deleted; the count line entry; Esc,
// the buttons admin sees, print and export; and renders of the four windows in
// both languages for a person to look at.
#include "ConsumablesFixture.h"
#include "../grid/OutsideReaders.h"
#include "WhenShown.h"
#include "consumables/StockBillForm.h"
#include "consumables/StockBillsRegistration.h"
#include "controls/ComboPicker.h"
#include "controls/TAVIXuclDataSelect.h"
#include "formkit/EditorForm.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

void press(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    // The button must be usable in the window's present mode, so a wrong mode fails here and not
    // later. The visible flag belongs to the action itself, so this also works on a form that was
    // never shown.
    ASSERT_TRUE(button->isEnabled() && button->isVisible()) << key;
    button->trigger();
}

QStringList column(const SpreadGrid* grid, const QString& id)
{
    QStringList out;
    // An unknown id does not fail here. It gives one empty string per row, so a wrong column name
    // shows up as a list of blanks in the comparison.
    const int col = grid->findColById(id);
    for (int row = 1; row <= grid->maxRows(); ++row)
        out << (col > 0 ? grid->getText(col, row) : QString());
    return out;
}

class StockBillFormsTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        if (IsSkipped())
            return;
        // The bill windows fill in this name as the person who made the bill, which the goods-in
        // test reads back.
        CurrentUserName = QStringLiteral("管理员");
        addStyle("S1", "01", "文具");
        // E1 starts with 10 pieces at 2.00 and E2 with 3 at 1.50. The stock, price and money
        // figures in the tests below are worked out from these.
        addItem(StockModel::General, "I1", "E1", "S1", "10", "2.00");
        addItem(StockModel::General, "I2", "E2", "S1", "3", "1.50");
    }
    // Chooses a line of the grid as a click does.
    void chooseLine(StockBillForm& form, int row)
    {
        // The column is looked up by id, so the helper does not depend on its place, which may
        // differ between the four windows. The handler reads the active cell, so that is set
        // first.
        form.fpSpread2->setActiveCell(form.fpSpread2->findColById("dfENo"), row);
        form.fpSpread2_Click();
    }
    void chooseBill(StockBillForm& form, int row)
    {
        // Rows count from 1. The handler is called directly, as in chooseLine.
        form.fpSpread1->setActiveCell(2, row);
        form.fpSpread1_Click();
    }
    // A new window of each of the four bills.
    static std::vector<std::unique_ptr<StockBillForm>> fourBills()
    {
        // Each call builds new windows that the caller owns, so captions follow the language in
        // force at the time of the call.
        std::vector<std::unique_ptr<StockBillForm>> forms;
        forms.push_back(std::make_unique<frm_Exp_ExpendableRuku>());
        forms.push_back(std::make_unique<frm_Exp_ExpendableChuku>());
        forms.push_back(std::make_unique<frm_Exp_ExpendableBaofei>());
        forms.push_back(std::make_unique<frm_Exp_ExpendablePanDian>());
        return forms;
    }
    QString stock(const QString& no)
    {
        return db().scalar("SELECT fEQty FROM tExpendable WHERE fENo = ?", {no}).toString();
    }
};

// A goods-in window that counts the reads of picked items.
class CountingGoodsIn : public frm_Exp_ExpendableRuku {
public:
    // One entry per read, in the order of the reads, holding the number of ids asked for.
    QList<int> groups;

protected:
    BoundStatement pickedRows(const QStringList& ids) override
    {
        // The size is noted and the call passed on to the real method, so the lines are still
        // filled from the database.
        groups << int(ids.size());
        return frm_Exp_ExpendableRuku::pickedRows(ids);
    }
};

} // namespace

TEST_P(StockBillFormsTest, PickedItemsAreReadInGroupsOfFifty)
{
    // I1 and I2 come from SetUp and the loop adds I3 to I120, which makes 120 items.
    QStringList ids{"I1", "I2"};
    for (int i = 3; i <= 120; ++i) {
        addItem(StockModel::General, QString("I%1").arg(i), QString("N%1").arg(i, 3, 10, QChar('0')), "S1");
        ids << QString("I%1").arg(i);
    }
    CountingGoodsIn form;
    press(form.Toolbar1, "add");
    form.addPickedLines(ids);
    // 120 ids split into 50, 50 and a rest of 20. The line count after it shows that no item is
    // lost or doubled where two groups meet.
    EXPECT_EQ(form.groups, (QList<int>{50, 50, 20}));
    EXPECT_EQ(form.fpSpread2->maxRows(), 120);
}

// A goods-in bill naming a firm the supplier list does not offer (a manufacturer)
// shows its name, and a change saved without touching it keeps it.
TEST_P(StockBillFormsTest, ASupplierTheListLeavesOutIsShownAndSavedBack)
{
    // M1 is of the type the supplier list leaves out and M2 of the type it offers.
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) VALUES "
                          "('M1', 'GYS001', '精工机床股份有限公司', '生产商'), ('M2', 'GYS002', '宏远贸易有限公司', '代理商')"));
    // The bill is written straight to the table, since the window's own list could not pick M1.
    // State 0 means not posted, so the bill may still be changed.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableRuku (fERukuID, fERukuDate, fSupplierId, fESummary, fEUserId, fState) "
                          "VALUES ('R1', ?, 'M1', '采购', 'admin', '0')",
                          {db().dialect().dateParam(QDate(2026, 12, 1))}));
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableRukuDet (fERukuDetID, fERukuID, fENo, fEPrice, fEQty) "
                          "VALUES ('D1', 'R1', 'E1', 2, 3)"));
    frm_Exp_ExpendableRuku form;
    form.show();
    // The bill was inserted behind the window's back, so the search is what brings it into the
    // list.
    form.imgSearch_Click();
    ASSERT_EQ(form.fpSpread1->maxRows(), 1);
    chooseBill(form, 1);
    // The supplier is the second entry of peoplePickers on the goods-in window.
    auto* supplier = qobject_cast<ComboPicker*>(form.peoplePickers.at(1));
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->TextID(), "M1");
    EXPECT_EQ(supplier->TextName(), "精工机床股份有限公司");
    press(form.Toolbar1, "update");
    // Nothing but the summary is changed. The save writes the supplier from the picker, so a
    // picker that had dropped M1 would lose the firm here.
    form.txtfESummary->setText("采购（改）");
    press(form.Toolbar1, "save");
    EXPECT_EQ(db().scalar("SELECT fSupplierId FROM tExpendableRuku WHERE fERukuID = 'R1'").toString(), "M1");
    EXPECT_EQ(db().scalar("SELECT fESummary FROM tExpendableRuku WHERE fERukuID = 'R1'").toString(), "采购（改）");
    // Once the bill is left, the list offers only its own firms again.
    EXPECT_EQ(supplier->count(), 2);
}

TEST_P(StockBillFormsTest, AGoodsInBillIsAddedPickedTypedSavedAndPosted)
{
    frm_Exp_ExpendableRuku form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "采购入库管理");
    press(form.Toolbar1, "add");
    ASSERT_EQ(form.mode(), ModeAdding);
    EXPECT_EQ(form.txtfEUserName->text(), "管理员");
    form.addPickedLines({"I1", "I2"});
    form.addPickedLines({"I1"}); // already on the bill: skipped
    ASSERT_EQ(column(form.fpSpread2, "dfENo"), (QStringList{"E1", "E2"}));
    // A picked line starts with quantity 1 at the item's own price, so the money is 2 and 1.5.
    EXPECT_EQ(column(form.fpSpread2, "dfEMoney"), (QStringList{"2", "1.5"}));
    chooseLine(form, 1);
    form.txtfEQty->setText("5");
    form.txtfEPrice->setText("3.5");
    // The money follows while typing: 5 x 3.5 = 17.5. The next check shows that the chosen line
    // took the quantity and the other kept its 1.
    EXPECT_EQ(form.txtfEMoney->text(), "17.5");
    EXPECT_EQ(column(form.fpSpread2, "dfEQty"), (QStringList{"5", "1"}));
    chooseLine(form, 2);
    // This removes the chosen line, the one of E2, which is why a single detail row is saved.
    form.imgReduceSub_Click();
    press(form.Toolbar1, "save");
    // On failure the collected message texts are printed, since a refused save gives its reason in
    // a message box.
    ASSERT_EQ(form.mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(count("tExpendableRukuDet"), 1);
    EXPECT_EQ(form.fpSpread1->maxRows(), 1);
    EXPECT_TRUE(form.txtBillNo->text().isEmpty()); // the save's search clears the bill

    chooseBill(form, 1);
    EXPECT_FALSE(form.txtBillNo->text().isEmpty());
    EXPECT_EQ(column(form.fpSpread2, "dfENo"), QStringList{"E1"});
    boxes->clear();
    press(form.Toolbar1, "checkin");
    EXPECT_EQ(boxes->texts(), QStringList{"登帐完毕！"});
    // The 10 pieces in stock plus the 5 bought.
    EXPECT_EQ(stock("E1").toDouble(), 15.0);
    // Posting averages the price over old and new stock: (10 x 2.00 + 5 x 3.50) / 15 = 37.5 / 15 =
    // 2.5.
    EXPECT_EQ(db().scalar("SELECT fEPrice FROM tExpendable WHERE fENo = 'E1'").toDouble(), 2.5);
    // The bill is chosen again so that the refusal below comes from its posted state and not from
    // an empty screen.
    chooseBill(form, 1);
    boxes->clear();
    press(form.Toolbar1, "update");
    EXPECT_EQ(boxes->texts(), QStringList{"已登帐，不可修改！"});
    EXPECT_FALSE(form.kit()->isEditing());
}

// The catalogue numbers items with twelve digits: a picked line shows its number
// in full on every bill.
TEST_P(StockBillFormsTest, APickedLineShowsItsWholeItemNumber)
{
    addItem(StockModel::General, "I3", "010101000003", "S1", "10", "2.25");
    for (const auto& form : fourBills()) {
        form->show();
        press(form->Toolbar1, "add");
        form->addPickedLines({"I3"});
        const SpreadGrid* lines = form->fpSpread2;
        const int no = lines->findColById("dfENo");
        ASSERT_EQ(lines->maxRows(), 1) << form->objectName().toStdString();
        // The text is measured in the cell's own font and must leave 4 pixels of the column free.
        EXPECT_LE(QFontMetricsF(lines->sheet().cellFont(no, 1)).horizontalAdvance(lines->displayText(no, 1)),
                  lines->columnWidth(no) - 4)
            << form->objectName().toStdString();
    }
}

// Every heading of the four bills' lists and lines shows whole, in both
// languages ("Counted Qty" and "Diff. Money" of the stock count among them).
TEST_P(StockBillFormsTest, EveryHeadingShowsWholeInBothLanguages)
{
    for (bool english : {false, true}) {
        // The language is switched before fourBills() builds the windows, so the headings are
        // created in it.
        IsEnglish = english;
        for (const auto& form : fourBills()) {
            form->show();
            press(form->Toolbar1, "add");
            form->addPickedLines({"I1"});
            // Pending layout events are handled first, so the section sizes read below are the
            // final ones.
            QApplication::processEvents();
            for (const SpreadGrid* grid : {form->fpSpread1, form->fpSpread2}) {
                // A grid without a header font of its own draws with the sheet's default font, so
                // the same fallback is used for measuring.
                const QFont font = grid->gridStyle().headerFont.family().isEmpty() ? grid->sheet().defaultFont()
                                                                                   : grid->gridStyle().headerFont;
                for (int col = 1; col <= grid->maxCols(); ++col) {
                    // Columns of width 0 are hidden and have no heading to read.
                    if (grid->colWidth(col) <= 0)
                        continue;
                    const QString heading = grid->headerText(col);
                    EXPECT_GE(grid->horizontalHeader()->sectionSize(col) - 6, QFontMetrics(font).horizontalAdvance(heading))
                        << form->objectName().toStdString() << (english ? " en: " : " zh: ") << heading.toStdString();
                }
            }
        }
    }
    // The flag is global, and other tests here compare Chinese messages and titles.
    IsEnglish = false;
}

TEST_P(StockBillFormsTest, AFailedSaveKeepsTheScreenAndWritesNothing)
{
    frm_Exp_ExpendableChuku form;
    press(form.Toolbar1, "add");
    form.addPickedLines({"I2"});
    EXPECT_EQ(column(form.fpSpread2, "dfEMoney"), QStringList{""}); // issue lines start without money
    chooseLine(form, 1);
    // Choosing the line fills in its money, 1 x 1.50.
    EXPECT_EQ(column(form.fpSpread2, "dfEMoney"), QStringList{"1.5"});
    // Three decimals, one more than a price may have.
    form.txtfEPrice->setText("1.005");
    form.txtfESummary->setText("领用");
    boxes->clear();
    press(form.Toolbar1, "save");
    EXPECT_EQ(boxes->texts(), QStringList{"物品“物品E2”的单价必须是不小于0的数字，最多两位小数！"});
    EXPECT_EQ(form.mode(), ModeAdding);
    EXPECT_EQ(form.txtfESummary->text(), "领用");
    // The refused price stays on the line as typed, so the user can correct it.
    EXPECT_EQ(column(form.fpSpread2, "dfEPrice"), QStringList{"1.005"});
    // Neither the bill nor its lines may be written, so both tables are counted.
    EXPECT_EQ(count("tExpendableChuku"), 0);
    EXPECT_EQ(count("tExpendableChukuDet"), 0);
    // No date: the issue window's own words; Esc does not cancel here.
    form.txtfEPrice->setText("1.5");
    form.dstBillDate->setText("");
    boxes->clear();
    press(form.Toolbar1, "save");
    EXPECT_EQ(boxes->texts(), QStringList{"请选择出库日期！"});
    // The key goes to the field a user would be typing in. The bill must stay in adding mode with
    // its entries.
    QTest::keyClick(form.txtfESummary, Qt::Key_Escape);
    EXPECT_EQ(form.mode(), ModeAdding);
}

TEST_P(StockBillFormsTest, AClickedBillThatIsGoneClearsTheScreen)
{
    frm_Exp_ExpendableBaofei form;
    press(form.Toolbar1, "add");
    form.addPickedLines({"I1"});
    form.txtfESummary->setText("报废一");
    press(form.Toolbar1, "save");
    ASSERT_EQ(form.fpSpread1->maxRows(), 1);
    // A bill deleted here goes with its lines and its list row.
    press(form.Toolbar1, "add");
    form.addPickedLines({"I2"});
    form.txtfESummary->setText("报废二");
    press(form.Toolbar1, "save");
    ASSERT_EQ(form.fpSpread1->maxRows(), 2);
    // The row is found by its summary, so the order of the list does not matter. indexOf counts
    // from 0 and grid rows from 1.
    chooseBill(form, column(form.fpSpread1, "dfESummary").indexOf("报废二") + 1);
    // The number is kept now, because the delete clears the screen and the check on the lines
    // still needs it.
    const QString second = form.txtBillNo->text();
    ASSERT_EQ(form.txtfESummary->text(), "报废二");
    // The delete asks for confirmation, and this answer is waiting for it.
    boxes->answers.push_back(MsgResult::Yes);
    press(form.Toolbar1, "delete");
    EXPECT_EQ(form.mode(), ModeDelete);
    EXPECT_EQ(form.fpSpread1->maxRows(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableBaofeiDet WHERE fEBaofeiID = ?", {second}).toInt(), 0);
    EXPECT_EQ(count("tExpendableBaofei"), 1);
    chooseBill(form, 1);
    ASSERT_EQ(form.txtfESummary->text(), "报废一");
    // A second connection plays the other workstation. It removes the bill row while this window
    // still shows the bill.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other->exec("DELETE FROM tExpendableBaofei"));
    boxes->clear();
    press(form.Toolbar1, "delete");
    // The missing bill is the one message, with no question before it, so the window looks for the
    // row before it asks for confirmation.
    EXPECT_EQ(boxes->texts(), QStringList{"找到不到要修改的这条记录！请查看该条记录是否被删除！"});
    EXPECT_TRUE(form.txtfESummary->text().isEmpty());
    EXPECT_EQ(form.fpSpread2->maxRows(), 0);
    boxes->clear();
    // The list still has the old row, and a click on it must report the missing bill again, not
    // show stale data.
    chooseBill(form, 1);
    EXPECT_EQ(boxes->texts(), QStringList{"找到不到要修改的这条记录！请查看该条记录是否被删除！"});
    boxes->clear();
    // No bill is on the screen now, so posting has nothing to work on and says so.
    press(form.Toolbar1, "checkin");
    EXPECT_EQ(boxes->texts(), QStringList{"无数据可供登帐！"});
    // Scrap bills were saved but never posted, so the stock is still the 10 from SetUp.
    EXPECT_EQ(stock("E1").toDouble(), 10.0);
}

TEST_P(StockBillFormsTest, ACountLineTakesTheCountedQuantityAndPrintsAndExports)
{
    frm_Exp_ExpendablePanDian form;
    form.show();
    // admin sees every button.
    EXPECT_TRUE(ToolbarButton(form.Toolbar1, "print")->isVisible());
    EXPECT_TRUE(ToolbarButton(form.Toolbar1, "excel")->isVisible());
    press(form.Toolbar1, "add");
    form.addPickedLines({"I1"});
    // The counted quantity starts at the stock on record, 10, so the difference starts at 0.
    EXPECT_EQ(column(form.fpSpread2, "dfENewQty"), QStringList{"10"});
    EXPECT_EQ(column(form.fpSpread2, "dfEDifQty"), QStringList{"0"});
    chooseLine(form, 1);
    // The count window uses the shared quantity field under another object name. Typing there sets
    // the counted quantity, not the recorded one.
    ASSERT_EQ(form.txtfEQty->objectName(), "txtfENewQty");
    form.txtfEQty->setText("7");
    // QLineEdit::setText does not send editingFinished, so the signal is sent by hand, as leaving
    // the field would do.
    emit form.txtfEQty->editingFinished();
    // In this window the field holds the difference in quantity, 7 - 10 = -3. Its money is on the
    // line: -3 x 2.00 = -6.
    EXPECT_EQ(form.txtfEMoney->text(), "-3");
    EXPECT_EQ(column(form.fpSpread2, "dfEDifMoney"), QStringList{"-6"});
    press(form.Toolbar1, "save");
    ASSERT_EQ(form.mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    // The save has cleared the bill, so it is chosen again to have something to export, print and
    // post.
    chooseBill(form, 1);

    const QString file = home() + "/count.xlsx";
    const SaveFileDialog::Handler previous =
        SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(file); });
    press(form.Toolbar1, "excel");
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QJsonDocument(book).toJson().contains("E1"));
    EXPECT_TRUE(QString::fromUtf8(QJsonDocument(book).toJson()).contains("盘点数量"));

    const QString pdf = home() + "/count.pdf";
    // Set up before the print button is pressed, since the preview is printed and closed during
    // that press.
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        view->Timer1_Timer();
        QString e;
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(view->fpSpread1->sheet(), pdf, &e)) << e.toStdString();
        view->close();
    });
    press(form.Toolbar1, "print");
    const QStringList pages = test::PdfPageTexts(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().contains("物品E1"));
    EXPECT_TRUE(pages.front().contains("-3"));

    boxes->clear();
    press(form.Toolbar1, "checkin");
    EXPECT_EQ(boxes->texts(), QStringList{"登帐完毕！"});
    // Posting a count sets the stock to the counted 7.
    EXPECT_EQ(stock("E1").toDouble(), 7.0);
}

// Prices and money show two decimals, right-aligned, in the bill list and on
// the lines of every bill window.
TEST_P(StockBillFormsTest, MoneyShowsTwoDecimalsRightAligned)
{
    frm_Exp_ExpendableRuku in;
    frm_Exp_ExpendableChuku out;
    frm_Exp_ExpendableBaofei scrap;
    frm_Exp_ExpendablePanDian count;
    // The count window names its money columns after the difference, so each window brings its own
    // column ids.
    const struct {
        StockBillForm* form;
        QStringList lineMoney;
        const char* listMoney;
    } cases[] = {
        {&in, {"dfEPrice", "dfEMoney"}, "dsumfEMoney"},
        {&out, {"dfEPrice", "dfEMoney"}, "dsumfEMoney"},
        {&scrap, {"dfEPrice", "dfEMoney"}, "dsumfEMoney"},
        {&count, {"dfEPrice", "dfEDifMoney"}, "dsumfEDifMoney"},
    };
    // An optional minus and exactly two decimals. The minus is needed for the count window: 1
    // counted of 10 at 2.00 gives -18.00.
    const QRegularExpression twoDecimals(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    const auto expectMoney = [&](const SpreadGrid* grid, const QString& id) {
        const int col = grid->findColById(id);
        ASSERT_GT(col, 0) << id.toStdString();
        // Without a row the loop below would check nothing and the test would pass. The assertion
        // leaves only this lambda, so the other columns are still checked.
        ASSERT_GE(grid->maxRows(), 1) << id.toStdString();
        for (int row = 1; row <= grid->maxRows(); ++row) {
            // The shown text is read, not the stored one: getText gives "2" or "1.5" in the
            // goods-in test, where the screen must show 2.00 and 1.50.
            const QString shown = grid->displayText(col, row);
            EXPECT_TRUE(twoDecimals.match(shown).hasMatch()) << id.toStdString() << " " << shown.toStdString();
            EXPECT_EQ(grid->sheet().cellAlignment(col, row) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << id.toStdString();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        press(c.form->Toolbar1, "add");
        c.form->addPickedLines({"I1", "I2"});
        for (int row = 1; row <= 2; ++row) {
            chooseLine(*c.form, row);
            c.form->txtfEQty->setText("1");
            // Sending the signal completes the entry in each of the four windows, so one loop
            // serves them.
            emit c.form->txtfEQty->editingFinished();
        }
        press(c.form->Toolbar1, "save");
        ASSERT_EQ(c.form->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
        // The save cleared the lines, so they are read back by choosing the bill. Each window
        // lists its own kind of bill, so row 1 is the one just saved.
        chooseBill(*c.form, 1);
        for (const QString& id : c.lineMoney)
            expectMoney(c.form->fpSpread2, id);
        expectMoney(c.form->fpSpread1, QString::fromLatin1(c.listMoney));
    }
}

TEST(StockBillsRegistration, TheMenuFindsTheBillWindows)
{
    // The windows are registered first, since the registry is filled by this call.
    RegisterStockBills();
    for (const char* name : {"frm_Exp_ExpendableRuku", "frm_Exp_ExpendableChuku", "frm_Exp_ExpendableBaofei",
                             "frm_Exp_ExpendablePanDian"})
        EXPECT_TRUE(FormRegistry::instance().contains(QString::fromLatin1(name))) << name;
}

// The four windows with a bill shown, in both languages, into TEMVORA_RENDER_DIR.
TEST_P(StockBillFormsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // One engine is enough for pictures, and the file names do not say which engine drew them, so
    // a second one would write the same names.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    // The goods-in bill names a manufacturer, which the supplier list shows for it alone.
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) VALUES "
                          "('M1', 'GYS001', '精工机床股份有限公司', '生产商')"));
    for (const bool english : {false, true}) {
        IsEnglish = english;
        // Both language switches are set before the four windows are created, so captions and
        // messages agree.
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Exp_ExpendableRuku in;
        frm_Exp_ExpendableChuku out;
        frm_Exp_ExpendableBaofei scrap;
        frm_Exp_ExpendablePanDian count;
        // The short names go into the file names, for example bill-ruku-zh.png.
        const std::pair<StockBillForm*, const char*> forms[] = {
            {&in, "ruku"}, {&out, "chuku"}, {&scrap, "baofei"}, {&count, "pandian"}};
        for (const auto& [form, name] : forms) {
            form->show();
            press(form->Toolbar1, "add");
            form->addPickedLines({"I1", "I2"});
            form->txtfESummary->setText(english ? "First bill" : "第一张单据");
            press(form->Toolbar1, "save");
            if (form == &in) {
                // The supplier list does not offer M1, so it is written to the table. There is no
                // WHERE, so on the second language pass the first pass's bill is updated again.
                // The search then loads the bill list anew.
                ASSERT_TRUE(db().exec("UPDATE tExpendableRuku SET fSupplierId = 'M1'"));
                form->imgSearch_Click();
            }
            chooseBill(*form, 1);
            chooseLine(*form, 2);
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("bill-%1-%2.png").arg(QLatin1String(name), lang))));
            // A second picture shows the window while the bill is being changed, with the other
            // line chosen.
            press(form->Toolbar1, "update");
            chooseLine(*form, 1);
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(
                QDir(dir).filePath(QStringLiteral("bill-%1-edit-%2.png").arg(QLatin1String(name), lang))));
        }
    }
}

// This runs each TEST_P case above on the engines the macro provides.
TEMVORA_INSTANTIATE_DB_TEST(StockBillFormsTest);
