// The attached-asset dialog offscreen on both engines: an attached asset entered
// through the real pickers and confirmed, the four entry checks in their order,
// cancel by button, close box and Esc, and what the dialog shows for a component,
// a batch and the signed-in operator.
#include "AttachTestDb.h"
#include "assets/forms/AssetPicturesTab.h"
#include "assets/forms/frm_Bus_AssetsStock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Adds two shortcuts to the shared fixture: one reaches an entry box by its object name, the other
// works a picker button from start to finish.
class AttachDialogTest : public test::AttachDbTest {
protected:
    QLineEdit* box(frm_Bus_AssetsStock& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }
    // Presses a picker button with the answer prepared: node is the entry to choose, key the
    // button that ends the picker. The fatal checks leave only this helper, not the test that
    // called it.
    void pick(frm_Bus_AssetsStock& d, const char* button, const QString& node, const char* key = "select")
    {
        auto* b = d.findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        // The answer has to be registered before click(), which runs the button's handlers before
        // it returns.
        onPicker(node, key);
        b->click();
    }
};

TEST_P(AttachDialogTest, EntersAnAttachedAssetWithThePickersAndConfirms)
{
    AssetRecordPtr record = NewAssetRecord();
    // The rate starts at 0.1 so that the category's own 0.05 can be told from it once C1 has been
    // picked.
    record->dfRemain = 0.1;
    record->dfFixYears = 4;
    record->dfKeeperId = QStringLiteral("K1");
    frm_Bus_AssetsStock dialog;
    // The dialog is handed the record before it is shown, since the checks after show() already
    // expect it filled in.
    dialog.inoutPPclsPro = record;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("附件"));
    EXPECT_TRUE(dialog.optAssetClass(0)->isChecked());
    EXPECT_TRUE(box(dialog, "txtfStyleName")->isEnabled()) << "name boxes are enabled by their tag";

    pick(dialog, "imgSearchClass", QStringLiteral("C1"));
    EXPECT_EQ(box(dialog, "txtfStyleID")->text(), QStringLiteral("C1"));
    EXPECT_EQ(box(dialog, "txtfStyleName")->text(), QStringLiteral("计算机"));
    EXPECT_EQ(box(dialog, "txtfRemain")->text(), QStringLiteral("0.05")) << "the category's residual rate";
    pick(dialog, "imgSearchStoreSite", QStringLiteral("S1"));
    pick(dialog, "imgSearchDepartment", QStringLiteral("D1"));
    pick(dialog, "imgSearchPropertyRight", QStringLiteral("R1"));
    box(dialog, "txtfModSpec")->setText(QStringLiteral("扩展坞"));
    box(dialog, "txtfMoney")->setText(QStringLiteral("1200"));
    // The second option is what comes back as type "3" after the confirm; the first one gives "2",
    // as the entry-check test shows.
    dialog.optAssetClass(1)->setChecked(true);
    EXPECT_TRUE(record->dfStyleId.isEmpty()) << "nothing reaches the record before the confirm";

    QTest::mouseClick(dialog.imgEnter(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.outPPIsCancel);
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // Ids and names are compared in one list, so a failure prints all the fields together. K1 was
    // set on the record and no picker touched it, so it must survive the write-back; U7 is filled
    // in by the dialog.
    const QStringList got = {record->dfStyleId,     record->dfStyleName,     record->dfStoreSiteId,
                             record->dfStoreSiteName, record->dfDepartId,    record->dfDepartName,
                             record->dfPropertyRightID, record->dfPropertyRightName, record->dfModSpec,
                             record->dfAssetType,   record->dfKeeperId,      record->dfUserId};
    EXPECT_EQ(got, QStringList({"C1", "计算机", "S1", "三楼机房", "D1", "信息中心", "R1", "本部", "扩展坞", "3", "K1", "U7"}));
    // Money is built from cents here: the 1200 typed into the box is 120000 cents.
    EXPECT_EQ(record->dfMoney, Money::fromCents(120000));
    EXPECT_DOUBLE_EQ(record->dfRemain, 0.05);
    EXPECT_GT(record->dfMonthDepreciation, Money()) << "the monthly amount follows the value";
}

