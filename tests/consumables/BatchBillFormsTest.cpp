// The batch stock model's windows through their real widgets, on both engines:
// the batch picker (oldest first, stock only, a category's subtree, an item by
// its number even when it is named like a category), the issue window picking
// a batch twice and posting, the goods-in window's price check and three-place
// prices, scrap and count lines, "print" of goods-in and issue opening the bill
// printout; and renders of every window in both languages.
#include "ConsumablesFixture.h"
#include "WhenShown.h"
#include "basedata/CodeTreeView.h"
#include "consumables/BatchBillForms.h"
#include "consumables/ExpendableBillPrintout.h"
#include "consumables/ItemBrowser.h"
#include "consumables/stock/BatchBills.h"
#include "core/Fixed.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// ASSERT returns from this helper only, so after a failed check the button is not triggered but
// the calling test carries on. The enabled check matters because QAction::trigger() does nothing
// on a disabled action, and a test would then fail later and further from the cause.
void pressBatch(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled() && button->isVisible()) << key;
    button->trigger();
}

// Reads one column from row 1 down to maxRows(), one entry per row. An unknown column id gives a
// list of empty strings as long as the grid, so a comparison with expected values fails visibly
// instead of reading column 0.
QStringList batchColumn(const SpreadGrid* grid, const QString& id)
{
    QStringList out;
    const int col = grid->findColById(id);
    for (int row = 1; row <= grid->maxRows(); ++row)
        out << (col > 0 ? grid->getText(col, row) : QString());
    return out;
}

// Clicks the tree node whose caption is text and whose kind is kind.
void clickStyleNode(CodeTreeView* tree, StyleNodeKind kind, const QString& text)
{
    // Caption and kind are both compared because SetUp gives item E2 the same caption as category
    // S2; by text alone the first of the two nodes would win.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && StyleNodeKindOf(*it) == kind) {
            // Selecting the node in code does not emit itemClicked, which Qt sends for mouse
            // clicks, so the signal is emitted by hand for the slots that listen to it.
            tree->setCurrentItem(*it);
            emit tree->itemClicked(*it, 0);
            return;
        }
    // Reached only when no node matched, since a match returns from inside the loop.
    ADD_FAILURE() << "no node " << text.toStdString();
}

// Every window test here starts from the same three items: E1 and E2 under category S1, E4 under
// category S2. Batches are added by each test itself, so the stock a test expects can be read from
// its first lines.
class BatchBillFormsTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it may skip the test; the early return then keeps
        // the rest of the setup off the database.
        ConsumablesTest::SetUp();
        if (IsSkipped())
            return;
        // These are globals that outlive a single test, so they are set again before each one and
        // before any window is built.
        SystemSettings.ExpendableMode = QStringLiteral("1");
        CurrentUserName = QStringLiteral("管理员");
        AddBatchBillShapes();
        addStyle("S1", "01", "文具");
        addStyle("S2", "02", "办公");
        addItem(StockModel::Batch, "I1", "E1", "S1");
        addItem(StockModel::Batch, "I2", "E2", "S1");
        addItem(StockModel::Batch, "I4", "E4", "S2");
        // E2 belongs to S1 but now carries the name of S2. The picker test depends on this clash
        // to tell a click on the item from a click on the category.
        ASSERT_TRUE(db().exec("UPDATE tExpendableOrder SET fEName = '办公' WHERE fENo = 'E2'"));
    }
    // Writes the stock row directly, without a goods-in bill, so a test can fix the batch id,
    // price and date stamp it later compares with.
    void addBatch(const QString& id, const QString& no, const QString& price, const QString& qty, const QString& date)
    {
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty, fEDate) VALUES (?, ?, ?, ?, ?)",
                              {id, no, price, qty, date}))
            << db().lastError().toStdString();
    }
    QString qty(const QString& batch)
    {
        const QVariant v = db().scalar("SELECT fEQty FROM tExpendableStockOrder WHERE fESID = ?", {batch});
        return v.isValid() ? Quantity::fromValue(v).toPlainString() : QStringLiteral("<none>");
    }
    // Moving the active cell in code is followed by a direct call of the click handler, which
    // makes the row the current line. Text typed into the quantity and price boxes afterwards
    // lands in that row.
    void chooseLine(StockBillForm& form, int row)
    {
        form.fpSpread2->setActiveCell(3, row);
        form.fpSpread2_Click();
    }
    // The same two steps on the bill list. Tests call it after saving and after posting, so that
    // the line grid and txtBillNo are filled from the chosen bill before they are checked.
    void chooseBill(StockBillForm& form, int row)
    {
        form.fpSpread1->setActiveCell(2, row);
        form.fpSpread1_Click();
    }
};

} // namespace

