// The asset entry form driven through its real widgets on both engines: adding
// one asset and a batch, editing, viewing, deleting with attached assets, a save
// that fails half-way, the live value recalculation and the keys.
#include "EntryFormFixture.h"
#include "WhenShown.h"

#include "register/TagBinding.h"
#include "assets/forms/AssetFormsRegistration.h"
#include "assets/forms/AttachedAssetsTab.h"
#include "assets/forms/frm_Bus_AssetsStock.h"
#include "assets/frm_bus_AssetNewMode.h"
#include "formkit/FormRegistry.h"
#include "controls/uclProgressWithCaption.h"
#include "formkit/ControlsByTag.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "search/frm_Comm_PowerSearchNew.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

namespace temvora::test {
namespace {

// Every bound control's value as the operator sees it; numbers compared as numbers.
std::map<QString, QString> shownValues(QWidget* form)
{
    std::map<QString, QString> values;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString tag = TagOf(w);
        // The word in the tag marks a control as bound to the record; captions, buttons and inner
        // widgets without it are passed over.
        if (!TagHasWord(tag, QStringLiteral("|cls|")))
            continue;
        // The first cast that fits decides how the value is read. A combo picker gives its id
        // rather than the name shown, an invalid date gives an empty text, and a control of
        // another kind is left out.
        QString v;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            v = e->text();
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            v = e->toPlainText();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            v = c->currentText();
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            v = c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* d = qobject_cast<TAVIXuclDataSelect*>(w))
            v = d->date().toString(Qt::ISODate);
        else if (auto* p = qobject_cast<ComboPicker*>(w))
            v = p->TextID();
        else
            continue;
        // Makes "190" and "190.00" equal, while an empty box stays empty and does not turn into 0.
        // QString::number keeps six significant digits, so larger amounts are compared at that
        // precision.
        if (TagHasWord(tag, QStringLiteral("|num|")) && !v.isEmpty())
            v = QString::number(v.toDouble());
        values[w->objectName()] = v;
    }
    return values;
}

// The tests follow the form through EntryState(): 1 adding, 2 an existing asset opened, 3 saved, 4
// cancelled, 5 deleted. OprationIt() takes matching codes, of which 2 reopens a saved entry for
// editing, 3 saves and 5 deletes.
class EntryFormBehaviour : public EntryFormTest {
protected:
    // Saves a new, non-batch entry and returns the id the save gave it. A batch needs one more
    // answer in front, because its save first asks whether to list the batch. The state is checked
    // with EXPECT, as the function returns a value, and a failure prints the boxes that came up.
    QString saveSingle(frm_Bus_AssetsStockNew& form)
    {
        boxes.answers = {MsgResult::Ok, MsgResult::No}; // saved; do not go on adding
        toolbar(form, "save");
        EXPECT_EQ(form.EntryState(), 3) << boxes.texts().join(QLatin1Char('|')).toStdString();
        return text(&form, "txtfAssetId");
    }
};

// Compares the same asset as typed, as stored and as loaded into a second window, so a field lost
// on the way in or on the way out shows up.
TEST_P(EntryFormBehaviour, AddsOneAssetTypedIntoTheFormAndShowsItAgain)
{
    auto form = open(1);
    ASSERT_EQ(form->EntryState(), 1);
    EXPECT_EQ(text(form.get(), "txtfUserName"), QStringLiteral("张三"));
    fillEntry(*form);
    EXPECT_EQ(text(form.get(), "txtfRemain"), QStringLiteral("0.05")) << "the category's residual rate";
    EXPECT_EQ(text(form.get(), "txtfFixYears"), QStringLiteral("5"));
    // 12000 less the residual 5 % is 11400, spread over 5 x 12 = 60 months: 190.
    EXPECT_EQ(text(form.get(), "txtfMonthDepreciation"), QStringLiteral("190"));
    // A net value the operator corrects is stored as typed.
    type(form.get(), "txtfNAV", QStringLiteral("11000"));
    // The form would calculate 11400 and 60 by itself, so 11000 and 58 in the table can only be
    // the typed values.
    type(form.get(), "txtfRemainMonth", QStringLiteral("58"));
    const QString id = saveSingle(*form);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fNAV FROM tAssetsStock")).toDouble(), 11000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fRemainMonth FROM tAssetsStock")).toInt(), 58);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(boxes.contains(QStringLiteral("是否继续新增？")));
    // The category's head NB, then its counter value 1 padded to eight digits.
    EXPECT_EQ(text(form.get(), "txtfBarCode"), QStringLiteral("NB00000001")) << "drawn from the category";
    EXPECT_FALSE(child<QWidget>(form.get(), "txtfModSpec")->isEnabled()) << "saved: fields locked";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {id}).toString(),
              QStringLiteral("1"));
    // Taken from the saved window before it goes, so values filled in by the save, such as the
    // barcode, are compared as well.
    const auto typed = shownValues(form.get());
    // The first window is destroyed, so what the second one shows has to come from the database.
    form.reset();

    auto again = open(2, id);
    EXPECT_EQ(again->EntryState(), 2);
    EXPECT_FALSE(again->Frame2->isEnabled());
    const auto shown = shownValues(again.get());
    // A control missing from the second window makes at() throw, which fails the test instead of
    // passing over the field.
    for (const auto& [name, value] : typed) {
        if (name != QLatin1String("txtfTotalDepreciation")) { // display only: a stored 0 shows "0.00"
            EXPECT_EQ(shown.at(name), value) << name.toStdString();
        }
    }
    EXPECT_EQ(text(again.get(), "txtfModSpec"), QStringLiteral("ThinkPad X1"));
    EXPECT_EQ(child<QPlainTextEdit>(again.get(), "txtfRemark")->toPlainText(), QStringLiteral("备用机"));
    EXPECT_EQ(child<ComboPicker>(again.get(), "uksKeeper")->TextID(), QStringLiteral("K1"));
    // C1 has a single attribute row. Column 0 holds its name and column 1 its value, and
    // tStyleExtendDscp ties the name to the column fExtend03, where the value is looked up below.
    ASSERT_EQ(again->fpSpread1->maxRows(), 1);
    EXPECT_EQ(again->fpSpread1->getText(0, 1), QStringLiteral("内存"));
    EXPECT_EQ(again->fpSpread1->getText(1, 1), QStringLiteral("16G"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fExtend03 FROM tAssetsStock WHERE fAssetId = ?"), {id}).toString(),
              QStringLiteral("16G"));
}

