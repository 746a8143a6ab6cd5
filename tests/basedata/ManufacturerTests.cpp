// The supplier and manufacturer register through its real widgets on both
// engines: a firm with licences (dates NULL until set, pickers shown only with a
// number), a stored kind the list lacks kept, duplicates refused, a firm named by
// an asset kept, the export read back with its Chinese headings; and renders.
#include "../grid/OutsideReaders.h"
#include "ListEditorDriving.h"
#include "MessageRecorder.h"
#include "TestDb.h"
#include "basedata/frm_Bas_Manufacturer.h"
#include "basedata/CodeListEditor.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "formkit/EditorForm.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QLabel>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::DbTest;
using temvora::test::MessageRecorder;
using namespace temvora::test::listeditor;

// Each test opens the real form over an empty register, works it through toolbar and boxes, then
// reads the table directly, so that what is stored is checked apart from what the form shows.
class ManufacturerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The skip check comes before anything that needs the database, because a skip in the base
        // SetUp does not end this function.
        if (IsSkipped())
            return;
        // Collects the texts of message boxes and hands out the answers queued in it, so it has to
        // be in place before a form can raise one.
        boxes = std::make_unique<MessageRecorder>();
        CurrentUserId = QStringLiteral("admin");
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        ASSERT_TRUE(db().exec("DELETE FROM tManufacturer"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the recorder, then the base class.
        boxes.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<frm_Bas_Manufacturer> open()
    {
        auto form = std::make_unique<frm_Bas_Manufacturer>();
        form->show();
        form->activateWindow();
        // Typing relies on keyboard focus, so the window must be active first. EXPECT is used
        // because a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    QVariant column(const QString& name, const QString& id)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the id is
        // bound.
        return db().scalar(QStringLiteral("SELECT %1 FROM tManufacturer WHERE fManufId = ?").arg(name), {id});
    }
    std::unique_ptr<MessageRecorder> boxes;
};

TEST_P(ManufacturerTest, FirmWithLicencesIsAddedEditedAndKept)
{
    auto form = open();
    EXPECT_TRUE(ToolbarButton(form->toolbar(), "import")->isEnabled());
    EXPECT_TRUE(ToolbarButton(form->toolbar(), "export")->isEnabled());
    click(form->toolbar(), "add");
    EXPECT_FALSE(ToolbarButton(form->toolbar(), "import")->isEnabled()) << "not while a firm is being written";
    type(form->box("txtNo"), "S01");
    type(form->box("txtName"), QStringLiteral("华东医疗器械有限公司"));
    type(form->box("txtPhone"), "021-5555 0101");
    // The kind is stored as the text of the chosen entry and not as its index: entry 1 is read
    // back below as 代理商.
    form->kindBox()->setCurrentIndex(1);
    QDateEdit* manufDate = form->datePicker("dtpManufUsefullife");
    // isHidden() looks at the widget's own flag. isVisible() would also be false for a picker on a
    // tab page that is not in front.
    EXPECT_TRUE(manufDate->isHidden());
    type(form->box("txtManufLicence"), QStringLiteral("沪药监械生产许20150001"));
    EXPECT_FALSE(manufDate->isHidden());
    type(form->box("txtBusinessLicence"), "9131000012345678");
    // Of the two licences typed, only this one gets a date. That is the difference checked after
    // saving: 2030-06-30 here, NULL for the production licence.
    form->datePicker("dtpBusinessUsefullife")->setDate(QDate(2030, 6, 30));
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    // The id is taken from the form after saving, and every later look into the table depends on
    // it, hence the ASSERT that it is not empty.
    const QString id = form->shownId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(column("fManufType", id).toString(), QStringLiteral("代理商"));
    // A licence whose date was never set keeps no invented date.
    EXPECT_TRUE(column("fManufUsefullife", id).isNull());
    EXPECT_EQ(column("fBusinessUsefullife", id).toString(), "2030-06-30");
    EXPECT_TRUE(column("fHealthUsefullife", id).isNull());

    // Emptying the number hides the picker and leaves the stored date alone.
    click(form->toolbar(), "update");
    // With an empty text type() only clears the box and sends no keys, so the clearing alone must
    // hide the picker.
    type(form->box("txtBusinessLicence"), QString());
    EXPECT_TRUE(form->datePicker("dtpBusinessUsefullife")->isHidden());
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave);
    EXPECT_EQ(column("fBusinessUsefullife", id).toString(), "2030-06-30");

    // A second firm with the same name in other case is refused; the input stays.
    click(form->toolbar(), "add");
    // The number is new, so the refusal can only come from the name.
    type(form->box("txtNo"), "S02");
    type(form->box("txtName"), QStringLiteral("华东医疗器械有限公司"));
    // Drops earlier texts, so that the message found below belongs to this save.
    boxes->clear();
    click(form->toolbar(), "save");
    EXPECT_TRUE(boxes->contains(QStringLiteral("名称已存在!")));
    EXPECT_EQ(form->kit()->mode(), ModeAdding);
    EXPECT_EQ(form->box("txtNo")->text(), "S02");
    // The list is locked while adding.
    EXPECT_FALSE(form->list()->isEnabled());
    // Queued before the click, because trigger() runs the handler before it returns and a question
    // raised there needs its answer ready.
    boxes->answers.push_back(MsgResult::Yes);
    click(form->toolbar(), "cancel");

    // Named by an asset as supplier: not deleted.
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fSupplierId) VALUES ('A1', ?)", {id}));
    pick(form->list(), 0);
    ASSERT_EQ(form->shownId(), id);
    boxes->clear();
    click(form->toolbar(), "delete");
    EXPECT_TRUE(boxes->contains(QStringLiteral("该数据已经被系统使用，不能进行删除操作！")));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tManufacturer").toInt(), 1);
}

