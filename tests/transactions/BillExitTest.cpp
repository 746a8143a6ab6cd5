// The bill lists' and the application editors' exit on both engines: the
// button and Ctrl+End ask first, a "no" keeps the window open and a "yes"
// closes it.
#include "BillsSupport.h"
#include "MessageRecorder.h"

#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/repair/frm_Bas_Repair.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAction>
#include <QTest>
#include <functional>
#include <memory>

using namespace temvora;

namespace {

// Opens every bill list and every kind of application editor in turn, works its exit and judges
// the outcome by two things: how many questions the message recorder has counted and whether the
// window is still visible. The answers are scripted before the action that asks for them, so the
// order of assigning answers and pressing exit matters. The count keeps growing through one
// window's checks, while each window gets a recorder of its own.
class BillExitTest : public test::BillsDbTest {};

} // namespace

TEST_P(BillExitTest, ListsExitAsksAndClosesOnlyOnYes)
{
    if (IsSkipped())
        return;
    // Factories instead of ready windows: each list is built in its own turn of the loop and
    // destroyed at the end of it, so no two lists are open together.
    const std::vector<std::pair<const char*, std::function<BillListFrame*()>>> lists = {
        {"lending", [] { return new frm_Bas_Lendreport; }},
        {"return", [] { return new frm_Bas_ReturnReport; }},
        {"transfer", [] { return new frm_Bas_RemoveView; }},
        {"new repair", [] { return new frm_Bas_Repair; }},
        {"repair query", [] { return new frm_Bas_RepairQuery; }},
        {"repair totals", [] { return new frm_Bas_RepairTotal; }},
    };
    const QString question = QStringLiteral("要退出当前操作窗体吗？");
    for (const auto& [name, make] : lists) {
        SCOPED_TRACE(name);
        std::unique_ptr<BillListFrame> list(make());
        list->show();
        // Made after show(), so the counts below start with the exit.
        test::MessageRecorder boxes;
        // One "no" for the button and one for Ctrl+End.
        boxes.answers = {MsgResult::No, MsgResult::No};
        list->press(QStringLiteral("exit"));
        QTest::keyClick(list.get(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_TRUE(boxes.contains(question)) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(list->isVisible());
        boxes.answers = {MsgResult::Yes};
        list->press(QStringLiteral("exit"));
        EXPECT_EQ(boxes.count(), 3);
        EXPECT_FALSE(list->isVisible());
    }
}

TEST_P(BillExitTest, ApplicationEditorsExitAsksAndClosesOnlyOnYes)
{
    if (IsSkipped())
        return;
    for (ApplyKind kind : {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair}) {
        SCOPED_TRACE(int(kind));
        ApplyEditorForm form(kind, nullptr);
        form.show();
        test::MessageRecorder boxes;
        boxes.answers = {MsgResult::No, MsgResult::No};
        form.toolbarAction(QStringLiteral("exit"))->trigger();
        QTest::keyClick(&form, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_TRUE(boxes.contains(QStringLiteral("要退出当前操作窗体吗？"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form.isVisible());
        boxes.answers = {MsgResult::Yes};
        // The exit command is called directly here and, once the window is shown again, through
        // its toolbar button: two refusals and two closings make the 4 boxes counted below.
        form.OprationIt(6);
        EXPECT_FALSE(form.isVisible());
        form.show();
        boxes.answers = {MsgResult::Yes};
        form.toolbarAction(QStringLiteral("exit"))->trigger();
        EXPECT_EQ(boxes.count(), 4);
        EXPECT_FALSE(form.isVisible());
    }
}

TEMVORA_INSTANTIATE_DB_TEST(BillExitTest);
