// The application editors and lists driven offscreen: filing each kind, reopening
// it read-only, and the list's gate, audit, execution and export through its
// buttons and keys, with the rights of the signed-in user; each kind's window
// caption and banner in both languages.
#include "BillsSupport.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"

#include "basedata/TreeSelectButtons.h"
#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclKeeperSelect.h"
#include "core/ResText.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "transactions/applications/ApplyForms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace temvora {
namespace {

// Pictures of the forms for a look by eye, when TEMVORA_TEST_GRABS names a folder.
void grabForLook(QWidget& form, const QString& name)
{
    // Without the variable the function returns before the resize, so an ordinary run leaves each
    // form at its own size.
    const QString folder = qEnvironmentVariable("TEMVORA_TEST_GRABS");
    if (folder.isEmpty())
        return;
    // expandedTo only enlarges: a form of 800 x 700 becomes 1000 x 700.
    form.resize(form.size().expandedTo(QSize(1000, 560)));
    // The suffix follows IsEnglish, so a caller must set the language before the call, or the
    // second picture replaces the first under the same name.
    form.grab().save(QDir(folder).filePath(name + (IsEnglish ? QStringLiteral("_en.png") : QStringLiteral("_zh.png"))));
}

// Gives every test the assets A1 to A3 and one quit mode Q1, on top of what BillsDbTest sets up.
class ApplyFormsTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this check is what keeps the
        // seeding below from running on.
        if (IsSkipped())
            return;
        for (int i = 1; i <= 3; ++i)
            addAsset(QStringLiteral("A%1").arg(i), QStringLiteral("BC%1").arg(i));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('Q1', '01', '报废')")));
    }
    // Fills the header for whichever kind the form was built. The controls that belong to some
    // kinds only are null on the others, hence the test before each one; the date is set without
    // such a test.
    static void fillHeader(ApplyEditorForm& form)
    {
        form.dstfDate->setText(QStringLiteral("2026-12-01"));
        if (form.cmbfQuitName)
            form.cmbfQuitName->setCurrentIndex(0);
        if (form.txtPerson)
            form.txtPerson->setText(QStringLiteral("王五"));
        if (form.uclDepart) {
            // The id and the name are separate properties of the selector, so both are set by hand
            // here.
            form.uclDepart->setTextID(QStringLiteral("D2"));
            form.uclDepart->setTextName(QStringLiteral("财务部"));
        }
        if (form.uclSite) {
            form.uclSite->setTextID(QStringLiteral("S2"));
            form.uclSite->setTextName(QStringLiteral("二号楼"));
        }
        if (form.txtfShop)
            form.txtfShop->setText(QStringLiteral("维修站"));
    }
};

} // namespace