// The stock is laid out so that each rule has a batch to prove it: D is the oldest, A and C share
// one stamp, B is the newest, and Z is older than A but holds zero and must not appear.
TEST_P(BatchBillFormsTest, ThePickerOffersBatchesWithStockOldestFirst)
{
    addBatch("A", "E1", "2", "5", "2009-03-01 10:00:00");
    addBatch("B", "E1", "2.5", "4", "2009-03-05 09:00:00");
    addBatch("Z", "E1", "1", "0", "2009-02-01 09:00:00");
    addBatch("C", "E2", "1", "1.5", "2009-03-01 10:00:00");
    addBatch("D", "E4", "3", "2", "2009-01-01 08:00:00");
    // Opened from a bill of a main window with room enough, it shows every column.
    QWidget owner;
    // The owner is made large on purpose, since the checks below expect the picker to fit inside
    // it and still show its full width of columns.
    owner.setGeometry(0, 0, 1600, 1000);
    frm_Exp_ExpendableSelectChukuOrder picker(&owner);
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.SelectNoZero = true;
    // Registered before exec(), because exec() blocks until the dialog closes and the checks have
    // to run while it is open.
    test::whenShown<frm_Exp_ExpendableSelectChukuOrder>([&owner](frm_Exp_ExpendableSelectChukuOrder* p) {
        // The header's total length may not exceed the visible width, which means no column needs
        // horizontal scrolling.
        EXPECT_LE(p->grid()->horizontalHeader()->length(), p->grid()->viewport()->width());
        EXPECT_TRUE(owner.geometry().contains(p->frameGeometry()));
        // Root: every batch with stock; equal stamps by batch id.
        EXPECT_EQ(batchColumn(p->grid(), "dfESID"), (QStringList{"D", "A", "C", "B"}));
        // Same row order as the ids above: D holds 2, A 5, C 1.5 and B 4, so quantities are shown
        // beside their own batch.
        EXPECT_EQ(batchColumn(p->grid(), "dfEQty"), (QStringList{"2", "5", "1.5", "4"}));
        // The item named like a category lists its own batches; the category its subtree.
        clickStyleNode(p->browser()->TreeView1, StyleNodeKind::Item, "办公");
        // The item node stands for E2, whose only batch is C.
        EXPECT_EQ(batchColumn(p->grid(), "dfESID"), QStringList{"C"});
        clickStyleNode(p->browser()->TreeView1, StyleNodeKind::Category, "办公");
        // The category of the same name is S2, which holds E4 and therefore batch D.
        EXPECT_EQ(batchColumn(p->grid(), "dfESID"), QStringList{"D"});
        clickStyleNode(p->browser()->TreeView1, StyleNodeKind::Category, "文具");
        EXPECT_EQ(batchColumn(p->grid(), "dfESID"), (QStringList{"A", "C", "B"}));
        // The list now reads A, C, B, so ticking rows 1 and 3 picks A and B and leaves C out.
        p->grid()->setText(ItemBrowser::TickCol, 1, "1");
        p->grid()->setText(ItemBrowser::TickCol, 3, "1");
        p->confirm();
    });
    picker.exec();
    // Asserted before it is dereferenced on the next line; the optional is filled only if
    // confirm() handed back a choice.
    ASSERT_TRUE(picker.OutPPIDClass.has_value());
    EXPECT_EQ(picker.OutPPIDClass->ids(), (std::vector<QString>{"A", "B"}));
}