TEST_P(ManufacturerTest, ImportKeyOpensTheTemplateImportAndReloadsTheList)
{
    // A stand-in for the supplier template import: it adds a firm and closes.
    int opened = 0;
    // The factory captures the local counter by reference and the test by pointer, so it must not
    // stay registered beyond this test.
    FormRegistry::instance().add("frmImportBaseData", FormKind::Modal, [&](QWidget* parent) -> QWidget* {
        ++opened;
        auto* d = new QDialog(parent);
        // A zero timer fires once an event loop runs, so the firm is inserted after the dialog has
        // been handed over and not while it is being built. With the dialog as context, the call
        // is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, d, [this, d] {
            db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) "
                      "VALUES ('IMP1', 'IMP1', '导入的厂家', '生产商')");
            d->accept();
        });
        return d;
    });
    auto form = open();
    const int before = form->list()->rowCount();
    click(form->toolbar(), "import");
    // Removed as soon as the click is done and before the first check, so that no failure can
    // leave the registration behind.
    FormRegistry::instance().remove("frmImportBaseData");
    EXPECT_EQ(opened, 1);
    // The new row was written behind the form's back, so the list can only grow by one if it is
    // read again after the dialog closes.
    EXPECT_EQ(form->list()->rowCount(), before + 1);
}

// Every command of the toolbar, import and export included, shows a picture
// above its caption and stands as tall as its neighbours.
TEST_P(ManufacturerTest, EveryCommandHasAPictureAndTheSameHeight)
{
    auto form = open();
    QToolBar* bar = form->toolbar();
    // The height is that of the button the toolbar made for the action. It means something only
    // after layout, which is why the form is shown first.
    const int height = bar->widgetForAction(ToolbarButton(bar, "add"))->height();
    for (QAction* a : bar->actions()) {
        // Separators are actions too, but they carry no picture.
        if (a->isSeparator())
            continue;
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_EQ(bar->widgetForAction(a)->height(), height) << a->objectName().toStdString();
    }
}