TEST_P(ApplyFormsTest, EachEditorFilesOnceAndReopensReadOnly)
{
    if (IsSkipped())
        return;
    // Both language passes work on the same database, so each kind has to leave its header table
    // empty for the next pass.
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (ApplyKind kind : {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair}) {
            SCOPED_TRACE(int(kind));
            // A new recorder for each kind keeps a message from an earlier kind from satisfying a
            // check here.
            test::MessageRecorder boxes;
            const ApplyTables& t = ApplyTablesOf(kind);
            ApplyEditorForm form(kind, nullptr);
            form.show();
            EXPECT_EQ(form.txtfUserName->text(), QStringLiteral("系统管理员"));
            form.cmdDetail->click(); // no row, no card
            EXPECT_TRUE(boxes.contains(english ? QStringLiteral("No Data can be display!") : QStringLiteral("无数据可供查看！")));
            // Three ids go in, two rows appear and the result is 1: the return value counts the
            // ids that could not be added, here "none".
            EXPECT_EQ(form.AddAssetIds({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("none")}), 1);
            EXPECT_EQ(form.fpsDetail->maxRows(), 2);
            // The detail button shows the active row's asset, read only.
            form.fpsDetail->setActiveCell(2, 2);
            QString carded;
            bool readOnly = false;
            // The click below does not return until the modal card closes, so the closing has to
            // be queued first. The timer fires inside the card's own event loop, reads the card
            // and closes it; without that the test would hang.
            QTimer::singleShot(0, [&] {
                if (auto* card = qobject_cast<frm_Bus_AssetsStockNew*>(QApplication::activeModalWidget())) {
                    carded = card->inPPAssetID;
                    readOnly = card->inPPIsReadOnly;
                    card->close();
                }
            });
            form.cmdDetail->click();
            EXPECT_EQ(carded, form.fpsDetail->getText(form.col("dfAssetId"), 2));
            // Two empty strings would also compare equal above, so this proves that a card really
            // opened.
            EXPECT_FALSE(carded.isEmpty());
            EXPECT_TRUE(readOnly);
            // Operation 3 is the save. With the header still unfilled it must store nothing.
            form.OprationIt(3);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.header))), 0);
            fillHeader(form);
            // Month 13 and day 40 make no date, and the message must repeat the text as it was
            // typed.
            form.dstfDate->setText(QStringLiteral("2024-13-40"));
            form.OprationIt(3);
            EXPECT_TRUE(boxes.contains(QStringLiteral("2024-13-40")));
            form.dstfDate->setText(QStringLiteral("2026-12-01"));
            // fillHeader chose department D2 as the target, so D1 in the row shows that the old
            // department is not copied from the header.
            if (kind == ApplyKind::Move)
                EXPECT_EQ(form.fpsDetail->getText(form.col("dfOldDepartID"), 1), QStringLiteral("D1"));
            grabForLook(form, QLatin1String(t.header));
            // Cleared so that the message checked next can only come from the keyboard save.
            boxes.clear();
            QTest::keyClick(&form, Qt::Key_Return, Qt::ControlModifier);
            // Fatal on failure, since everything after it needs the id that the save puts into
            // txtfID. The recorded messages are printed to show why the save was refused.
            ASSERT_TRUE(boxes.contains(english ? QStringLiteral("The Data is Saved!") : QStringLiteral("保存成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
            const QString id = form.txtfID->text();
            ASSERT_FALSE(id.isEmpty());
            EXPECT_FALSE(form.fpsDetail->getText(1, 1).isEmpty());
            // The second save goes to the same application with one of its two rows removed. One
            // stored row shows that the old rows are replaced: adding to them would give 3, and
            // ignoring the removal would leave 2.
            form.fpsDetail->setActiveCell(2, 2);
            form.cmdReduceSub_Click();
            form.OprationIt(3);
            // Counted by the application's own id, so rows left by an earlier pass do not matter.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                            {id}),
                      1);
            EXPECT_EQ(form.fpsDetail->maxRows(), 1);

            ApplyEditorForm view(kind, nullptr);
            // 7 is the operation the list passes to its editor for "view". It is set before the
            // form is shown and loaded, and the save and add buttons must then be disabled.
            view.inPPFormOprClass = 7;
            view.inPPID = id;
            view.show();
            view.LoadMe(id);
            EXPECT_EQ(view.txtfID->text(), id);
            EXPECT_EQ(view.fpsDetail->maxRows(), 1);
            EXPECT_EQ(view.dstfDate->date(), QDate(2026, 12, 1));
            EXPECT_FALSE(view.toolbarAction(QStringLiteral("save"))->isEnabled());
            EXPECT_FALSE(view.cmdAddSub->isEnabled());
            // The fields special to a kind are read back through a second form, which shows that
            // they went through the database and were not just left in the first editor.
            if (kind == ApplyKind::Quit)
                EXPECT_EQ(view.cmbfQuitName->currentText(), QStringLiteral("报废"));
            if (kind == ApplyKind::Lend)
                EXPECT_EQ(view.txtPerson->text(), QStringLiteral("王五"));
            if (kind == ApplyKind::Repair)
                EXPECT_EQ(view.txtfShop->text(), QStringLiteral("维修站"));
            // Deleted meanwhile: the editor stands as a new application.
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t.header))));
            // The DELETE has no WHERE, so it also brings the header table back to the zero count
            // that the English pass expects before its first save.
            ApplyEditorForm gone(kind, nullptr);
            gone.LoadMe(id);
            EXPECT_TRUE(gone.txtfID->text().isEmpty());
        }
    }
    SetRunLanguage(UiLanguage::English);
}

