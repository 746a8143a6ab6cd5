// The program's exit asks its question before any window closes: on the
// demonstration set, a lending bill being written in the real main window, with
// an unsaved row, is still there with its row after "否"; "是" then closes the
// windows and the program.
#include "MainWindowDbTest.h"
#include "MessageRecorder.h"

#include "basedata/TreeSelectButtons.h"
#include "grid/SpreadGrid.h"
#include "shell/mainwindow/mFrmMain.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using namespace temvora;

namespace {

// Drives the real main window through its own menu actions, while a recorder collects the message
// boxes and holds scripted answers for them. One window and one unsaved bill serve both halves in
// order: the refused exit must leave the bill that the accepted exit then destroys.
class ExitQuestionTest : public test::MainWindowDbTest {};

} // namespace

TEST_P(ExitQuestionTest, NoLeavesAnUnsavedLendingBillOpenWithItsRow)
{
    if (IsSkipped())
        return;
    // MIN reduces the matching assets to one barcode; with no match it yields NULL, which becomes
    // an empty string and stops the test below.
    const QString barcode = db().scalar(QStringLiteral(
        "SELECT MIN(fBarCode) FROM tAssetsStock WHERE fUseStatus <> '3' AND COALESCE(fStatusFlag, '') <> '2' "
        "AND fBarCode <> ''")).toString();
    ASSERT_FALSE(barcode.isEmpty());
    // Declared before the main window, so it is destroyed after it.
    test::MessageRecorder boxes;
    mFrmMain main;
    main.showNormal();
    QApplication::processEvents();
    main.menuItem(QStringLiteral("mnuAssetLend"))->trigger();
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* list = qobject_cast<frm_Bas_Lendreport*>(sub->widget());
    ASSERT_NE(list, nullptr);
    list->press(QStringLiteral("add"));
    // The guarded pointer turns null when the editor is deleted, so later checks never touch a
    // dead object.
    QPointer<frm_Bas_Lendreportlist> editor = main.findChild<frm_Bas_Lendreportlist*>();
    ASSERT_TRUE(editor);
    editor->cmbPerson->setEditText(QStringLiteral("王伟"));
    editor->uclDepartmentSelect1->setTextName(QStringLiteral("行政部"));
    editor->txtBarcode->setText(barcode);
    ASSERT_TRUE(editor->AddLendRowByBarcode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(editor->fpSpread1->maxRows(), 1);
    const int windows = int(main.mdiArea()->subWindowList().size());

    boxes.clear();
    boxes.answers = {MsgResult::No};
    main.menuItem(QStringLiteral("mnuEnd"))->trigger();
    // Deletions queued by deleteLater are carried out here; otherwise an editor wrongly closed by
    // the refused exit could still look alive below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->fpSpread1->maxRows(), 1);
    bool shownRow = false;
    // Columns count from 1. Searching them all keeps the check independent of where the barcode
    // column stands.
    for (int c = 1; c <= editor->fpSpread1->maxCols(); ++c)
        shownRow = shownRow || editor->fpSpread1->getText(c, 1).trimmed() == barcode;
    EXPECT_TRUE(shownRow);
    EXPECT_EQ(int(main.mdiArea()->subWindowList().size()), windows);

    boxes.clear();
    // The second answer is there for a further box; the count below requires only the first.
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    main.menuItem(QStringLiteral("mnuEnd"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(editor);
}

TEMVORA_INSTANTIATE_DB_TEST(ExitQuestionTest);