// Starts from an empty record and fills one box per step. At the first step all four are missing,
// yet only the category is reported; each later step gets past the boxes already filled and stops
// at the next one, which proves the order.
TEST_P(AttachDialogTest, ChecksTheEntryInOrderOneMessageAtATime)
{
    struct Step {
        const char* box;
        const char* value;
        QString message;
    };
    // The order of these rows is the order of the dialog's checks. Swapping two rows would make a
    // step meet the message that belongs to another.
    const std::vector<Step> steps = {
        {"txtfStyleID", "C1", QStringLiteral("请填写分类名称")},
        {"txtfStoreSiteID", "S1", QStringLiteral("请选择正确的存放地点！")},
        {"txtfModSpec", "网卡", QStringLiteral("请填写资产名称")},
        {"txtfDepartId", "D1", QStringLiteral("请选择使用部门！")},
    };
    AssetRecordPtr record = NewAssetRecord();
    frm_Bus_AssetsStock dialog;
    dialog.inoutPPclsPro = record;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.box);
        // Cleared in each pass, so the count of one below refers to this refusal alone.
        boxes->clear();
        box(dialog, step.box)->setText(QStringLiteral("  ")); // blanks count as empty
        EXPECT_FALSE(dialog.confirm());
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->shown[0].text, step.message);
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Ardentis"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.outPPIsCancel);
        EXPECT_TRUE(record->dfModSpec.isEmpty()) << "a refused entry leaves the record alone";
        // The valid value stays in the box for the following steps; without it the next confirm
        // would stop at the same check again.
        box(dialog, step.box)->setText(QString::fromUtf8(step.value));
    }
    boxes->clear();
    // With the four boxes filled the same call now succeeds, so nothing beyond them is required.
    // The type was never touched and comes out as "2", the first option.
    EXPECT_TRUE(dialog.confirm());
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(record->dfModSpec, QStringLiteral("网卡"));
    EXPECT_EQ(record->dfAssetType, QStringLiteral("2"));
}

