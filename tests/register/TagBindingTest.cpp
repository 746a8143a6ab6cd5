// Binding real widgets to record fields and columns by tag, and the extension
// attribute grid with the code lists of the asset forms, on both engines.
#include "register/AssetRecord.h"
#include "register/ExtendAttributes.h"
#include "register/TagBinding.h"

#include "MessageRecorder.h"
#include "TestDb.h"
#include "TestTreePicker.h"

#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclButtonTextBox.h"
#include "controls/uclUseOfAssetSelect.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace temvora;

namespace {

// Builds a control the way the forms do: the object name carries a type prefix and the field, so
// txtfModSpec meets dfModSpec, and the Tag decides which walks pick it up. The form owns the
// widget, so callers must not delete it. Controls are walked in the order they are added here,
// which several tests depend on.
template <typename W>
W* add(QWidget* form, const char* name, const char* tag)
{
    auto* w = new W(form);
    w->setObjectName(QLatin1String(name));
    w->setProperty("Tag", QLatin1String(tag));
    return w;
}

} // namespace

class TagBindingTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // An ASSERT or a skip in the base SetUp leaves only that function, so without this check
        // the inserts would still run after a failed or skipped setup.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* sql : {"INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetName) VALUES ('U1', '办公')",
                                "INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetName) VALUES ('U2', '教学')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql)));
    }
};