// Goes back and forth between the first two tabs before saving. The counters in tStyle then show
// whether a step used up a barcode number.
TEST_P(EntryFormBehaviour, SteppingThroughTheTabsDrawsNoBarcodeAndAnAttachedAssetGetsItsMonths)
{
    auto form = open(1);
    fillEntry(*form);
    // The tips of the two net-value fields; the copies box the form never reads is not offered.
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txtfNAV")->toolTip().startsWith(QStringLiteral("新增资产时，净值")));
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txtfRemainMonth")->toolTip().startsWith(QStringLiteral("新增资产时，剩余月份")));
    EXPECT_FALSE(child<QWidget>(form.get(), "txtfNumber")->isVisible());
    EXPECT_FALSE(child<QWidget>(form.get(), "UpDown1")->isVisible());

    form->stepNext();
    ASSERT_EQ(form->SSTab1->currentIndex(), 1);
    // An attached asset added through the page's own dialog.
    whenShown<frm_Bus_AssetsStock>([](frm_Bus_AssetsStock* d) {
        // The category is written straight into the dialog's boxes, id and name. It is C2, so the
        // attached asset draws its barcode from another counter than the main one.
        d->findChild<QLineEdit*>(QStringLiteral("txtfStyleID"))->setText(QStringLiteral("C2"));
        d->findChild<QLineEdit*>(QStringLiteral("txtfStyleName"))->setText(QStringLiteral("显示器"));
        d->findChild<QLineEdit*>(QStringLiteral("txtfModSpec"))->setText(QStringLiteral("Dock"));
        d->findChild<QLineEdit*>(QStringLiteral("txtfMoney"))->setText(QStringLiteral("300"));
        QTest::mouseClick(d->imgEnter(), Qt::LeftButton);
    });
    QTest::mouseClick(form->attachTab->imgAssetAdd(), Qt::LeftButton);
    // The main record and the attached one. The check directly after the click relies on the
    // dialog having closed by then.
    ASSERT_EQ(form->collection().Count(), 2);
    // Ends on the first tab after three more steps, without reaching the barcode page.
    form->stepPrevious();
    form->stepNext();
    form->stepPrevious();
    ASSERT_EQ(form->SSTab1->currentIndex(), 0);
    saveSingle(*form);

    // One barcode per asset, drawn at the save: none lost to the steps.
    EXPECT_EQ(text(form.get(), "txtfBarCode"), QStringLiteral("NB00000001"));
    // The counter started at 1 and one number was drawn. Any number used up by a step would leave
    // it above 2.
    EXPECT_EQ(count(QStringLiteral("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = 'C1'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = 'C2'")), 2);
    // Both assets have the category's five years: 60 months remain for each.
    EXPECT_EQ(count(QStringLiteral("SELECT fRemainMonth FROM tAssetsStock WHERE fParentAssetID = '' OR "
                                   "fParentAssetID IS NULL")),
              60);
    // C2's own 3 years would give 36 months; 60 shows that the attached asset goes by the years of
    // the entry.
    EXPECT_EQ(count(QStringLiteral("SELECT fRemainMonth FROM tAssetsStock WHERE fParentAssetID <> ''")), 60);
}