// A batch's price shows its three decimals, money two, in the picker, on the
// scrap lines and in the bill list.
TEST_P(BatchBillFormsTest, PricesShowThreeDecimalsAndMoneyTwo)
{
    // Both batches are worth 10.00 (2 x 5 and 2.5 x 4), while their prices need padding to 2.000
    // and 2.500.
    addBatch("A", "E1", "2", "5", "2009-03-01 10:00:00");
    addBatch("B", "E1", "2.5", "4", "2009-03-05 09:00:00");
    // Works like batchColumn but reads displayText, the text as the cell shows it, because the
    // number of decimals on screen is what this test is about.
    const auto shown = [](const SpreadGrid* grid, const char* id) {
        QStringList out;
        const int col = grid->findColById(QString::fromLatin1(id));
        for (int row = 1; row <= grid->maxRows(); ++row)
            out << (col > 0 ? grid->displayText(col, row) : QString());
        return out;
    };
    frm_Exp_ExpendableSelectChukuOrder picker;
    // The callback closes the dialog itself; otherwise exec() below would not return.
    test::whenShown<frm_Exp_ExpendableSelectChukuOrder>([&](frm_Exp_ExpendableSelectChukuOrder* p) {
        EXPECT_EQ(shown(p->grid(), "dfEPrice"), (QStringList{"2.000", "2.500"}));
        EXPECT_EQ(shown(p->grid(), "dfEMoney"), (QStringList{"10.00", "10.00"}));
        p->close();
    });
    picker.exec();

    frm_Exp_ExpendableBaofeiOrder scrap;
    pressBatch(scrap.Toolbar1, "add");
    // A picked scrap line starts at quantity 1, so the lines come to 2.00 and 2.50, and the bill
    // list sums them to 4.50.
    scrap.addPickedLines({"A", "B"});
    pressBatch(scrap.Toolbar1, "save");
    chooseBill(scrap, 1);
    EXPECT_EQ(shown(scrap.fpSpread2, "dfEPrice"), (QStringList{"2.000", "2.500"}));
    EXPECT_EQ(shown(scrap.fpSpread2, "dfEMoney"), (QStringList{"2.00", "2.50"}));
    EXPECT_EQ(shown(scrap.fpSpread1, "dsumfEMoney"), QStringList{"4.50"});
}

// Follows one bill through its life: picked, saved, refused on posting, updated, saved again and
// posted. The batch quantities are read from the database after each posting attempt.
TEST_P(BatchBillFormsTest, AnIssueBillDrawsOnThePickedBatches)
{
    addBatch("A", "E1", "2", "5", "2009-03-01 10:00:00");
    addBatch("B", "E1", "2.5", "4", "2009-03-05 09:00:00");
    frm_Exp_ExpendableChukuOrder form;
    EXPECT_EQ(form.fpSpread2->maxCols(), 10);
    pressBatch(form.Toolbar1, "add");
    form.addPickedLines({"A", "B"});
    // Picking A again adds a second line instead of being skipped, unlike goods-in, where an item
    // already on the bill is ignored.
    form.addPickedLines({"A"});
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfESID"), (QStringList{"A", "B", "A"}));
    // Each new issue line proposes the whole quantity of its batch, so both lines of A start at 5.
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEQty"), (QStringList{"5", "4", "5"}));
    // Money stays blank on freshly picked lines; it appears once a quantity is typed or the saved
    // bill is loaded again.
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEMoney"), (QStringList{"", "", ""}));
    // Two lines of A asking 10 of 5: saved, but the posting is refused.
    pressBatch(form.Toolbar1, "save");
    chooseBill(form, 1);
    // An empty bill number means the save did not go through, so the texts of the message boxes
    // are printed to show why.
    ASSERT_FALSE(form.txtBillNo->text().isEmpty()) << boxes->texts().join("/").toStdString();
    // Drops messages left from saving, so that the comparison after posting sees the posting's own
    // message alone.
    boxes->clear();
    EXPECT_FALSE(form.PostExpendableBill());
    EXPECT_EQ(boxes->texts(), QStringList{"物品E1的出库数量超过库存数量！"});
    EXPECT_EQ(qty("A"), "5");
    // Update: the third line goes, B's line asks 2.
    chooseBill(form, 1);
    pressBatch(form.Toolbar1, "update");
    // The remove button works on the active row, so row 3, the second line of A, is made active
    // first.
    form.fpSpread2->setActiveCell(3, 3);
    form.imgReduceSub_Click();
    chooseLine(form, 2);
    form.txtfEQty->setText("2");
    // B's line at 2 x 2.5; column 9 is the money column and is updated as soon as the quantity is
    // typed.
    EXPECT_EQ(form.fpSpread2->getText(9, 2), "5.00");
    pressBatch(form.Toolbar1, "save");
    chooseBill(form, 1);
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEPrice"), (QStringList{"2.000", "2.500"}));
    // A keeps its full 5 at 2.000 and gives 10.00, B asks 2 at 2.500 and gives 5.00.
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEMoney"), (QStringList{"10.00", "5.00"}));
    boxes->clear();
    EXPECT_TRUE(form.PostExpendableBill());
    // A goes from 5 to 0 and B from 4 to 2, each batch losing exactly what its own line asked.
    EXPECT_EQ(qty("A"), "0");
    EXPECT_EQ(qty("B"), "2");
    // With A emptied, B is the one batch left with stock, so the root list has a single record.
    // The code passed along with the Root kind does not narrow it.
    const BoundStatement root = frm_Exp_ExpendableSelectChukuOrder::BatchListCondition(StyleNodeKind::Root, "A");
    EXPECT_EQ(db().query("SELECT fESID FROM v_ExpendableStockOrder" + root.text, root.values).recordCount(), 1);
}

