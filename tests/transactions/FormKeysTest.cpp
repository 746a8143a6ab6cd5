// The bill, list and application windows' own keys, on both engines: with the
// focus in a combo box, a text box, a date box or the grid, each key does exactly
// what a click on its toolbar button does (the same boxes, the same windows
// opened, the window left open or closed alike), and the focused control keeps
// its value, its choice and its cursor. And each of them starts with the focus in
// its first condition or header field.
#include "BillsSupport.h"
#include "FormKeysCheck.h"
#include "MessageRecorder.h"

#include "transactions/TransactionsRegistration.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"
#include "transactions/repair/RepairRegistration.h"
#include "transactions/repair/frm_Bas_Repair.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace temvora;

namespace {

// Describes the windows as data and leaves the key presses to CheckFormKeys(). A Window entry
// holds a name, a factory and pairs of key and toolbar button; the three list functions below
// build these entries, and the factories run only when a check calls make. SetUp therefore has to
// store the rows and register the forms beforehand, as the windows are created later from that
// state. The last test joins the three lists and uses only the names and factories, to check where
// the focus lands.
class FormKeysTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        // The repair editor further down is opened for this asset, so the two ids must stay the
        // same.
        addAsset(QStringLiteral("A1"), QStringLiteral("BC1"));
        // A bill in each list whose delete acts on a row (on an empty list it does nothing).
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserName, fIsOver) "
                                             "VALUES ('Q1', '', ?, 'u', 0)"),
                              {today}));
        // The same key P1 can be used four times because each row goes into a table of its own.
        for (const char* table : {"tAssetQuitApply", "tAssetLendApply", "tAssetMoveApply", "tAssetRepairApply"})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (fID, fUserName, fDate, fState) VALUES ('P1', 'u', ?, '0')")
                                      .arg(QLatin1String(table)),
                                  {today}))
                << db().lastError().toStdString();
        // Done before any factory runs, so that a key or a button that opens another window finds
        // it registered.
        RegisterTransactions();
        RegisterRepairForms();
        RegisterApplicationForms();
    }
};

using test::As;
using test::CtrlDelete;
using test::CtrlEnd;
using test::CtrlEnter;
using test::CtrlInsert;
using test::F2;
using test::Window;

// Returns a factory, not a window: a call of the result creates a fresh editor with strStyle
// already set, before it is shown. The caller owns the editor.
template <typename Editor>
std::function<QWidget*()> newBill()
{
    return [] {
        auto* editor = new Editor;
        editor->strStyle = QStringLiteral("AddNew");
        return editor;
    };
}

// The key lists differ on purpose, as they follow the buttons of the window: F2 stands for
// "update", "view", "modify" or "edit", and the totals window has only Ctrl+End. A button renamed
// in a window must be renamed here too.
std::vector<Window> billLists()
{
    return {
        {"scrapping bills",
         [] {
             // Loads the list before it is handed over, so that the row stored in SetUp is there
             // for the delete key to act on.
             auto* list = new frm_Bus_AssetQuitView;
             list->Search();
             return list;
         },
         {As(CtrlInsert, "add"), As(F2, "update"), As(CtrlDelete, "delete"), As(CtrlEnd, "exit")}},
        {"transfer bills", [] { return new frm_Bas_RemoveView; },
         {As(CtrlInsert, "add"), As(F2, "view"), As(CtrlEnd, "exit")}},
        {"lending bills", [] { return new frm_Bas_Lendreport; },
         {As(CtrlInsert, "add"), As(F2, "modify"), As(CtrlEnd, "exit")}},
        {"return bills", [] { return new frm_Bas_ReturnReport; },
         {As(CtrlInsert, "add"), As(F2, "modify"), As(CtrlEnd, "exit")}},
        {"new repairs", [] { return new frm_Bas_Repair; }, {As(CtrlInsert, "add"), As(CtrlEnd, "exit")}},
        {"repair query", [] { return new frm_Bas_RepairQuery; },
         {As(F2, "edit"), As(CtrlDelete, "delete"), As(CtrlEnd, "exit")}},
        {"repair totals", [] { return new frm_Bas_RepairTotal; }, {As(CtrlEnd, "exit")}},
    };
}