// Saves 50 copies of a main asset and of one attached asset, 100 rows in all. It checks that the
// rows pair up copy by copy and carry the barcodes and serials shown on the form, then saves the
// same window again to see that rows are updated and not added.
TEST_P(EntryFormBehaviour, BatchOfFiftyWithAnAttachedAssetIsOneBatchOfRows)
{
    const int n = 50;
    auto form = open(1, {}, n, false, true);
    // A batch shows the number of copies and hides the single barcode box, since its barcodes have
    // a grid of their own.
    EXPECT_TRUE(child<QWidget>(form.get(), "txtAddNum")->isVisible());
    EXPECT_FALSE(child<QWidget>(form.get(), "txtfBarCode")->isVisible());
    fillEntry(*form);
    form->stepNext();
    ASSERT_EQ(form->SSTab1->currentIndex(), 1);
    attach(*form, QStringLiteral("Dock"));
    form->stepNext();
    ASSERT_EQ(form->SSTab1->currentIndex(), 2);
    // One row per copy and one column per record, the main asset first.
    ASSERT_EQ(form->fpsBarcode->maxRows(), n);
    ASSERT_EQ(form->fpsBarcode->maxCols(), 2);
    EXPECT_EQ(form->fpsBarcode->headerText(2), QStringLiteral("Dock(显示器)"));
    // Kept column by column, so index k - 1 is the barcode of main copy k; the attached asset's
    // barcodes follow from index 50.
    QStringList shownBarcodes;
    for (int c = 1; c <= 2; ++c)
        for (int k = 1; k <= n; ++k)
            shownBarcodes << form->fpsBarcode->getText(c, k);
    form->stepNext();
    ASSERT_EQ(form->SSTab1->currentIndex(), 3);
    // Copies 1 and 3 get a serial and copy 2 does not, so a serial that slipped to a neighbouring
    // copy would be noticed.
    for (int k : {1, 3}) {
        form->fpsSerial->setText(1, k, QStringLiteral("SN-%1").arg(k));
        // The change signal is emitted by hand, so that the text counts as an edited cell.
        emit form->fpsSerial->change(1, k);
    }

    // Stays -1 if the listing never opens, which fails the comparison below.
    int listed = -1;
    // Set up before the save, because the listing opens while the save is still running. It waits
    // up to five seconds for rows; running out of time needs no check of its own, as the row count
    // is compared later.
    whenShown<frm_Comm_PowerSearchNew>([&](frm_Comm_PowerSearchNew* search) {
        (void)QTest::qWaitFor([search] { return search->fpSpread1->maxRows() > 0; }, 5000);
        listed = search->fpSpread1->maxRows();
        search->close();
    });
    boxes.answers = {MsgResult::Yes, MsgResult::Ok, MsgResult::No}; // list the batch; saved; no more adding
    toolbar(*form, "save");
    ASSERT_EQ(form->EntryState(), 3) << boxes.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 2 * n);
    const QString batch = text(form.get(), "txtfAddBatchNo");
    EXPECT_TRUE(batch.startsWith(QLatin1String("Add"))) << batch.toStdString();
    EXPECT_EQ(batch.size(), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAddBatchNo = ?"), {batch}), 2 * n);
    EXPECT_EQ(listed, 2 * n) << "the listing shows the batch";
    // Main and attached assets together: no barcode may occur twice among the 100 rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT fBarCode) FROM tAssetsStock")), 2 * n);
    // Counts the attached rows whose parent id names exactly one row that has no parent itself.
    // All 50 must qualify.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock a WHERE a.fParentAssetID <> '' AND "
                                   "(SELECT COUNT(*) FROM tAssetsStock m WHERE m.fAssetId = a.fParentAssetID AND "
                                   "m.fParentAssetID = '') = 1")),
              n)
        << "every attached row names a main row";
    // There are 50 attached rows, each with a main row as parent. With 50 different parents no two
    // can share one, so they pair off one to one.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(DISTINCT fParentAssetID) FROM tAssetsStock WHERE fParentAssetID <> ''")), n)
        << "copy k of the attached asset belongs to copy k of the main asset";
    // The save writes the new ids into the copies held by the form, which is how each copy's row
    // is found here.
    const auto main = form->collection().Item(1);
    for (int k = 1; k <= n; ++k) {
        const auto copy = main->dClsSubProperty.Item(k);
        const Recordset rs = db().query(QStringLiteral("SELECT fBarCode, fSerial FROM tAssetsStock WHERE fAssetId = ?"),
                                        {copy->dfAssetId});
        ASSERT_EQ(rs.recordCount(), 1);
        // Copy k is compared with the barcode seen before the save: copy 3 with index 2, for
        // example.
        EXPECT_EQ(rs.textAt(0, 0), shownBarcodes[k - 1]) << "barcodes shown are the ones stored";
        // Copies other than 1 and 3 must have an empty serial; spaces around the stored text do
        // not count.
        EXPECT_EQ(rs.textAt(0, 1).trimmed(), k == 1 || k == 3 ? QStringLiteral("SN-%1").arg(k) : QString());
    }

    // A second save of the same window updates the rows of the first.
    ASSERT_TRUE(form->OprationIt(2));
    type(form.get(), "txtfMoney", QStringLiteral("9000"));
    // Do not list the batch; saved. The question about adding more does not belong to an edit, so
    // no third answer is queued.
    boxes.answers = {MsgResult::No, MsgResult::Ok};
    toolbar(*form, "save");
    ASSERT_EQ(form->EntryState(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 2 * n);
    // The new price reaches the 50 main rows. The attached rows keep their own 300, so the count
    // is 50 and not 100.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fMoney = 9000")), n);
    EXPECT_EQ(text(form.get(), "txtfAddBatchNo"), batch) << "the batch keeps its number";
}

// Changes the price of a stored asset and checks the recalculated figures on the form and in the
// row.
TEST_P(EntryFormBehaviour, EditUpdatesTheRowInPlaceWithTheValuesRecalculated)
{
    QString id;
    {
        auto form = open(1);
        fillEntry(*form);
        id = saveSingle(*form);
    }
    auto form = open(2, id);
    type(form.get(), "txtfMoney", QStringLiteral("24000"));
    // 24000 x 0.95 / 60 = 380.
    EXPECT_EQ(text(form.get(), "txtfMonthDepreciation"), QStringLiteral("380"));
    // An edit leaves the net value at 11400, and 11400 / 380 = 30 months. In a new entry a changed
    // price would change the net value too.
    EXPECT_EQ(text(form.get(), "txtfRemainMonth"), QStringLiteral("30")) << "from the unchanged net value";
    // The first save asked about adding more; without clearing, its text would still be found by
    // the check below.
    boxes.clear();
    boxes.answers = {MsgResult::Ok};
    toolbar(*form, "save");
    ASSERT_EQ(form->EntryState(), 3);
    EXPECT_FALSE(boxes.contains(QStringLiteral("是否继续新增？"))) << "not a new entry";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 1);
    const Recordset rs = db().query(
        QStringLiteral(
            "SELECT fMoney, fMonthDepreciation, fRemainMonth, fBarCode FROM tAssetsStock WHERE fAssetId = ?"),
        {id});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fMoney")), 24000);
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fMonthDepreciation")), 380);
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fRemainMonth")), 30);
    EXPECT_EQ(rs.text(QStringLiteral("fBarCode")), QStringLiteral("NB00000001")) << "an edit keeps its barcode";
}

// Opens a stored asset read-only and tries each way into editing: the fields, the toolbar, the
// attached page, the operation codes and a key.
TEST_P(EntryFormBehaviour, ViewerModeLeavesNothingEditable)
{
    QString id;
    {
        auto form = open(1);
        fillEntry(*form);
        id = saveSingle(*form);
    }
    auto form = open(2, id, 0, true);
    EXPECT_EQ(text(form.get(), "txtfModSpec"), QStringLiteral("ThinkPad X1"));
    EXPECT_EQ(form->EntryState(), 2);
    // Goes by the tag that marks controls which are switched with the mode, so a tagged control
    // added to the form later is covered without a change here.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!TagHasWord(TagOf(w), QStringLiteral("|enabled|")))
            continue;
        // The date control is asked through its own Enabled() and not through the widget's flag.
        if (auto* d = qobject_cast<TAVIXuclDataSelect*>(w)) {
            EXPECT_FALSE(d->Enabled()) << w->objectName().toStdString();
        } else if (qobject_cast<QLabel*>(w) == nullptr) { // picture slots show, they take no input
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    }
    for (QAction* a : form->Toolbar1->actions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(form->attachTab->imgAssetAdd()->isEnabled());
    // Yes is queued so that a refusal below cannot come from a question answered with No.
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    // Add, edit, save and delete. Cancel, code 4, is not among them.
    for (int code : {1, 2, 3, 5})
        EXPECT_FALSE(form->OprationIt(code)) << code;
    auto* box = child<QLineEdit>(form.get(), "txtfModSpec");
    // The key must not bring the box back to life.
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 1);
}