// Takes one application through its whole life: submitted, audited, executed. The order of the
// presses matters, because each refusal checked here depends on the state reached by the step
// before it.
TEST_P(ApplyFormsTest, ListGatesAuditsAndExecutesThroughItsButtons)
{
    if (IsSkipped())
        return;
    ApplyHeader h;
    h.userId = QStringLiteral("admin");
    h.userName = QStringLiteral("系统管理员");
    h.date = QStringLiteral("2026-12-01");
    h.quitId = QStringLiteral("Q1");
    ApplyRow row;
    row.assetId = QStringLiteral("A1");
    // Stored directly, without an editor, so that the list is tested on its own; saved.id is used
    // below to recognise the application.
    const ApplySaveResult saved = SaveApplication(db(), ApplyKind::Quit, h, {row});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        frm_Bus_AssetQuitApply look(nullptr);
        look.Search();
        grabForLook(look, QStringLiteral("list"));
    }
    // The messages and state names expected below are Chinese although the run language is
    // English: they follow IsEnglish.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::English);

    // Never cleared in this test. That works because each expected text is different and none is
    // part of another.
    test::MessageRecorder boxes;
    frm_Bus_AssetQuitApply list(nullptr);
    list.show();
    std::vector<std::pair<QString, int>> opened;
    // Records the request and opens no window, so the test can check which id and operation the
    // list asked for.
    list.openEditor = [&](const QString& id, int op) { opened.emplace_back(id, op); };
    // Answers yes to every step, so no question waits for a user.
    list.confirm = [](ApplyStep) { return true; };
    // Pressed before the first search, while the list has no row to change.
    list.press(QStringLiteral("update"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("无数据可供修改！")));
    // Both ends are the application's own date, so finding it shows that the range includes its
    // limits.
    list.dstfDate->setText(QStringLiteral("2026-12-01"));
    list.dstfDate1->setText(QStringLiteral("2026-12-01"));
    list.cmbfState->setCurrentIndex(1);
    list.Search();
    ASSERT_EQ(list.fpSpread1->maxRows(), 1);
    // Looked up once and used after the later searches too, so a search must not move the columns.
    const int state = list.fpSpread1->findColById(QStringLiteral("dfstate"));
    EXPECT_EQ(list.fpSpread1->getText(state, 1), QStringLiteral("提交未审核"));
    list.press(QStringLiteral("execute"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("请先审核！")));
    list.press(QStringLiteral("check"));
    // The filter has to follow the state: index 1 found the application before its audit, index 2
    // finds it afterwards.
    list.cmbfState->setCurrentIndex(2);
    list.Search();
    ASSERT_EQ(list.fpSpread1->maxRows(), 1);
    EXPECT_EQ(list.fpSpread1->getText(state, 1), QStringLiteral("已审核"));
    list.press(QStringLiteral("check"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("该申请单已被审核！")));
    // F2 asks for a change and Ctrl+Delete for a deletion; both must be refused once the
    // application is audited.
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_TRUE(boxes.contains(QStringLiteral("审核后不可修改！")));
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(boxes.contains(QStringLiteral("审核后不可删除！")));
    list.press(QStringLiteral("view"));
    // Exactly one request also proves that the refused changes, by button and by F2, never reached
    // the editor.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(saved.id, 7));

    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("apply.xlsx"));
    // The handler stands in for the file dialog and refers to the local path. The previous one is
    // put back right after the press, before an ASSERT could leave the function with this one
    // still installed.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    list.press(QStringLiteral("excel"));
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Searches the whole workbook as text, so the check does not depend on the cell that holds the
    // id.
    EXPECT_TRUE(QJsonDocument(book).toJson().contains(saved.id.toUtf8()));

    // The audited row is still the one listed. Execution must set the state to 2 and write one
    // tAssetQuit record for the single asset, tied to the application by its id in fMemo.
    list.press(QStringLiteral("execute"));
    EXPECT_EQ(ReadApplyState(db(), ApplyKind::Quit, saved.id), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fMemo = ?"), {saved.id}), 1);
    list.cmbfState->setCurrentIndex(0);
    list.Search();
    EXPECT_EQ(list.fpSpread1->getText(state, 1), QStringLiteral("已生效"));
    list.press(QStringLiteral("execute"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("该申请单已被生效！")));
}