// New bills get strStyle from newBill(); the lending and return editors also need applyStyle()
// afterwards, which is why they have a lambda of their own.
std::vector<Window> billEditors()
{
    return {
        {"scrapping bill", [] { return new frm_Bus_AssetQuit; }, {As(CtrlEnter, "save"), As(CtrlEnd, "exit")}},
        {"transfer bill", newBill<frm_Bas_Remove>(), {As(CtrlEnter, "save"), As(CtrlEnd, "exit")}},
        {"lending bill",
         [] {
             // The first pair of parentheses makes the factory and the second one the editor. The
             // result is typed as QWidget*, so the cast back to the class just created is needed
             // to reach applyStyle().
             auto* editor = newBill<frm_Bas_Lendreportlist>()();
             static_cast<frm_Bas_Lendreportlist*>(editor)->applyStyle(false);
             return editor;
         },
         {As(CtrlEnter, "save"), As(CtrlDelete, "delete"), As(CtrlEnd, "exit")}},
        {"return bill",
         [] {
             auto* editor = newBill<frm_Bas_ReturnReportList>()();
             static_cast<frm_Bas_ReturnReportList*>(editor)->applyStyle();
             return editor;
         },
         {As(CtrlEnter, "save"), As(CtrlEnd, "exit")}},
        {"repair",
         [] {
             auto* editor = new frm_Bas_RepairEdit;
             editor->SetNewMode(QStringLiteral("A1"), QStringLiteral("系统管理员"));
             return editor;
         },
         {As(CtrlInsert, "add"), As(CtrlEnd, "exit")}},
    };
}

// Gives eight entries, a list and an editor for each of the four kinds.
std::vector<Window> applicationWindows()
{
    std::vector<Window> windows;
    for (ApplyKind kind : {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair}) {
        windows.push_back({"application list",
                           [kind] {
                               // kind is captured by value because the factory is called after the
                               // loop has ended; a reference would then point to a variable that
                               // is gone.
                               auto* list = new ApplyListForm(kind, nullptr);
                               list->Search();
                               return list;
                           },
                           {As(CtrlInsert, "add"), As(F2, "update"), As(CtrlDelete, "delete"), As(CtrlEnd, "exit")}});
        windows.push_back({"application", [kind] { return new ApplyEditorForm(kind, nullptr); },
                           {As(CtrlEnter, "save"), As(CtrlEnd, "exit")}});
    }
    return windows;
}

} // namespace

TEST_P(FormKeysTest, BillListsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    test::CheckFormKeys(billLists());
}

TEST_P(FormKeysTest, BillEditorsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    test::CheckFormKeys(billEditors());
}

TEST_P(FormKeysTest, ApplicationWindowsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    test::CheckFormKeys(applicationWindows());
}

// A list starts in its first condition and a new bill or application in its
// first header field (not on the toolbar, nor nowhere), so its keys work at once.
TEST_P(FormKeysTest, WindowsStartInTheirFirstField)
{
    if (IsSkipped())
        return;
    std::vector<Window> windows = billLists();
    // Adds to the 7 bill lists the 5 editors and the 8 application windows, so 20 windows are
    // opened below.
    for (std::vector<Window> more : {billEditors(), applicationWindows()})
        windows.insert(windows.end(), more.begin(), more.end());
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        // Declared before the form and so destroyed after it, which means that a box raised while
        // the form closes is still recorded.
        test::MessageRecorder boxes;
        std::unique_ptr<QWidget> form(w.make());
        form->show();
        form->activateWindow();
        // Focus can be judged only in an active window, since focusWidget() is null when no window
        // of the application has it. A window that never becomes active ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The windows must keep the object name Frame1 on the frame with their conditions or
        // header fields, or this lookup fails.
        auto* header = form->findChild<QWidget*>(QStringLiteral("Frame1"));
        ASSERT_NE(header, nullptr);
        // Polls because the focus may move only after activation. The frame is not its own
        // ancestor, so focus on the frame itself does not count. Date boxes are accepted through
        // QAbstractSpinBox, their base class.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QWidget* f = QApplication::focusWidget();
            return f && header->isAncestorOf(f)
                && (qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f) || qobject_cast<QAbstractSpinBox*>(f));
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    }
}

TEMVORA_INSTANTIATE_DB_TEST(FormKeysTest);