// Walks through the save checks one by one: a missing price is reported first, then a missing
// quantity, and only a complete bill is saved.
TEST_P(BatchBillFormsTest, AGoodsInBillNeedsPricesAndKeepsThreePlaces)
{
    frm_Exp_ExpendableRukuOrder form;
    EXPECT_EQ(form.fpSpread2->maxCols(), 9);
    // Looked up directly instead of through pressBatch, which would fail on it: this window is
    // expected to keep the button hidden and disabled, both while editing and after posting.
    QAction* unpost = ToolbarButton(form.Toolbar1, "uncheckin");
    ASSERT_NE(unpost, nullptr);
    pressBatch(form.Toolbar1, "add");
    EXPECT_FALSE(unpost->isVisible() || unpost->isEnabled());
    // Goods-in picks items by their id, not batches, since the batches come into being only when
    // the bill is posted.
    form.addPickedLines({"I1", "I2"});
    form.addPickedLines({"I1"}); // an item already on the bill is skipped
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfENo"), (QStringList{"E1", "E2"}));
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEPrice"), (QStringList{"", ""}));
    boxes->clear();
    // Triggered with both lines still blank; the refusal names E1, the first line, and asks for
    // the price before the quantity.
    ToolbarButton(form.Toolbar1, "save")->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{"物品E1,请输入入库单价！"});
    chooseLine(form, 1);
    // Only the price is filled in, so the next save moves on to the quantity message for the same
    // line.
    form.txtfEPrice->setText("2.345");
    boxes->clear();
    ToolbarButton(form.Toolbar1, "save")->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{"物品E1,请输入入库数量！"});
    form.txtfEQty->setText("3");
    EXPECT_EQ(form.fpSpread2->getText(8, 1), "3");
    EXPECT_EQ(form.txtfEMoney->text(), "7.04"); // 7.035 to the cent
    chooseLine(form, 2);
    // A price of zero is accepted where a blank one was refused, so goods received free of charge
    // can still be booked.
    form.txtfEPrice->setText("0");
    form.txtfEQty->setText("1.5");
    pressBatch(form.Toolbar1, "save");
    chooseBill(form, 1);
    ASSERT_FALSE(form.txtBillNo->text().isEmpty()) << boxes->texts().join("/").toStdString();
    EXPECT_TRUE(form.PostExpendableBill());
    // One batch for each of the two lines.
    EXPECT_EQ(count("tExpendableStockOrder"), 2);
    // Chosen again after posting so that the line grid shows the bill as stored, with prices
    // padded to three places and money to two.
    chooseBill(form, 1);
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEPrice"), (QStringList{"2.345", "0.000"}));
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEMoney"), (QStringList{"7.04", "0.00"}));
    EXPECT_EQ(batchColumn(form.fpSpread2, "dfEQty"), (QStringList{"3", "1.5"}));
    EXPECT_FALSE(unpost->isVisible() || unpost->isEnabled());
}