// One record makes the whole round trip. Every kind of control is saved, the controls are then
// changed, and loading has to bring the values back from the record alone.
TEST_P(TagBindingTest, ControlsToARecordAndBack)
{
    QWidget form;
    auto* name = add<QLineEdit>(&form, "txtfModSpec", "|num2|save|cls|");
    auto* money = add<QLineEdit>(&form, "txtfMoney", "|num|cls|");
    // The bars are part of the match, so "|clsnone|" alone does not count as "|cls|". This box
    // carries both: it is saved with the others but left alone on loading.
    auto* remark = add<QPlainTextEdit>(&form, "txtfRemark", "|clsnone|enabled|cls|");
    auto* trade = add<QComboBox>(&form, "cmbfTradeType", "|cls|");
    trade->addItems({QString(), QStringLiteral("内贸"), QStringLiteral("外贸")});
    auto* device = add<QCheckBox>(&form, "chkfIsCheckDevice", "|cls|");
    auto* ordered = add<QDateEdit>(&form, "dtpfOrderDate", "|cls|");
    auto* booked = add<TAVIXuclDataSelect>(&form, "dtpfAccountDate", "|cls|");
    auto* picture = add<QLabel>(&form, "imgfPicture", "|cls|");
    auto* depart = add<TestTreePicker>(&form, "uclfDepart", "|cls|");
    // A picker fills two fields, an id and a name, and these two properties say which ones.
    depart->setProperty("TagID", QStringLiteral("dfDepartId"));
    depart->setProperty("TagName", QStringLiteral("dfDepartName"));
    auto* plain = add<uclButtonTextBox>(&form, "ubtfSupply", "|cls|"); // not a picker here
    plain->setTextName(QStringLiteral("ignored"));
    auto* use = add<uclUseOfAssetSelect>(&form, "uclfUseOfAsset", "|cls|");
    // The spelling differs in case from the member dfUseOfAssetId, yet the value arrives there, so
    // field names are matched without regard to case.
    use->setProperty("TagID", QStringLiteral("dfuseofassetID"));
    ASSERT_TRUE(use->outFFInitMe());
    // Its tag lacks "|cls|", so the text SN given below must not reach dfSerial.
    auto* untagged = add<QLineEdit>(&form, "txtfSerial", "|enabled|");

    name->setText(QStringLiteral("投影仪"));
    money->setText(QStringLiteral("3,000"));
    remark->setPlainText(QStringLiteral("三楼"));
    // Index 0 is the empty entry and 1 is 内贸, so 2 selects 外贸.
    trade->setCurrentIndex(2);
    device->setChecked(true);
    ordered->setDate(QDate(2024, 5, 6));
    booked->setText(QStringLiteral("2024-05-31"));
    // A picture label keeps its file path in the tooltip, and that is the text saved to and loaded
    // from dfPicture.
    picture->setToolTip(QStringLiteral("/tmp/p.jpg"));
    depart->setTextID(QStringLiteral("D1"));
    depart->setTextName(QStringLiteral("信息中心"));
    use->setTextID(QStringLiteral("U2"));
    untagged->setText(QStringLiteral("SN"));

    cls_Bus_AssetsStockPro r;
    test::MessageRecorder boxes;
    ASSERT_TRUE(SaveControlsToRecord(&form, r, QStringLiteral("|cls|")));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(r.dfModSpec, QStringLiteral("投影仪"));
    // Reading stops at the comma, so "3,000" gives 3, which is 300 cents and not 300000.
    EXPECT_EQ(r.dfMoney, Money::fromCents(300)) << "the leading number of 3,000";
    EXPECT_EQ(r.dfRemark, QStringLiteral("三楼"));
    EXPECT_EQ(r.dfTradeType, QStringLiteral("外贸"));
    EXPECT_TRUE(r.dfIsCheckDevice);
    EXPECT_EQ(r.dfOrderDate, QStringLiteral("2024-05-06"));
    EXPECT_EQ(r.dfAccountDate, QStringLiteral("2024-05-31"));
    EXPECT_EQ(r.dfPicture, QStringLiteral("/tmp/p.jpg"));
    EXPECT_EQ(r.dfDepartId, QStringLiteral("D1"));
    EXPECT_EQ(r.dfDepartName, QStringLiteral("信息中心"));
    EXPECT_EQ(r.dfUseOfAssetId, QStringLiteral("U2"));
    // The button box had a name set, but without a TagID it contributes nothing to the record.
    EXPECT_TRUE(r.dfSupply.isEmpty());
    EXPECT_TRUE(r.dfSerial.isEmpty());

    // Back into emptied controls; the "|clsnone|" box keeps its own text.
    for (QLineEdit* e : {name, money})
        e->clear();
    // This text differs from the 三楼 in the record, so a load that touched the box would show.
    remark->setPlainText(QStringLiteral("typed"));
    trade->setCurrentIndex(0);
    device->setChecked(false);
    ordered->setDate(QDate(2000, 1, 1));
    depart->setTextID(QString());
    use->setTextID(QString());
    r.dfTradeType = QStringLiteral("易货"); // not in the list: no selection
    ASSERT_TRUE(LoadRecordToControls(&form, r, QStringLiteral("|cls|")));
    EXPECT_EQ(name->text(), QStringLiteral("投影仪"));
    EXPECT_EQ(money->text(), QStringLiteral("3.00")) << "an amount shows its cents";
    EXPECT_EQ(remark->toPlainText(), QStringLiteral("typed"));
    // The combo stood at index 0 before the load, so -1 shows that an unknown value clears the
    // selection instead of leaving the old one.
    EXPECT_EQ(trade->currentIndex(), -1);
    EXPECT_TRUE(device->isChecked());
    EXPECT_EQ(ordered->date(), QDate(2024, 5, 6));
    EXPECT_EQ(picture->toolTip(), QStringLiteral("/tmp/p.jpg"));
    EXPECT_EQ(depart->TextID(), QStringLiteral("D1"));
    EXPECT_EQ(use->TextID(), QStringLiteral("U2"));
    // The test never sets this name. It follows from the id U2 through the row inserted in SetUp.
    EXPECT_EQ(use->TextName(), QStringLiteral("教学"));
}