// Deletes a main asset with one attached asset three times: with a repair on the attached one,
// with a repair on the main one, and with none. Either both rows go or both stay.
TEST_P(EntryFormBehaviour, DeleteTakesTheAttachedAssetsAlongUnlessOneHasHistory)
{
    enum class History { None, OnMain, OnAttached };
    for (const History history : {History::OnAttached, History::OnMain, History::None}) {
        SCOPED_TRACE(int(history));
        // The refused rounds leave their rows behind, so each round starts by emptying both
        // tables. That also frees the fixed repair id RP1 for the next round.
        db().exec(QStringLiteral("DELETE FROM tAssetsStock"));
        db().exec(QStringLiteral("DELETE FROM tRepair"));
        QString id, attachedId;
        {
            auto form = open(1);
            fillEntry(*form);
            form->stepNext();
            const auto dock = attach(*form, QStringLiteral("Dock"));
            id = saveSingle(*form);
            // The record returned by attach() is the one the form saved, so its first copy now
            // carries the id of the attached row.
            attachedId = dock->dClsSubProperty.Item(1)->dfAssetId;
        }
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fParentAssetID = ?"), {id}), 1);
        // A row in tRepair is what counts as history here; its fAssetId decides which of the two
        // assets is in use.
        if (history != History::None) {
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId) VALUES ('RP1', ?)"),
                                  {history == History::OnMain ? id : attachedId}))
                << db().lastError().toStdString();
        }
        auto form = open(2, id);
        EXPECT_EQ(form->attachTab->fpsAttach()->getText(2, 1).isEmpty(), false) << "the attached asset is listed";
        boxes.clear();
        boxes.answers = {MsgResult::Ok, MsgResult::Yes, MsgResult::Ok}; // saved; delete it; in use
        // Saved first, so that the delete is started from the saved state.
        toolbar(*form, "save");
        const bool deleted = form->OprationIt(5);
        EXPECT_EQ(deleted, history == History::None);
        // With history the answer is 2: a repair on the attached asset alone also protects the
        // main row.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), deleted ? 0 : 2);
        if (deleted) {
            EXPECT_EQ(form->EntryState(), 5);
            EXPECT_TRUE(text(form.get(), "txtfModSpec").isEmpty());
        } else {
            EXPECT_TRUE(boxes.contains(QStringLiteral("该数据已经被系统使用，不能进行删除操作！")));
        }
    }
}

// Lets the database refuse a row in the middle of a batch, checks that neither the tables nor the
// form keep traces of the attempt, then saves the same input again without the obstacle.
TEST_P(EntryFormBehaviour, ASaveFailingHalfWayLeavesNoRowAndKeepsTheInput)
{
    // The trigger refuses an insert once two rows are in, so a batch of three fails at its last
    // row, after two inserts that have to be undone. SQLite holds the condition in the trigger
    // itself, while PostgreSQL needs a function for it.
    if (isSqlite()) {
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE TRIGGER forced_failure BEFORE INSERT ON tAssetsStock WHEN (SELECT COUNT(*) FROM tAssetsStock) >= 2 "
            "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
    } else {
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE FUNCTION forced_failure() RETURNS trigger AS $$ BEGIN IF (SELECT COUNT(*) FROM tAssetsStock) >= 2 "
            "THEN RAISE EXCEPTION 'forced failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER forced_failure BEFORE INSERT ON tAssetsStock FOR EACH "
                                                "ROW EXECUTE FUNCTION forced_failure()")));
    }
    // Ids and batch numbers are drawn from counters in T_SysNo. They are read before the attempt,
    // because a rollback has to put these back too and not just the asset rows.
    const QString counters = QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = ?");
    const int idsBefore = count(counters, {QStringLiteral("tAssetsStock")});
    const int batchesBefore = count(counters, {QStringLiteral("AddBatchNo")});

    auto form = open(1, {}, 3, false, true);
    fillEntry(*form);
    // A single answer, for the box that reports the error.
    boxes.answers = {MsgResult::Ok};
    toolbar(*form, "save");
    EXPECT_TRUE(boxes.contains(QStringLiteral("forced failure"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 0);
    EXPECT_EQ(count(counters, {QStringLiteral("tAssetsStock")}), idsBefore) << "no id drawn for good";
    EXPECT_EQ(count(counters, {QStringLiteral("AddBatchNo")}), batchesBefore);
    EXPECT_EQ(form->EntryState(), 1) << "still adding";
    EXPECT_EQ(text(form.get(), "txtfModSpec"), QStringLiteral("ThinkPad X1"));
    EXPECT_TRUE(child<QWidget>(form.get(), "txtfModSpec")->isEnabled());
    EXPECT_TRUE(text(form.get(), "txtfAddBatchNo").isEmpty());
    // No copy may keep an id whose row was rolled back, since the same records are saved again
    // below.
    for (const auto& copy : form->collection().Item(1)->dClsSubProperty)
        EXPECT_TRUE(copy->dfAssetId.isEmpty());

    // PostgreSQL names a trigger together with its table, SQLite by the trigger name alone.
    ASSERT_TRUE(db().execRaw(QStringLiteral("DROP TRIGGER forced_failure")
                             + (isSqlite() ? QString() : QStringLiteral(" ON tAssetsStock"))));
    // Do not list the batch; saved; no more adding.
    boxes.answers = {MsgResult::No, MsgResult::Ok, MsgResult::No};
    toolbar(*form, "save");
    EXPECT_EQ(form->EntryState(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT fBarCode) FROM tAssetsStock")), 3);
}

// Runs the same inputs through key presses and through setText(). A line edit reports the latter
// as changed but not as edited by the user, so both ways have to reach the calculation.
TEST_P(EntryFormBehaviour, ValuesFollowTheirSourcesWhetherTypedOrSetByCode)
{
    auto form = open(1);
    struct Case {
        const char* money;
        const char* remain;
        const char* years;
        const char* monthly;
        const char* nav;
        const char* months;
    };
    // Net value is money x (1 - rate), months are years x 12, and the monthly amount is net value
    // / months. For the first row that is 1200 x 0.9 = 1080, 48 months and 22.5. A rate of 1
    // leaves nothing to write off, so net value and monthly amount are 0 while the 60 months
    // remain. With 0 years there is nothing to divide by: months and monthly amount are 0, and the
    // net value is still 800 x 0.8 = 640.
    const Case cases[] = {
        {"1200", "0.1", "4", "22.5", "1080.00", "48"},
        {"1000", "0", "10", "8.33", "1000.00", "120"},
        {"500", "1", "5", "0", "0.00", "60"},
        {"800", "0.2", "0", "0", "640.00", "0"},
    };
    for (const bool typed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.money) + (typed ? " typed" : " set"));
            // Each case starts from the values of the one before it, so all three sources are
            // entered before the results are read.
            const std::pair<const char*, const char*> order[] = {
                {"txtfFixYears", c.years}, {"txtfRemain", c.remain}, {"txtfMoney", c.money}};
            for (const auto& [box, value] : order) {
                if (typed)
                    type(form.get(), box, QLatin1String(value));
                else
                    child<QLineEdit>(form.get(), box)->setText(QLatin1String(value));
            }
            // The monthly amount is shown without trailing zeros and rounded to cents, 1000 / 120
            // as 8.33, while the net value has two decimals throughout.
            EXPECT_EQ(text(form.get(), "txtfMonthDepreciation"), QLatin1String(c.monthly));
            EXPECT_EQ(text(form.get(), "txtfNAV"), QLatin1String(c.nav));
            EXPECT_EQ(text(form.get(), "txtfRemainMonth"), QLatin1String(c.months));
        }
    }
    // The start month warning: an account date outside this month while the net
    // value is in use, once per month picked.
    boxes.clear();
    // The date is typed key by key, yet one box is expected and not one per key.
    typeDate(form.get(), "dtpfAccountDate", QDate::currentDate().addMonths(-3).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("非当月新增资产，请修改净值和剩余月份！")));
}