// Both windows allow the same batch on two lines, and posting has to add up what those lines take
// from it.
TEST_P(BatchBillFormsTest, ScrapAndCountLinesStartFromTheBatch)
{
    addBatch("A", "E1", "2", "7.5", "2009-03-01 10:00:00");
    frm_Exp_ExpendableBaofeiOrder scrap;
    pressBatch(scrap.Toolbar1, "add");
    scrap.addPickedLines({"A"});
    scrap.addPickedLines({"A"});
    // A scrap line proposes 1, not the whole batch as an issue line does.
    EXPECT_EQ(batchColumn(scrap.fpSpread2, "dfEQty"), (QStringList{"1", "1"}));
    EXPECT_EQ(scrap.fpSpread2->findColById("dfESID"), 10);
    pressBatch(scrap.Toolbar1, "save");
    chooseBill(scrap, 1);
    EXPECT_TRUE(scrap.PostExpendableBill());
    // Two lines of 1 each: 7.5 - 2 = 5.5.
    EXPECT_EQ(qty("A"), "5.5");

    frm_Exp_ExpendablePanDianOrder count;
    pressBatch(count.Toolbar1, "add");
    count.addPickedLines({"A"});
    count.addPickedLines({"A"});
    EXPECT_EQ(count.fpSpread2->findColById("dfESID"), 12);
    // Both count lines take the current book quantity, 5.5, as their starting point; neither knows
    // about the other.
    EXPECT_EQ(batchColumn(count.fpSpread2, "dfEOldQty"), (QStringList{"5.5", "5.5"}));
    chooseLine(count, 1);
    count.txtfEQty->setText("4");
    chooseLine(count, 2);
    count.txtfEQty->setText("5");
    // Difference is counted minus book: 4 - 5.5 = -1.5 and 5 - 5.5 = -0.5.
    EXPECT_EQ(batchColumn(count.fpSpread2, "dfEDifQty"), (QStringList{"-1.5", "-0.5"}));
    pressBatch(count.Toolbar1, "save");
    chooseBill(count, 1);
    EXPECT_TRUE(count.PostExpendableBill());
    // Posting applies the sum of the differences, 5.5 - 1.5 - 0.5 = 3.5, and does not overwrite
    // the stock with the last counted figure.
    EXPECT_EQ(qty("A"), "3.5");
}

// "print" of the goods-in and issue windows stays off while no printout is
// registered; once it is, it opens the printout on the chosen bill with the
// bill's title, id and kind, and the printout lays that bill out.
TEST_P(BatchBillFormsTest, PrintOpensTheBillPrintout)
{
    addBatch("A", "E1", "2", "5", "2009-03-01 10:00:00");
    // The registry is one shared instance, so an earlier test may have registered the printout; it
    // is taken out to get the disabled state for certain.
    FormRegistry::instance().remove(BatchBillForm::PrintoutFormName());
    {
        frm_Exp_ExpendableRukuOrder form;
        EXPECT_TRUE(ToolbarButton(form.Toolbar1, "print")->isVisible());
        EXPECT_FALSE(ToolbarButton(form.Toolbar1, "print")->isEnabled());
    }
    // Registration comes before the two windows below are built, so that their print buttons are
    // enabled.
    RegisterBatchStockBills();
    frm_Exp_ExpendableRukuOrder in;
    frm_Exp_ExpendableChukuOrder out;
    struct PrintCase {
        BatchBillForm* form;
        const char* refusal;
        const char* title;
        int style;
    } cases[] = {{&in, "请选择要打印的入库单", "入库单", 1}, {&out, "请选择要打印的出库单", "出库单", 2}};
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.title);
        BatchBillForm& form = *c.form;
        boxes->clear();
        // No bill is chosen yet, so print answers with the refusal text of that window and opens
        // nothing.
        pressBatch(form.Toolbar1, "print");
        EXPECT_EQ(boxes->texts(), QStringList{c.refusal});
        pressBatch(form.Toolbar1, "add");
        EXPECT_FALSE(ToolbarButton(form.Toolbar1, "print")->isEnabled()); // editing
        // Goods-in lines need price and quantity typed in. The issue line takes both from batch A,
        // which is still full because neither bill is posted here.
        if (c.style == 1) {
            form.addPickedLines({"I1"});
            chooseLine(form, 1);
            form.txtfEPrice->setText("2.345");
            form.txtfEQty->setText("3");
        } else {
            form.addPickedLines({"A"});
        }
        pressBatch(form.Toolbar1, "save");
        chooseBill(form, 1);
        ASSERT_FALSE(form.txtBillNo->text().isEmpty()) << boxes->texts().join("/").toStdString();

        QVariantList seen;
        QStringList sheet;
        // Armed before print is pressed, because the printout must be inspected and closed while
        // it is open. The results are copied into seen and sheet, which outlive the window.
        test::whenShown<frm_Prt_ExpendableBill>([&](frm_Prt_ExpendableBill* p) {
            seen = {p->property("inPPRptTitle"), p->property("inBillId"), p->property("inBillStyle"),
                    p->property("inIsOrder")};
            // Waits up to three seconds for the sheet to be built. On a timeout sheet stays empty
            // and the comparison below fails.
            if (QTest::qWaitFor([p] { return p->built(); }, 3000))
                for (int row = 1; row <= p->fpSpread1->maxRows(); ++row)
                    sheet << p->fpSpread1->getText(1, row) + "/" + p->fpSpread1->getText(8, row);
            p->toolbarAction("exit")->trigger();
        });
        boxes->clear();
        pressBatch(form.Toolbar1, "print");
        // Stops here if the printout did not open, since the next lines index into seen.
        ASSERT_EQ(seen.size(), 4);
        EXPECT_EQ(seen[0].toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(seen[1].toString(), form.txtBillNo->text());
        EXPECT_EQ(seen[2].toInt(), c.style);
        EXPECT_TRUE(seen[3].toBool());
        // 2.345 x 3 = 7.035 is rounded to 7.04 for goods-in; 5 x 2 gives 10.00 for the issue bill.
        const QString money = c.style == 1 ? "7.04" : "10.00";
        // Each entry joins columns 1 and 8 of a row: heading, the single line, the total and two
        // signature rows whose money cell is blank.
        EXPECT_EQ(sheet, (QStringList{"序号/金额", "1/" + money, "合计/" + money, "仓库保管员：/", "领导审批：/"}));
        EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("/").toStdString();
    }
}