// A save is not all or nothing: fields stored before the refused control keep their new values,
// and later ones are not reached. A caller that gets false therefore holds a partly filled record.
TEST_P(TagBindingTest, ARefusedValueStopsTheSaveAndSaysWhichControl)
{
    QWidget form;
    // The order of these three matters: one good value before the refused control and one after it
    // show where the walk stopped.
    add<QLineEdit>(&form, "txtfModSpec", "|cls|")->setText(QStringLiteral("A"));
    add<QLineEdit>(&form, "txtfService", "|cls|"); // empty, no "|num|": not a number
    add<QLineEdit>(&form, "txtfSerial", "|cls|")->setText(QStringLiteral("after"));
    cls_Bus_AssetsStockPro r;
    test::MessageRecorder boxes;
    EXPECT_FALSE(SaveControlsToRecord(&form, r, QStringLiteral("|cls|")));
    ASSERT_EQ(boxes.count(), 1);
    // The message ends with the control's object name, which tells the operator which box to
    // correct.
    EXPECT_TRUE(boxes.texts().first().endsWith(QStringLiteral("[Field:txtfService]")));
    EXPECT_EQ(r.dfModSpec, QStringLiteral("A"));
    EXPECT_TRUE(r.dfSerial.isEmpty()) << "the walk stops at the failure";

    // With "|num|" the empty box stores 0; a name that is no field stops too.
    form.findChild<QLineEdit*>(QStringLiteral("txtfService"))->setProperty("Tag", QStringLiteral("|num|cls|"));
    EXPECT_TRUE(SaveControlsToRecord(&form, r, QStringLiteral("|cls|")));
    // Added only after the successful save, because this control would make that walk fail as
    // well.
    add<QLineEdit>(&form, "txtfNoSuchField", "|cls|");
    boxes.clear();
    EXPECT_FALSE(LoadRecordToControls(&form, r, QStringLiteral("|cls|")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("[Field:txtfNoSuchField]")));
}

// Here the target is a list of column names with their values instead of a record. Saving only
// reads the recordset's columns and collects the values; writing them takes a separate statement.
TEST_P(TagBindingTest, ControlsToColumnsAndBack)
{
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fAuditorId) VALUES "
                                         "('C1', 'T', NULL, 'admin')")));
    // The rows are read before the UPDATE below and are not refreshed by it, so the later load
    // shows the inserted values: T as the title, not 年终盘点.
    const Recordset rs = db().query(QStringLiteral("SELECT * FROM tStockCheck"));
    ASSERT_TRUE(rs.isOpen());
    QWidget form;
    auto* title = add<QLineEdit>(&form, "txtfMainTitle", "|save|");
    auto* nameBox = add<QComboBox>(&form, "cmbfName", "|save|");
    nameBox->setEditable(true);
    auto* date = add<TAVIXuclDataSelect>(&form, "dtpfDate", "|save|");
    auto* over = add<QCheckBox>(&form, "chkfIsOver", "|save|");
    auto* auditor = add<TestTreePicker>(&form, "uclfAuditor", "|save|"); // no TagID: not bound
    title->setText(QStringLiteral("年终盘点"));
    nameBox->setCurrentText(QStringLiteral("全部"));
    date->setText(QStringLiteral("abc"));
    over->setChecked(true);
    auditor->setTextID(QStringLiteral("someone"));

    ColumnValues out;
    ASSERT_TRUE(SaveControlsToFields(&form, rs, out, QStringLiteral("|save|")));
    // Columns come in the order the controls were added, and the values run parallel to them. The
    // UPDATE binds by position, so its four placeholders have to name the columns in this same
    // order. The picker without TagID adds no entry.
    EXPECT_EQ(out.columns, QStringList({"fMainTitle", "fName", "fDate", "fIsOver"}));
    // The lookup by column name ignores case.
    EXPECT_EQ(out.value(QStringLiteral("fmaintitle")).toString(), QStringLiteral("年终盘点"));
    EXPECT_TRUE(out.value(QStringLiteral("fDate")).isNull()) << "a text that is no date saves Null";
    EXPECT_EQ(out.value(QStringLiteral("fIsOver")).toInt(), 1);
    // The values go into a statement as they are.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStockCheck SET fMainTitle = ?, fName = ?, fDate = ?, fIsOver = ? "
                                         "WHERE fCheckID = 'C1'"),
                          out.values))
        << db().lastError().toStdString();

    // Loading: a Null column gives empty text; a picker without TagID is emptied.
    title->setText(QStringLiteral("x"));
    LoadFieldsToControls(&form, rs, QStringLiteral("|save|"));
    EXPECT_EQ(title->text(), QStringLiteral("T"));
    EXPECT_TRUE(nameBox->currentText().isEmpty());
    EXPECT_TRUE(date->text().isEmpty());
    EXPECT_FALSE(over->isChecked());
    // The column holds admin, but an unbound picker does not show it. It also loses the id it had,
    // so no stale choice remains.
    EXPECT_TRUE(auditor->TextID().isEmpty());

    add<QLineEdit>(&form, "txtfNoColumn", "|save|");
    test::MessageRecorder boxes;
    EXPECT_FALSE(SaveControlsToFields(&form, rs, out, QStringLiteral("|save|")));
    // The line break in front of the name shows that the control is named at the start of its own
    // line in the message.
    EXPECT_TRUE(boxes.contains(QStringLiteral("\ntxtfNoColumn")));
}