// Follows one untouched entry through a refused save, a refused step, a close that is declined, a
// cancel by Esc and finally a close by Ctrl+End.
TEST_P(EntryFormBehaviour, KeysFollowTheStateAndAClosingEntryAsksFirst)
{
    // Nothing is filled in, so the missing category is the first thing a save complains about.
    auto form = open(1);
    auto* name = child<QLineEdit>(form.get(), "txtfModSpec");
    name->setFocus();
    boxes.answers = {MsgResult::Ok};
    QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(boxes.contains(QStringLiteral("请填写分类名称"))) << "Ctrl+Enter saves, and the first test refuses";
    EXPECT_EQ(form->EntryState(), 1);

    // The next check has to find the message of the step, not the one the save has just left.
    boxes.clear();
    form->stepNext();
    EXPECT_EQ(form->SSTab1->currentIndex(), 0) << "the step is tested as a save";
    EXPECT_TRUE(boxes.contains(QStringLiteral("请填写分类名称")));

    boxes.answers = {MsgResult::No};
    form->close();
    EXPECT_TRUE(form->isVisible()) << "closing an entry asks first";
    // Gives the cancel something to empty, which is checked below.
    type(form.get(), "txtfModSpec", QStringLiteral("abc"));
    boxes.answers = {MsgResult::Yes};
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(form->EntryState(), 4);
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(form->isVisible()) << "Esc cancels, it does not close the window";

    boxes.answers = {MsgResult::Ok};
    toolbar(*form, "save");
    EXPECT_TRUE(boxes.contains(QStringLiteral("请填写分类名称"))) << "a save after cancel is refused";
    boxes.answers = {MsgResult::Yes};
    // Sent to the window itself, as the text box is disabled after the cancel. The queued Yes
    // covers a question on closing.
    QTest::keyClick(form.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
}

// Prints from the toolbar straight after a save and looks at what the label window was opened
// with.
TEST_P(EntryFormBehaviour, TheLabelPrintListsTheSavedAsset)
{
    // Printing needs a current label printer; without one the label window would not open.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 1 WHERE PrinterName = 'Zebra TLP2844'")));
    auto form = open(1);
    fillEntry(*form);
    saveSingle(*form);
    // Start values that cannot pass: if the window never shows, the text stays empty and the row
    // count -1.
    QString from;
    int rows = -1;
    // The values are copied out while the window is open, because they are checked after it has
    // closed.
    whenShown<labels::frmPrint>([&](labels::frmPrint* print) {
        from = print->txtBarcodeFrom->text();
        rows = print->fpsBarcode->maxRows();
        print->close();
    });
    boxes.answers = {};
    toolbar(*form, "barcodeprint");
    EXPECT_EQ(from, QStringLiteral("NB00000001"));
    EXPECT_EQ(rows, 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

namespace {

// Counts the label windows that open, and closes each one as it opens.
class LabelWindowWatch : public QObject {
public:
    // A filter on the application object sees the events of windows the test has no pointer to.
    LabelWindowWatch() { qApp->installEventFilter(this); }
    ~LabelWindowWatch() override { qApp->removeEventFilter(this); }
    int opened = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<labels::frmPrint*>(watched)) {
            ++opened;
            // Queued, because the Show event arrives while the dialog is still opening. Rejecting
            // it on the spot would come before a modal dialog has begun its event loop, so nothing
            // would end that loop.
            QMetaObject::invokeMethod(static_cast<QDialog*>(watched), &QDialog::reject, Qt::QueuedConnection);
        }
        // The event goes on to its window; the watch merely looks.
        return false;
    }
};

// The printer settings in the test's place: makes a printer current, or not, and closes.
class PrinterSettingsStandIn : public QDialog {
public:
    PrinterSettingsStandIn(QWidget* parent, Connection& db, bool choose) : QDialog(parent), db_(db), choose_(choose) {}
    // Static, because the form registry creates the dialog and the test gets no pointer to it. The
    // test resets it before each case.
    static inline int shown = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        ++shown;
        // The printer is made current before the dialog closes, so the print command finds it when
        // it carries on.
        if (choose_)
            EXPECT_TRUE(db_.exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 1 WHERE PrinterName = 'Zebra TLP2844'")));
        // Queued so that the dialog finishes showing first and its event loop is there to be
        // ended.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }

private:
    // Not owned; the connection has to outlive the dialog.
    Connection& db_;
    bool choose_;
};

} // namespace

// Without a current label printer 打印 says so and asks to choose one: no leads
// to nothing more, yes to the printer settings, and the label window opens only
// once a printer is current.
TEST_P(EntryFormBehaviour, PrintWithoutACurrentLabelPrinterGoesToTheSettingsOrStops)
{
    // The last two fields are the windows expected: how often the settings open and how often the
    // label window does. Answering Yes without choosing a printer gives 1 and 0.
    const struct {
        const char* what;
        MsgResult answer;
        bool chooses;
        int settings;
        int labelWindows;
    } cases[] = {
        {"declined", MsgResult::No, false, 0, 0},
        {"settings closed without a choice", MsgResult::Yes, false, 1, 0},
        {"a printer chosen", MsgResult::Yes, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts each case back to no current printer, whatever the one before it did.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 0")));
        // The factory is kept by the registry beyond this statement, so it takes the flag by
        // value.
        const bool chooses = c.chooses;
        // Registered again for each case under the same name; the last case depends on the newest
        // factory being used.
        FormRegistry::instance().add(QStringLiteral("FrmPrintTypeSet"), FormKind::Modal, [this, chooses](QWidget* parent) {
            return new PrinterSettingsStandIn(parent, db(), chooses);
        });
        PrinterSettingsStandIn::shown = 0;
        auto form = open(1);
        // Created after the entry form is up and destroyed with the case, so its count starts at 0
        // each time.
        LabelWindowWatch watch;
        boxes.clear();
        boxes.answers = {c.answer};
        toolbar(*form, "barcodeprint");
        EXPECT_EQ(PrinterSettingsStandIn::shown, c.settings);
        EXPECT_EQ(watch.opened, c.labelWindows);
        // Stops here if no box came up, as front() below needs at least one.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("没有设置当前标签打印机")));
        EXPECT_EQ(boxes.shown.front().buttons, MsgButtons::YesNo);
    }
    // The factory captures this test, so it must not stay in the registry after the test ends.
    FormRegistry::instance().remove(QStringLiteral("FrmPrintTypeSet"));
}

// On an account set without the base data an asset needs, adding one is refused
// before the entry form opens, naming what is missing and where it is added.
TEST_P(EntryFormBehaviour, TheAddTellsWhatBaseDataIsMissingBeforeAnythingIsTyped)
{
    // Each case empties one table more.
    const struct {
        // The table emptied for this case, or null for the starting point where nothing is
        // missing. Tables stay empty from case to case, which is why the lists of names grow.
        const char* emptied;
        QStringList named;
    } cases[] = {
        {nullptr, {}},
        {"tStoreSite", {QStringLiteral("存放地点")}},
        {"tStyle", {QStringLiteral("资产类型"), QStringLiteral("存放地点")}},
        {"tDepartment", {QStringLiteral("资产类型"), QStringLiteral("存放地点"), QStringLiteral("部门")}},
    };
    for (const auto& c : cases) {
        if (c.emptied)
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(c.emptied)));
        SCOPED_TRACE(c.named.join(QLatin1Char(',')).toStdString());
        boxes.clear();
        {
            frm_bus_AssetNewMode modeDialog;
            // Constructing the dialog is enough: the test for base data has run by then, without
            // show().
            EXPECT_EQ(LoadFailed(&modeDialog), !c.named.isEmpty());
        }
        if (c.named.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
            continue;
        }
        // One box names everything that is missing, instead of one box per table.
        ASSERT_EQ(boxes.count(), 1);
        const QString told = boxes.shown.front().text;
        // Checked in both directions: with only the sites gone, the text must name 存放地点 and must
        // not name the other two.
        for (const QString& name : {QStringLiteral("资产类型"), QStringLiteral("存放地点"), QStringLiteral("部门")})
            EXPECT_EQ(told.contains(QStringLiteral("基础资料 → ") + name), c.named.contains(name)) << told.toStdString();
    }
}

// Shows barcodes for one category, goes back to choose another and expects the grid and the stored
// rows to follow the new one.
TEST_P(EntryFormBehaviour, ACategoryChangedAfterTheBarcodesWereShownGetsBarcodesOfItsOwn)
{
    auto form = open(1, {}, 3, false, true);
    fillEntry(*form);
    form->stepNext();
    form->stepNext();
    ASSERT_EQ(form->SSTab1->currentIndex(), 2);
    // Proves that barcodes of the first category were already there to be replaced.
    EXPECT_TRUE(form->fpsBarcode->getText(1, 1).startsWith(QLatin1String("NB")));
    form->stepPrevious();
    form->stepPrevious();
    ASSERT_EQ(form->SSTab1->currentIndex(), 0);
    // Takes effect at the next click, as the picker reads this map each time it is called.
    treeAnswers[TreeKind::Category] = {QStringLiteral("C2"), QStringLiteral("显示器"), TreePickEnd::Selected};
    clickButton(form.get(), "imgSearchClass");
    form->stepNext();
    form->stepNext();
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(form->fpsBarcode->getText(1, k).startsWith(QLatin1String("MO"))) << k;
    boxes.answers = {MsgResult::No, MsgResult::Ok, MsgResult::No};
    toolbar(*form, "save");
    ASSERT_EQ(form->EntryState(), 3);
    // Barcode and category are tested on the same row, so all three copies must have changed both.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fBarCode LIKE 'MO%' AND fStyleId = 'C2'")),
              3);
}