// Looks the windows up by the exact names they are registered under, so renaming one without its
// registration shows up here.
TEST_P(BatchBillFormsTest, RegisteredForTheBatchModel)
{
    RegisterBatchStockBills();
    for (const char* name : {"frm_Exp_ExpendableRukuOrder", "frm_Exp_ExpendableChukuOrder", "frm_Exp_ExpendableBaofeiOrder",
                             "frm_Exp_ExpendablePanDianOrder", "frm_Exp_ExpendableSelectChukuOrder", "frm_Prt_ExpendableBill"})
        EXPECT_TRUE(FormRegistry::instance().contains(name)) << name;
    EXPECT_EQ(StockBillShapeOf(StockBillKind::Issue, StockModel::Batch).headerTable, "tExpendableChukuOrder");
}

// Writes pictures for a person to look at and compares no pixels; the checks only cover that each
// window can be filled, saved and grabbed.
TEST_P(BatchBillFormsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Runs only when an output directory is given, and on SQLite alone, so the two engines do not
    // write the same file names twice.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    addBatch("A", "E1", "2.345", "5", "2009-03-01 10:00:00");
    addBatch("B", "E2", "2.5", "4.5", "2009-03-05 09:00:00");
    for (const bool english : {false, true}) {
        // The language is switched before the windows are built, inside the loop, so each pass
        // constructs its own set in that language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Exp_ExpendableRukuOrder in;
        frm_Exp_ExpendableChukuOrder out;
        frm_Exp_ExpendableBaofeiOrder scrap;
        frm_Exp_ExpendablePanDianOrder count;
        const std::pair<BatchBillForm*, const char*> forms[] = {
            {&in, "rukuorder"}, {&out, "chukuorder"}, {&scrap, "baofeiorder"}, {&count, "pandianorder"}};
        for (const auto& [form, name] : forms) {
            form->show();
            pressBatch(form->Toolbar1, "add");
            // Goods-in takes item ids, the other three windows take batch ids.
            if (form == &in)
                form->addPickedLines({"I1", "I2"});
            else
                form->addPickedLines({"A", "B"});
            chooseLine(*form, 1);
            if (form == &in) {
                form->txtfEPrice->setText("2.345");
                form->txtfEQty->setText("3");
                chooseLine(*form, 2);
                form->txtfEPrice->setText("1");
                form->txtfEQty->setText("2");
            }
            form->txtfESummary->setText(english ? "First bill" : "第一张单据");
            pressBatch(form->Toolbar1, "save");
            chooseBill(*form, 1);
            chooseLine(*form, 2);
            // Lets pending layout and paint events run first, so the picture shows the finished
            // window.
            QApplication::processEvents();
            // File names combine window and language, for example batch-rukuorder-zh.png.
            EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("batch-%1-%2.png").arg(QLatin1String(name), lang))));
        }
        frm_Exp_ExpendableSelectChukuOrder picker;
        picker.inPPIsMultiSelect = true;
        test::whenShown<frm_Exp_ExpendableSelectChukuOrder>([&](frm_Exp_ExpendableSelectChukuOrder* p) {
            QApplication::processEvents();
            EXPECT_TRUE(p->grab().save(QDir(dir).filePath(QStringLiteral("batch-picker-%1.png").arg(lang))));
            p->reject();
        });
        picker.exec();
    }
}

// Without this instantiation GoogleTest would have no parameters for the TEST_P bodies above and
// would not run them.
TEMVORA_INSTANTIATE_DB_TEST(BatchBillFormsTest);