// A category's extension slots become grid rows, a label in column 0 and a value in column 1.
// Record values are then moved in and out by slot name.
TEST_P(TagBindingTest, AttributeGridShowsTheCategorysOwnSlots)
{
    // The slots of P are inserted as fid 1, 3, 2, so the expected rows cannot come from insertion
    // order. C lies below P but has no slots of its own, and N has a slot but a path of one part
    // only.
    for (const char* sql :
         {"INSERT INTO tStyle (fStyleID, fStyleName, fParentIDPath) VALUES ('P', '电子设备', 'A.P')",
          "INSERT INTO tStyle (fStyleID, fStyleName, fParentIDPath) VALUES ('C', '电脑', 'A.P.C')",
          "INSERT INTO tStyle (fStyleID, fStyleName, fParentIDPath) VALUES ('N', '无路径', 'N')",
          "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('1', 'P', 'fExtend01', '电压')",
          "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('3', 'P', 'FEXTEND07', '内存')",
          "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('2', 'P', 'fExtend01', '额定电压')",
          "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('4', 'N', 'fExtend02', 'x')"})
        ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString();
    SpreadGrid grid;
    // Having nothing to show is not an error: an empty id, an unknown id, C and N each return true
    // with no rows and the headers in place. C staying empty shows that slots are not inherited
    // from the parent.
    for (const char* id : {"", "nothing", "C", "N"}) {
        ASSERT_TRUE(LoadExtendAttributes(QLatin1String(id), &grid)) << id;
        EXPECT_EQ(grid.maxRows(), 0) << id;
        EXPECT_EQ(grid.headerText(0), QStringLiteral("属性名"));
        EXPECT_EQ(grid.headerText(1), QStringLiteral("值"));
    }
    ASSERT_TRUE(LoadExtendAttributes(QStringLiteral("P"), &grid));
    ASSERT_EQ(grid.maxRows(), 3);
    // The grid takes the column first and then the row, with data rows counted from 1.
    EXPECT_EQ(grid.getText(0, 1), QStringLiteral("电压"));
    EXPECT_EQ(grid.getText(0, 2), QStringLiteral("额定电压"));
    EXPECT_EQ(grid.getText(0, 3), QStringLiteral("内存"));
    // Zero width hides the third column from the user.
    EXPECT_EQ(grid.colWidth(2), 0.0);

    cls_Bus_AssetsStockPro r;
    r.dfExtend07 = QStringLiteral("16 GB");
    ASSERT_TRUE(LoadRecordToExtendGrid(r, &grid));
    // The slot was entered as FEXTEND07, so the match to dfExtend07 ignores case.
    EXPECT_EQ(grid.getText(1, 3), QStringLiteral("16 GB"));
    // Rows 1 and 2 both name fExtend01. Saving goes from top to bottom, so 220V is stored first
    // and then replaced by 380V.
    grid.setText(1, 1, QStringLiteral("220V"));
    grid.setText(1, 2, QStringLiteral("380V"));
    ASSERT_TRUE(SaveExtendGridToRecord(r, &grid));
    EXPECT_EQ(r.dfExtend01, QStringLiteral("380V")) << "the later row with the same slot wins";

    // A slot that names no extension column is refused, not written.
    grid.setCol(1);
    grid.setRow(1);
    // The tag goes to the current cell, chosen by column and row just before. The value cell's tag
    // names the slot that saving writes to, and fMoney is a real field of the record, so only a
    // check for extension columns can refuse it.
    grid.setCellTag(QStringLiteral("fMoney"));
    QString error;
    EXPECT_FALSE(SaveExtendGridToRecord(r, &grid, &error));
    EXPECT_FALSE(error.isEmpty());
    // The amount still has its default value, so the refusal came before any write.
    EXPECT_EQ(r.dfMoney, Money());
}

