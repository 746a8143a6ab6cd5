// Every date box of the bills, their lists and the applications takes a date typed
// whole, as the asset form's date boxes do, next to its calendar: "20261101" and
// "2026-11-01" both read as the first of November 2026, on both engines.
#include "BillsSupport.h"
#include "MessageRecorder.h"

#include "controls/TAVIXuclDataSelect.h"
#include "formkit/FormRegistry.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/LendingRegistration.h"
#include "transactions/repair/RepairRegistration.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace temvora;

namespace {

class BillDateTypingTest : public test::BillsDbTest {};

// Types text into the box as an operator does: into the box, then Enter and Tab.
QDate typeInto(QWidget* box, const QString& text)
{
    if (auto* date = qobject_cast<TAVIXuclDataSelect*>(box)) {
        auto* line = date->findChild<QLineEdit*>(QStringLiteral("txtDate"));
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        emit line->editingFinished();
        return date->date();
    }
    auto* edit = qobject_cast<QDateEdit*>(box);
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    edit->clearFocus();
    return edit->date();
}

} // namespace

TEST_P(BillDateTypingTest, EveryDateBoxTakesADateTypedWhole)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    RegisterTransactions();
    RegisterLending();
    RegisterRepairForms();
    RegisterApplicationForms();
    const QStringList forms{
        "frm_Bus_AssetQuit",      "frm_Bus_AssetQuitView",   "frm_Bas_Remove",          "frm_Bas_RemoveView",
        "frm_Bas_Lendreportlist", "frm_Bas_ReturnReportList", "frm_Bas_Lendreport",      "frm_Bas_ReturnReport",
        "frm_Bas_RepairEdit",     "frm_Bus_AssetQuitApply",  "frm_Bus_AssetQuitApplyDet",
        "frm_Bus_AssetLendApplyDet", "frm_Bus_AssetMoveApplyDet", "frm_Bus_AssetRepairApplyDet"};
    int typed = 0;
    for (const QString& name : forms) {
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(name, nullptr));
        if (!form) {
            ADD_FAILURE() << "not registered: " << name.toStdString();
            continue;
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << name.toStdString();
        QList<QWidget*> dates;
        for (QWidget* w : form->findChildren<QWidget*>())
            if ((qobject_cast<TAVIXuclDataSelect*>(w) || qobject_cast<QDateEdit*>(w)) && w->isVisible()
                && w->isEnabled())
                dates << w;
        EXPECT_FALSE(dates.isEmpty()) << name.toStdString();
        for (QWidget* box : dates) {
            for (const QString& text : {QStringLiteral("20261101"), QStringLiteral("2026-11-01")}) {
                EXPECT_EQ(typeInto(box, text), QDate(2026, 11, 1))
                    << name.toStdString() << " " << box->objectName().toStdString() << " " << text.toStdString();
                ++typed;
            }
        }
    }
    EXPECT_GT(typed, 0);
}

TEMVORA_INSTANTIATE_DB_TEST(BillDateTypingTest);

// A list asked to search with a typed text that is no date says so and lists
// nothing, rather than listing as though the box were empty.
TEST_P(BillDateTypingTest, AListRefusesASearchFromATypedNonDate)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    RegisterTransactions();
    RegisterApplicationForms();
    for (const char* name : {"frm_Bus_AssetQuitView", "frm_Bus_AssetQuitApply"}) {
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(QLatin1String(name), nullptr));
        ASSERT_NE(form, nullptr) << name;
        auto* from = form->findChild<TAVIXuclDataSelect*>(QStringLiteral("dstfDate"));
        ASSERT_NE(from, nullptr) << name;
        from->setText(QStringLiteral("2026-13-01"));
        boxes.clear();
        if (auto* scrap = qobject_cast<frm_Bus_AssetQuitView*>(form.get()))
            scrap->Search();
        else
            static_cast<ApplyListForm*>(form.get())->Search();
        EXPECT_EQ(boxes.texts(), QStringList{TAVIXuclDataSelect::notADateMessage(QStringLiteral("2026-13-01"))}) << name;
    }
}