// Calls the save routine directly with a step callback of its own, which lets the test cancel at
// an exact point without the progress panel.
TEST_P(EntryFormBehaviour, ACancelledBatchSaveWritesNothing)
{
    auto form = open(1, {}, 40, false, true);
    fillEntry(*form);
    form->stepNext();
    attach(*form, QStringLiteral("Dock"));
    // The counter is read before the save, to show that ids drawn by the cancelled run are given
    // back.
    const int before = count(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tAssetsStock'"));
    AssetEntrySaveRequest request;
    request.copies = form->GetCopyCount();
    // Asks for a batch number, so that there is one to take back; the record must not keep it
    // after the cancel.
    request.needBatchNo = true;
    // 40 copies of two records make 80 steps. Returning false cancels the save, here once 60 are
    // reported done.
    request.step = [](int done, int total) {
        EXPECT_EQ(total, 80);
        return done < 60; // the operator cancels three quarters of the way
    };
    QString error;
    EXPECT_EQ(SaveAssetEntry(form->collection(), request, &error), EntrySaveResult::Cancelled);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tAssetsStock'")), before);
    EXPECT_TRUE(form->collection().Item(1)->dfAddBatchNo.isEmpty());
    // The copies in memory must be as they were too, without ids of rows that were never kept.
    for (const auto& record : form->collection())
        for (const auto& copy : record->dClsSubProperty)
            EXPECT_TRUE(copy->dfAssetId.isEmpty());
}

// Goes through the dialog that asks for single or batch and checks that its choice reaches the
// form it opens through the registry.
TEST_P(EntryFormBehaviour, TheAddModeDialogOpensTheRegisteredFormWithItsCopies)
{
    RegisterAssetForms();
    frm_bus_AssetNewMode modeDialog;
    modeDialog.show();
    modeDialog.optAddType(1)->setChecked(true);
    modeDialog.txtfNumber()->setText(QStringLiteral("5"));
    int copies = 0;
    bool batch = false;
    QString shownCount;
    // Set up before confirm(), which opens the entry form. The values are copied out here, because
    // the form is closed again before they are compared.
    whenShown<frm_Bus_AssetsStockNew>([&](frm_Bus_AssetsStockNew* form) {
        copies = form->GetCopyCount();
        batch = form->optAddType[1]->isChecked();
        shownCount = form->txtAddNum->text();
        boxes.answers = {MsgResult::Yes}; // leave the untouched entry
        form->close();
    });
    modeDialog.confirm();
    EXPECT_EQ(copies, 5);
    EXPECT_TRUE(batch);
    EXPECT_EQ(shownCount, QStringLiteral("5"));
    FormRegistry::instance().remove(QStringLiteral("frm_Bus_AssetsStockNew"));
}

// An opener may disable a field before the form is shown. Loading has to leave it disabled, and
// the next switch to editing brings it back.
TEST_P(EntryFormBehaviour, WhatAnOpenerDisabledStaysSoUntilTheNextEdit)
{
    QString id;
    {
        auto form = open(1);
        fillEntry(*form);
        id = saveSingle(*form);
    }
    auto form = open(2, id, 0, false, false, [](frm_Bus_AssetsStockNew& f) {
        f.findChild<QWidget*>(QStringLiteral("txtfMoney"))->setEnabled(false);
    });
    // The second field shows that the form as a whole is editable and that just the opener's field
    // is off.
    EXPECT_FALSE(child<QWidget>(form.get(), "txtfMoney")->isEnabled());
    EXPECT_TRUE(child<QWidget>(form.get(), "txtfModSpec")->isEnabled());
    boxes.answers = {MsgResult::Ok};
    toolbar(*form, "save");
    ASSERT_EQ(form->EntryState(), 3);
    // The save locks the fields; going back to editing then enables them from the form's own
    // rules, the opener's field included.
    ASSERT_TRUE(form->OprationIt(2));
    EXPECT_TRUE(child<QWidget>(form.get(), "txtfMoney")->isEnabled());
}

// The fresh entry must not carry the id or the barcode of the saved one, or the second save would
// not add a row of its own.
TEST_P(EntryFormBehaviour, CtrlInsertAfterASaveStartsAFreshEntryOfNewRows)
{
    auto form = open(1);
    fillEntry(*form);
    const QString first = saveSingle(*form);
    auto* name = child<QLineEdit>(form.get(), "txtfMoney");
    QTest::keyClick(name, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(form->EntryState(), 1);
    EXPECT_TRUE(text(form.get(), "txtfModSpec").isEmpty());
    EXPECT_TRUE(text(form.get(), "txtfAssetId").isEmpty());
    // Amounts start at 0 and not empty, unlike the text fields.
    EXPECT_EQ(text(form.get(), "txtfMoney"), QStringLiteral("0"));
    fillEntry(*form);
    const QString second = saveSingle(*form);
    EXPECT_NE(first, second);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT fBarCode) FROM tAssetsStock")), 2);
}

// With the standard scheme, a new category on a stored asset gives up its barcode. The box is
// emptied with a notice, and the save draws a number from the new category.
TEST_P(EntryFormBehaviour, UnderTheStandardSchemeANewCategoryEmptiesTheBarcodeForANewOne)
{
    QString id;
    {
        auto form = open(1);
        fillEntry(*form);
        id = saveSingle(*form);
    }
    // The scheme is a global. It is changed after the first asset is stored, so that asset still
    // gets its barcode the ordinary way.
    const QString scheme = AssetStyleStandard;
    AssetStyleStandard = QStringLiteral("STANDARD");
    auto form = open(2, id);
    treeAnswers[TreeKind::Category] = {QStringLiteral("C2"), QStringLiteral("显示器"), TreePickEnd::Selected};
    boxes.clear();
    clickButton(form.get(), "imgSearchClass");
    EXPECT_TRUE(boxes.contains(QStringLiteral("注意：已修改资产分类，保存后条码将重新产生。")));
    EXPECT_TRUE(text(form.get(), "txtfBarCode").isEmpty());
    EXPECT_EQ(text(form.get(), "txtfRemain"), QStringLiteral("0.1")) << "the new category's rate";
    boxes.answers = {MsgResult::Ok};
    toolbar(*form, "save");
    // Put back before the assertion below, which would leave the test on failure and carry the
    // scheme into others.
    AssetStyleStandard = scheme;
    ASSERT_EQ(form->EntryState(), 3);
    const QString barcode =
        db().scalar(QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fAssetId = ?"), {id}).toString();
    // The head MO belongs to C2; the asset began with a barcode headed NB.
    EXPECT_TRUE(barcode.startsWith(QLatin1String("MO"))) << barcode.toStdString();
    EXPECT_EQ(text(form.get(), "txtfBarCode"), barcode);
}

// The limit is the month and not the day. On 10 June, 30 June would pass as an account date, while
// 1 July is refused.
TEST_P(EntryFormBehaviour, DatesLaterThanThisMonthOrNoDatesAreRefusedAtTheSave)
{
    const QDate today = QDate::currentDate();
    // The 01 in the format is literal text, which gives the first day of the next month.
    // addMonths() shortens the day where needed, so even 31 January leads to February.
    const QString nextMonth = today.addMonths(1).toString(QStringLiteral("yyyy-MM-01"));
    const QString lastDay = QDate(today.year(), today.month(), today.daysInMonth()).toString(Qt::ISODate);
    struct Case {
        const char* box;
        QString value;
        QString message; // empty: the save passes
    };
    const Case cases[] = {
        {"dtpfAccountDate", nextMonth, QStringLiteral("入帐日期大于当前月份！")},
        {"dtpfOrderDate", nextMonth, QStringLiteral("购入日期大于当前月份！")},
        {"dtpfAccountDate", QStringLiteral("2024-13-45"),
         TAVIXuclDataSelect::notADateMessage(QStringLiteral("2024-13-45"))},
        {"dtpfAccountDate", lastDay, QString()},
    };
    // Each case opens a new window, as a refused entry would still hold the wrong date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        auto form = open(1);
        fillEntry(*form);
        typeDate(form.get(), c.box, c.value);
        // Typing an account date outside this month can bring the start month warning; it is
        // dropped so that the boxes belong to the save.
        boxes.clear();
        boxes.answers = {MsgResult::Ok, MsgResult::No};
        toolbar(*form, "save");
        if (c.message.isEmpty()) {
            EXPECT_EQ(form->EntryState(), 3);
        } else {
            EXPECT_EQ(form->EntryState(), 1);
            EXPECT_TRUE(boxes.contains(c.message)) << boxes.texts().join(QLatin1Char('|')).toStdString();
        }
    }
    // Of the four cases the last alone is saved, so one row is the proof that the refusals wrote
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 1);
}