TEST_P(ManufacturerTest, UnknownStoredKindIsShownAndKept)
{
    // 维修商 stands for a kind that is not among the entries of the box.
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) "
                          "VALUES ('M1', '01', ?, ?)",
                          {QStringLiteral("甲厂"), QStringLiteral("维修商")}));
    auto form = open();
    ASSERT_TRUE(form->loadRecord("M1"));
    EXPECT_EQ(form->kindBox()->currentText(), QStringLiteral("维修商"));
    // The hidden id box keeps its caption, hidden with it, in either language.
    const auto* idCaption = form->findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_NE(idCaption, nullptr);
    EXPECT_EQ(idCaption->text(), QStringLiteral("系 统 ID"));
    EXPECT_TRUE(idCaption->isHidden());
    EXPECT_EQ(form->box("txtID")->text(), QStringLiteral("M1"));
    click(form->toolbar(), "update");
    // Only the phone is changed. If the box had fallen back to one of its own entries, this save
    // would write that entry over the stored kind.
    type(form->box("txtPhone"), "123");
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(column("fManufType", "M1").toString(), QStringLiteral("维修商"));
    // An update must not fill in a date either: the firm was inserted without one and still has
    // none.
    EXPECT_TRUE(column("fManufUsefullife", "M1").isNull());
}

TEST_P(ManufacturerTest, ExportIsReadBackWithChineseHeadings)
{
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType, fManufLicence, "
                          "fManufUsefullife) VALUES ('M1', '01', ?, ?, 'L-1', '2029-12-31')",
                          {QStringLiteral("甲厂"), QStringLiteral("生产商")}));
    const QString path = home() + QStringLiteral("/firms.xlsx");
    QString error;
    // Nothing below makes sense without a written file, so any other outcome ends the test with
    // the error text.
    ASSERT_EQ(WriteExportWorkbook(db(), ManufacturerExportQuery(), QStringLiteral("NoKey"), path, &error),
              ExportOutcome::Written)
        << error.toStdString();
    // The workbook is read back as JSON: "rows" is an array of rows, each an array of cells with
    // the value under "v". Row 0 holds the headings and row 1 the first firm.
    const QJsonObject book = temvora::test::ReadWorkbook(path, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray rows = book["rows"].toArray();
    ASSERT_GE(rows.size(), 2);
    QStringList headings;
    for (const auto& cell : rows[0].toArray())
        headings << cell.toObject()["v"].toString();
    EXPECT_EQ(headings.size(), 19);
    // value() gives an empty string for an index past the end, so a missing column shows up as a
    // failed comparison and not as a crash.
    EXPECT_EQ(headings.value(0), QStringLiteral("编号"));
    EXPECT_EQ(headings.value(6), QStringLiteral("供应商类型"));
    EXPECT_EQ(headings.value(11), QStringLiteral("医疗器械生产企业许可证"));
    EXPECT_EQ(headings.value(18), QStringLiteral("企业名称"));
    EXPECT_EQ(rows[1].toArray()[1].toObject()["v"].toString(), QStringLiteral("甲厂"));
}

TEST_P(ManufacturerTest, RendersInBothLanguages)
{
    // The file names carry only the language, so a second engine would write over the same
    // pictures.
    if (!isSqlite())
        return;
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType, fManufLicence, "
                          "fManufUsefullife) VALUES ('M1', '01', ?, ?, 'L-1', '2029-12-31')",
                          {QStringLiteral("华东医疗器械有限公司"), QStringLiteral("生产商")}));
    for (const bool english : {false, true}) {
        // Both language settings are changed before the form is opened, so that it is built in
        // that language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        auto form = open();
        form->list()->setCurrentCell(0, 1);
        form->grab().save(QStringLiteral("/tmp/i15/manuf-%1.png").arg(english ? "en" : "zh"));
        // grab() draws only the page in front, so the second page has to be selected for its own
        // picture.
        form->pages()->setCurrentIndex(1);
        form->grab().save(QStringLiteral("/tmp/i15/manuf2-%1.png").arg(english ? "en" : "zh"));
        // This caption is expected in Chinese in the English run as well.
        if (english)
            EXPECT_EQ(ToolbarButton(form->toolbar(), "export")->text(), QStringLiteral("导出"));
    }
    // The last pass leaves both settings on English; they outlive the form and are put back for
    // later tests.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(ManufacturerTest);