TEST_P(AttachDialogTest, EnglishMessagesAndCaptions)
{
    // Both language settings are switched before the dialog is built, so its captions are created
    // in English. They are global, so the test sets them back at its end.
    IsEnglish = true;
    SetRunLanguage(UiLanguage::English);
    frm_Bus_AssetsStock dialog;
    dialog.inoutPPclsPro = NewAssetRecord();
    // The category is supplied so that the confirm passes the first check and stops at the missing
    // location, whose message is the one looked for.
    dialog.inoutPPclsPro->dfStyleId = QStringLiteral("C1");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.optAssetClass(0)->text(), QStringLiteral("Accessory"));
    EXPECT_EQ(dialog.optAssetClass(1)->text(), QStringLiteral("Component"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblfStyleName"))->text(), QStringLiteral("Category"));
    EXPECT_EQ(dialog.Frame6()->title(), QStringLiteral("Pictures"));
    // Tab indexes start at zero, so index 4 is the fifth picture.
    EXPECT_EQ(dialog.Frame6()->SSTab2()->tabText(4), QStringLiteral("Picture5"));
    EXPECT_FALSE(dialog.confirm());
    EXPECT_TRUE(boxes->contains(QStringLiteral("Please input the CORRECT location!")));
    dialog.close();
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

// Runs the same edit through three ways of leaving, each with a fresh record and dialog so that no
// way inherits the state of the one before.
TEST_P(AttachDialogTest, CancelCloseBoxAndEscapeLeaveTheRecordAsItWas)
{
    const std::vector<std::pair<const char*, std::function<void(frm_Bus_AssetsStock&)>>> ways = {
        {"cancel button", [](frm_Bus_AssetsStock& d) { QTest::mouseClick(d.imgCancel(), Qt::LeftButton); }},
        {"close box", [](frm_Bus_AssetsStock& d) { d.close(); }},
        {"escape", [](frm_Bus_AssetsStock& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        AssetRecordPtr record = NewAssetRecord();
        // The record holds all four required entries, so a confirm would succeed here. If one of
        // these ways confirmed by mistake, the new name would reach the record and the last check
        // would fail.
        record->dfModSpec = QStringLiteral("原名");
        record->dfStyleId = QStringLiteral("C1");
        record->dfStoreSiteId = QStringLiteral("S1");
        record->dfDepartId = QStringLiteral("D1");
        frm_Bus_AssetsStock dialog;
        dialog.inoutPPclsPro = record;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        box(dialog, "txtfModSpec")->setText(QStringLiteral("改过"));
        dialog.outPPIsCancel = false; // whatever it held, only a confirm makes it false
        close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.outPPIsCancel);
        EXPECT_EQ(record->dfModSpec, QStringLiteral("原名"));
    }
}

// Opens a component as a batch of three and confirms it without edits, to show which fields come
// back as they were and which the dialog replaces.
TEST_P(AttachDialogTest, ShowsComponentBatchAndTheSignedInOperator)
{
    AssetRecordPtr record = NewAssetRecord();
    record->dfAssetType = QStringLiteral("3");
    record->dfBarcode = QStringLiteral("B0042");
    record->dfSerial = QStringLiteral("SN9");
    // A different user from the one signed in, so the test can tell that the dialog shows and
    // writes back U7 rather than keeping U1.
    record->dfUserId = QStringLiteral("U1");
    record->dfUserName = QStringLiteral("他人");
    record->dfStyleId = QStringLiteral("C1");
    record->dfStoreSiteId = QStringLiteral("S1");
    record->dfDepartId = QStringLiteral("D1");
    record->dfModSpec = QStringLiteral("电源");
    // 1250 cents appear as 12.50 in the box.
    record->dfTotalDepreciation = Money::fromCents(1250);
    frm_Bus_AssetsStock dialog;
    dialog.inoutPPclsPro = record;
    // Batch mode and its number are set before show(); they decide that the number box is visible
    // and that barcode and serial are hidden.
    dialog.inPPIsMultiAdd = true;
    dialog.inPPMultiAddNum = 3;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.optAssetClass(1)->isChecked());
    EXPECT_FALSE(box(dialog, "txtfBarCode")->isVisible());
    EXPECT_FALSE(box(dialog, "txtfSerial")->isVisible());
    EXPECT_TRUE(box(dialog, "txtAddNum")->isVisible());
    EXPECT_EQ(box(dialog, "txtAddNum")->text(), QStringLiteral("3"));
    EXPECT_EQ(box(dialog, "txtfTotalDepreciation")->text(), QStringLiteral("12.50"));
    EXPECT_EQ(box(dialog, "txtfUserName")->text(), QStringLiteral("赵敏"));
    EXPECT_FALSE(box(dialog, "txtfNAV")->isVisible()) << "the net value only with UseNAV";
    EXPECT_TRUE(dialog.confirm());
    EXPECT_EQ(record->dfAssetType, QStringLiteral("3"));
    EXPECT_EQ(record->dfBarcode, QStringLiteral("B0042")) << "hidden in a batch, written back unchanged";
    EXPECT_EQ(record->dfSerial, QStringLiteral("SN9"));
    EXPECT_EQ(record->dfUserId, QStringLiteral("U7"));
    EXPECT_EQ(record->dfUserName, QStringLiteral("赵敏"));
}

TEST_P(AttachDialogTest, ACategoryPickerLeftWithoutChoiceChangesNothing)
{
    AssetRecordPtr record = NewAssetRecord();
    record->dfStyleId = QStringLiteral("C1");
    record->dfStyleName = QStringLiteral("计算机");
    frm_Bus_AssetsStock dialog;
    dialog.inoutPPclsPro = record;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The picker is ended with its cancel key and no node, so id and name must both stay as
    // loaded.
    pick(dialog, "imgSearchClass", QString(), "cancel");
    EXPECT_EQ(box(dialog, "txtfStyleID")->text(), QStringLiteral("C1"));
    EXPECT_EQ(box(dialog, "txtfStyleName")->text(), QStringLiteral("计算机"));

    // Under the standard scheme a new category empties a barcode, with a note.
    AssetStyleStandard = QStringLiteral("STANDARD");
    // The box is given a barcode first, since finding it empty after the pick would prove nothing
    // if it had been empty before. C2 differs from the C1 already there, which makes the pick a
    // real change of category.
    box(dialog, "txtfBarCode")->setText(QStringLiteral("B0001"));
    pick(dialog, "imgSearchClass", QStringLiteral("C2"));
    EXPECT_EQ(box(dialog, "txtfStyleID")->text(), QStringLiteral("C2"));
    EXPECT_TRUE(box(dialog, "txtfBarCode")->text().isEmpty());
    EXPECT_TRUE(boxes->contains(QStringLiteral("注意：已修改资产分类，保存后条码将重新产生。")));
    dialog.close();
}

// Both cases load the same amounts and differ only in the id, so a difference in the results comes
// from the record being new or stored.
TEST_P(AttachDialogTest, ARecordWithoutIdCountsAsNewForTheValueBoxes)
{
    struct Case {
        const char* id;
        QString nav;          // after the cost
        QString remainMonth;  // after the years
    } cases[] = {
        {"", "900", "60"},   // new: the net value from cost and rate, the months from the years
        {"A1", "500.00", "34"}, // stored: only the months follow, from the unchanged net value (500 / 15)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AssetRecordPtr record = NewAssetRecord();
        record->dfAssetId = QString::fromLatin1(c.id);
        record->dfRemain = 0.1;
        record->dfFixYears = 4;
        // A net value of 500.00 that cost and rate would not give, so it shows whether the dialog
        // recalculated it or left it alone.
        record->dfNAV = Money::fromCents(50000);
        frm_Bus_AssetsStock dialog;
        dialog.inoutPPclsPro = record;
        // Fills the dialog without showing it; this test needs only the texts of the boxes.
        dialog.loadDialog();
        // For the new record the net value becomes 1000 × (1 − 0.1) = 900. The stored one keeps
        // its 500.00.
        box(dialog, "txtfMoney")->setText(QStringLiteral("1000"));
        EXPECT_EQ(box(dialog, "txtfNAV")->text(), c.nav);
        // Five years are 60 months, so the monthly amount is 900 / 60 = 15.00 in both cases. The
        // stored record's 500 / 15 is 33.3, and the part month counts as a whole one, which gives
        // 34.
        box(dialog, "txtfFixYears")->setText(QStringLiteral("5"));
        EXPECT_EQ(box(dialog, "txtfRemainMonth")->text(), c.remainMonth);
        // An amount, shown with two decimals as every amount is.
        EXPECT_EQ(box(dialog, "txtfMonthDepreciation")->text(), QStringLiteral("15.00"));
    }
}

// Confirms a good change and a bad one together, to show that the write-back takes all the boxes
// or none.
TEST_P(AttachDialogTest, AValueTheRecordRefusesKeepsTheDialogOpenAndTheRecordWhole)
{
    AssetRecordPtr record = NewAssetRecord();
    // The four required entries are present, so the refusal can only come from the value typed
    // below and not from an entry check.
    record->dfStyleId = QStringLiteral("C1");
    record->dfStoreSiteId = QStringLiteral("S1");
    record->dfDepartId = QStringLiteral("D1");
    record->dfModSpec = QStringLiteral("原名");
    record->dfService = 30;
    frm_Bus_AssetsStock dialog;
    dialog.inoutPPclsPro = record;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // This change is valid on its own. Were the boxes written one by one up to the failure, the
    // new name could already be in the record when the service value is refused.
    box(dialog, "txtfModSpec")->setText(QStringLiteral("新名"));
    box(dialog, "txtfService")->setText(QStringLiteral("9999999999")); // ten digits pass the box, not the field
    EXPECT_FALSE(dialog.confirm());
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // A refused confirm still counts as cancelled, so a caller that reads the flag does not take
    // the record as changed.
    EXPECT_TRUE(dialog.outPPIsCancel);
    EXPECT_EQ(record->dfModSpec, QStringLiteral("原名")) << "nothing written in part";
    EXPECT_EQ(record->dfService, 30);
    dialog.close();
}

TEMVORA_INSTANTIATE_DB_TEST(AttachDialogTest);

} // namespace