TEST_P(EntryFormBehaviour, WithoutTheNetValueMethodItsFieldsHideYetAreStored)
{
    // Switched off before the window opens, because the fields are hidden when the form loads.
    SystemSettings.UseNAV = false;
    auto form = open(1);
    EXPECT_FALSE(child<QWidget>(form.get(), "txtfNAV")->isVisible());
    EXPECT_FALSE(child<QWidget>(form.get(), "lblCaption_11")->isVisible());
    fillEntry(*form);
    boxes.clear();
    typeDate(form.get(), "dtpfAccountDate", QDate::currentDate().addMonths(-3).toString(Qt::ISODate));
    EXPECT_EQ(boxes.count(), 0) << "no start-month warning without the net value";
    const QString id = saveSingle(*form);
    const Recordset rs =
        db().query(QStringLiteral("SELECT fNAV, fRemainMonth FROM tAssetsStock WHERE fAssetId = ?"), {id});
    ASSERT_EQ(rs.recordCount(), 1);
    // Calculated although the fields are hidden: 12000 x 0.95 = 11400, with 60 months left.
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fNAV")), 11400);
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fRemainMonth")), 60);
}

// Cancels through the panel's own button while the save is running, where
// ACancelledBatchSaveWritesNothing cancels through the callback.
TEST_P(EntryFormBehaviour, TheProgressPanelOfABatchSaveCancelsBeforeTheCommit)
{
    auto form = open(1, {}, 200, false, true);
    fillEntry(*form);
    bool panelShown = false;
    // The timer is due at once but fires only when events are next processed, and that happens
    // inside the save started below. With the form as context it is dropped if the form goes
    // first.
    QTimer::singleShot(0, form.get(), [&] {
        panelShown = form->uclProgressWithCaption1->isVisible();
        form->uclProgressWithCaption1->cancelButton()->trigger();
    });
    boxes.clear();
    // The cancel asks for confirmation, so one Yes has to be queued before the save starts.
    boxes.answers = {MsgResult::Yes}; // yes, cancel the save
    toolbar(*form, "save");
    // Without this check, a timer that fired too early or not at all could be mistaken for a
    // cancelled save.
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(form->uclProgressWithCaption1->isVisible());
    EXPECT_TRUE(boxes.contains(QStringLiteral("要取消保存吗？"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")), 0);
    EXPECT_EQ(form->EntryState(), 1);
    EXPECT_EQ(text(form.get(), "txtfModSpec"), QStringLiteral("ThinkPad X1"));
    EXPECT_TRUE(child<QWidget>(form.get(), "txtfModSpec")->isEnabled()) << "the form comes back after the run";
}

// An id without a row gives one message and an empty form, rather than one message for each part
// that tries to load.
TEST_P(EntryFormBehaviour, AnAssetThatIsNotThereIsSaidSoOnce)
{
    boxes.clear();
    auto form = open(2, QStringLiteral("NO-SUCH-ID"));
    EXPECT_EQ(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(text(form.get(), "txtfModSpec").isEmpty());
}

// A TEST_P has no runs of its own until it is instantiated; this supplies the database engines as
// parameters.
TEMVORA_INSTANTIATE_DB_TEST(EntryFormBehaviour);

} // namespace
} // namespace temvora::test