TEST_P(ApplyFormsTest, CaptionsAndBannersOfEachKind)
{
    if (IsSkipped())
        return;
    const struct {
        ApplyKind kind;
        const char *listCaption, *listBanner, *editorCaption, *editorBanner; // Chinese
        const char *listEn, *editorEn; // English caption and banner alike ("" where the kind leaves it open)
    } cases[] = {
        {ApplyKind::Quit, "报废申请单", "报废申请单", "资产报废申请", "资产报废申请", "Disposal", "Disposal"},
        {ApplyKind::Lend, "资产借用申请", "借用申请单", "资产借用申请", "资产借用申请", "", "Lend"},
        {ApplyKind::Move, "转移申请单", "转移申请单", "资产转移申请单", "资产转移申请", "", "Move"},
        {ApplyKind::Repair, "维修单申请", "维修申请单", "资产维修申请", "资产维修申请", "", ""},
    };
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.listCaption) + (english ? " en" : " zh"));
            // Built after the language switch and neither shown nor searched before the checks, so
            // the captions must already be set on construction.
            ApplyListForm list(c.kind, nullptr);
            ApplyEditorForm editor(c.kind, nullptr);
            // Any character from 0x80 upwards in a caption means that Chinese text was left in the
            // English form.
            if (english) {
                // Both in English, the banner as the caption where the kind gives one text.
                for (const QWidget* w : {static_cast<const QWidget*>(&list), static_cast<const QWidget*>(&editor)})
                    for (const QChar ch : w->windowTitle())
                        EXPECT_LT(ch.unicode(), 0x80) << w->windowTitle().toStdString();
                if (*c.listEn)
                    EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.listEn));
                if (*c.editorEn) {
                    EXPECT_EQ(editor.windowTitle(), QString::fromUtf8(c.editorEn));
                    EXPECT_EQ(editor.Label1->text(), QString::fromUtf8(c.editorEn));
                }
            } else {
                // Caption and banner are compared separately because they can differ: the Lend
                // list has 资产借用申请 as caption and 借用申请单 as banner.
                EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.listCaption));
                EXPECT_EQ(list.Label1->text(), QString::fromUtf8(c.listBanner));
                EXPECT_EQ(editor.windowTitle(), QString::fromUtf8(c.editorCaption));
                EXPECT_EQ(editor.Label1->text(), QString::fromUtf8(c.editorBanner));
            }
            grabForLook(list, QStringLiteral("list%1").arg(int(c.kind)));
            grabForLook(editor, QStringLiteral("editor%1").arg(int(c.kind)));
        }
    }
    // Both settings outlast the loop, so they are put back together.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEST_P(ApplyFormsTest, NoCheckRightNoAuditByButtonKeyOrDoubleClick)
{
    if (IsSkipped())
        return;
    ApplyHeader h;
    h.userId = h.userName = QStringLiteral("clerk");
    h.date = QStringLiteral("2026-12-01");
    // A repair application without any asset row is accepted here; the rights test needs only a
    // header in state 0.
    ASSERT_TRUE(SaveApplication(db(), ApplyKind::Repair, h, {}).ok);
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO usr_gp (usr_gp_id, Usr_Gp_Name, auth_flg, ReDepart, ReStyle) "
                                         "VALUES ('clerks', 'clerks', '1', '', '')")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES ('clerk', 'clerks', 'clerk')")));
    for (const char* rights : {"", "11111101"}) {
        SCOPED_TRACE(rights);
        // Clears the rights of the round before, so that each round is judged by its own string
        // alone.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM UsrGp_Auth")));
        // The function's id is looked up by its menu name. Should that name match nothing, the
        // insert still succeeds with no row, and the check on the view button below then fails.
        if (*rights)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO UsrGp_Auth (Usr_Gp_Id, Auth_Flg_Id, OperateAuth_flg) "
                                                 "SELECT 'clerks', auth_flg_id, ? FROM auth_flg_dscp WHERE dscpmnu = 'mnuRepairApply'"),
                                  {QLatin1String(rights)}));
        // The list works with the rights of the signed-in user, so the user is set before the list
        // is created.
        CurrentUserId = QStringLiteral("clerk");
        CurrentUserName = QStringLiteral("clerk");
        test::MessageRecorder boxes;
        frm_Bus_AssetRepairApply list(nullptr);
        list.show();
        // With yes as the standing answer, an audit let through by mistake would really change the
        // state and be caught by the final count.
        list.confirm = [](ApplyStep) { return true; };
        list.openEditor = [](const QString&, int) {};
        list.Search();
        // The row must be there, or the check button could be dead merely because the list is
        // empty.
        ASSERT_EQ(list.fpSpread1->maxRows(), 1);
        EXPECT_FALSE(list.buttonLive(QStringLiteral("check")));
        EXPECT_EQ(list.buttonLive(QStringLiteral("view")), *rights != 0);
        // Goes on to try the action although the button is dead: the state must stay 0 by button
        // and by key alike.
        list.press(QStringLiteral("check"));
        QTest::keyClick(&list, Qt::Key_F2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetRepairApply WHERE fState = '0'")), 1);
    }
}

// Supplies the parameter values for the TEST_P cases above, which would not run without it.
TEMVORA_INSTANTIATE_DB_TEST(ApplyFormsTest);

} // namespace temvora