// The combos are found by object name on the form, so the names given here have to match what the
// filling code looks for.
TEST_P(TagBindingTest, CodeListsOfTheAssetForms)
{
    QWidget form;
    auto* names = add<QComboBox>(&form, "cmbfPurchaseModeName", "");
    auto* ids = add<QComboBox>(&form, "cmbfPurchaseId", "");
    auto* trade = add<QComboBox>(&form, "cmbfTradeType", "");
    ASSERT_TRUE(FillPurchaseModeCombos(&form));
    // The second call tells the two behaviours apart: the purchase combos are refilled and keep
    // one entry per mode, while the trade types grow from 3 entries to 6.
    ASSERT_TRUE(FillPurchaseModeCombos(&form));
    const int modes = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tPurchaseMode")).toInt();
    ASSERT_GT(modes, 0);
    EXPECT_EQ(names->count(), modes);
    ASSERT_EQ(ids->count(), modes);
    // The two combos are parallel lists: entry i of both must come from the same table row,
    // because a form uses the index of one to find the other.
    for (int i = 0; i < modes; ++i)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fPurchaseModeName FROM tPurchaseMode WHERE fPurchaseModeID = ?"),
                              {ids->itemText(i)})
                      .toString(),
                  names->itemText(i));
    EXPECT_EQ(trade->count(), 6) << "the trade types are appended on every call";
    EXPECT_EQ(trade->itemText(2), QStringLiteral("外贸"));

    // Four rows give two titles: the repeated one appears once and the NULL one is left out.
    for (const char* sql : {"INSERT INTO tStockCheck (fCheckID, fMainTitle) VALUES ('1', '2024年终盘点')",
                            "INSERT INTO tStockCheck (fCheckID, fMainTitle) VALUES ('2', '2024年终盘点')",
                            "INSERT INTO tStockCheck (fCheckID, fMainTitle) VALUES ('3', '半年盘点')",
                            "INSERT INTO tStockCheck (fCheckID, fMainTitle) VALUES ('4', NULL)"})
        ASSERT_TRUE(db().exec(QString::fromUtf8(sql)));
    QComboBox titles;
    // An entry from before the call must be gone afterwards, so filling replaces the list.
    titles.addItem(QStringLiteral("old"));
    ASSERT_TRUE(FillMainTitleCombo(&titles, db()));
    QStringList got;
    for (int i = 0; i < titles.count(); ++i)
        got << titles.itemText(i);
    // Sorting first keeps the order of the combo out of the comparison.
    got.sort();
    EXPECT_EQ(got, QStringList({"2024年终盘点", "半年盘点"}));
}

// Tests written with TEST_P run only for the parameters instantiated here, so a new fixture needs
// a line like this too.
TEMVORA_INSTANTIATE_DB_TEST(TagBindingTest);
