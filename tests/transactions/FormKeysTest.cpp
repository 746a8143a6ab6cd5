// The bill, list and application windows' own keys, on both engines: with the
// focus in a combo box, a text box, a date box or the grid, each key does exactly
// what a click on its toolbar button does (the same boxes, the same windows
// opened, the window left open or closed alike), and the focused control keeps
// its value, its choice and its cursor. And each of them starts with the focus in
// its first condition or header field.
#include "BillsSupport.h"
#include "MessageRecorder.h"

#include "controls/TAVIXuclDataSelect.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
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
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>

using namespace temvora;

namespace {

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* button; // the toolbar button the key stands for
};

struct Window {
    const char* name;
    std::function<QWidget*()> make;
    std::vector<Key> keys;
};

const Key CtrlInsert{Qt::Key_Insert, Qt::ControlModifier, nullptr};
const Key F2{Qt::Key_F2, Qt::NoModifier, nullptr};
const Key CtrlDelete{Qt::Key_Delete, Qt::ControlModifier, nullptr};
const Key CtrlEnter{Qt::Key_Return, Qt::ControlModifier, nullptr};
const Key CtrlEnd{Qt::Key_End, Qt::ControlModifier, nullptr};

Key as(Key key, const char* button)
{
    key.button = button;
    return key;
}

// The kinds of control the focus is put in, each prepared so that a control that
// took the key for itself would show it: a combo box on its first of several
// entries (End would choose the last), a text box and a date box with the cursor
// at the start of a text (End would move it, Ctrl+Delete cut a word), the grid
// on its first cell.
enum class Focus { Combo, Text, Date, Grid };
const char* focusName(Focus f)
{
    switch (f) {
    case Focus::Combo: return "combo box";
    case Focus::Text: return "text box";
    case Focus::Date: return "date box";
    case Focus::Grid: return "grid";
    }
    return "";
}

bool usable(const QWidget* w, const QWidget* form)
{
    return w->isVisibleTo(form) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QWidget* target(QWidget* form, Focus kind)
{
    switch (kind) {
    case Focus::Combo:
        for (auto* c : form->findChildren<QComboBox*>())
            if (usable(c, form) && c->count() >= 2)
                return c;
        return nullptr;
    case Focus::Text:
        for (auto* e : form->findChildren<QLineEdit*>()) {
            QWidget* p = e->parentWidget();
            if (usable(e, form) && !e->isReadOnly() && !qobject_cast<QComboBox*>(p) && !qobject_cast<QAbstractSpinBox*>(p)
                && !qobject_cast<TAVIXuclDataSelect*>(p))
                return e;
        }
        return nullptr;
    case Focus::Date:
        for (auto* d : form->findChildren<TAVIXuclDataSelect*>())
            if (auto* e = d->findChild<QLineEdit*>(); e && d->isVisibleTo(form) && e->isEnabled())
                return e;
        for (auto* d : form->findChildren<QDateEdit*>())
            if (usable(d, form))
                return d;
        return nullptr;
    case Focus::Grid:
        for (auto* g : form->findChildren<SpreadGrid*>())
            if (usable(g, form))
                return g;
        return nullptr;
    }
    return nullptr;
}

void prepare(QWidget* w)
{
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(0);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() && !qobject_cast<TAVIXuclDataSelect*>(e->parentWidget()))
            e->setText(QStringLiteral("ab cd"));
        e->setCursorPosition(0);
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        d->setDate(QDate(2026, 3, 4));
        d->setCurrentSection(QDateTimeEdit::YearSection);
    } else if (auto* g = qobject_cast<SpreadGrid*>(w); g && g->maxRows() > 0) {
        g->setActiveCell(1, 1);
    }
}

// What a control holds that a key would change.
QString state(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("%1 %2").arg(c->currentIndex()).arg(c->currentText());
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return QStringLiteral("%1|%2|%3").arg(e->text()).arg(e->cursorPosition()).arg(e->selectedText());
    if (auto* d = qobject_cast<const QDateEdit*>(w))
        return d->text() + QString::number(int(d->currentSection()));
    if (auto* g = qobject_cast<const SpreadGrid*>(w))
        return QStringLiteral("%1,%2").arg(g->activeRow()).arg(g->activeCol());
    return QString();
}

// What an action did: the boxes it showed, the windows and dialogs it opened,
// and whether its window stayed open.
struct Effect {
    QStringList boxes;
    QStringList windows;
    bool open = true;
    bool operator==(const Effect&) const = default;
    bool any() const { return !boxes.isEmpty() || !windows.isEmpty() || !open; }
    std::string text() const
    {
        return (boxes.join(QLatin1Char('|')) + QStringLiteral(" / ") + windows.join(QLatin1Char('|'))
                + (open ? QStringLiteral(" / open") : QStringLiteral(" / closed")))
            .toStdString();
    }
};

QSet<QWidget*> topLevels()
{
    const QWidgetList all = QApplication::topLevelWidgets();
    return QSet<QWidget*>(all.begin(), all.end());
}

Effect observe(QWidget* form, const std::function<void()>& act)
{
    Effect effect;
    test::MessageRecorder boxes;
    boxes.answers = {MsgResult::No, MsgResult::No, MsgResult::No};
    // A dialog an action opens modally is noted and closed, so no action waits.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != form) {
            effect.windows << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(20);
    const QSet<QWidget*> before = topLevels();
    act();
    QApplication::processEvents();
    for (QWidget* w : topLevels() - before)
        if (w->isVisible() && w != form) {
            effect.windows << QString::fromLatin1(w->metaObject()->className());
            w->hide();
            w->deleteLater();
        }
    QApplication::processEvents();
    effect.boxes = boxes.texts();
    effect.open = form->isVisible();
    return effect;
}

void press(QWidget* form, const char* button)
{
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        if (QAction* a = ToolbarButton(bar, QLatin1String(button)); a && a->isVisible()) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no button " << button;
}

class FormKeysTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        addAsset(QStringLiteral("A1"), QStringLiteral("BC1"));
        // A bill in each list whose delete acts on a row (on an empty list it does nothing).
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserName, fIsOver) "
                                             "VALUES ('Q1', '', ?, 'u', 0)"),
                              {today}));
        for (const char* table : {"tAssetQuitApply", "tAssetLendApply", "tAssetMoveApply", "tAssetRepairApply"})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (fID, fUserName, fDate, fState) VALUES ('P1', 'u', ?, '0')")
                                      .arg(QLatin1String(table)),
                                  {today}))
                << db().lastError().toStdString();
        RegisterTransactions();
        RegisterRepairForms();
        RegisterApplicationForms();
    }

    std::unique_ptr<QWidget> show(const Window& w)
    {
        std::unique_ptr<QWidget> form(w.make());
        form->resize(1100, 720);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        for (Focus kind : {Focus::Combo, Focus::Text, Focus::Date, Focus::Grid})
            if (QWidget* t = target(form.get(), kind))
                prepare(t);
        return form;
    }

    void check(const std::vector<Window>& windows)
    {
        const Focus kinds[] = {Focus::Combo, Focus::Text, Focus::Date, Focus::Grid};
        for (const Window& w : windows) {
            for (const Key& key : w.keys) {
                SCOPED_TRACE(std::string(w.name) + ", key for " + key.button);
                // The reference: the button clicked, and what each control then holds.
                std::unique_ptr<QWidget> clicked = show(w);
                const Effect reference = observe(clicked.get(), [&] { press(clicked.get(), key.button); });
                EXPECT_TRUE(reference.any()) << "the button did nothing";
                std::map<Focus, QString> after;
                for (Focus kind : kinds)
                    if (QWidget* t = target(clicked.get(), kind))
                        after[kind] = state(t);
                clicked.reset();
                for (Focus kind : kinds) {
                    SCOPED_TRACE(focusName(kind));
                    std::unique_ptr<QWidget> form = show(w);
                    QWidget* t = target(form.get(), kind);
                    if (!t)
                        continue;
                    t->setFocus();
                    ASSERT_EQ(QApplication::focusWidget(), t);
                    const Effect pressed = observe(form.get(), [&] {
                        QTest::keyClick(t, Qt::Key(key.key), key.modifiers);
                    });
                    EXPECT_EQ(pressed, reference) << pressed.text() << " where the button gave " << reference.text();
                    if (pressed.open)
                        EXPECT_EQ(state(t), after[kind]) << "the control acted on the key as well";
                }
                EXPECT_GE(after.size(), 2u) << "the window has too few kinds of control";
            }
        }
    }
};

template <typename Editor>
std::function<QWidget*()> newBill()
{
    return [] {
        auto* editor = new Editor;
        editor->strStyle = QStringLiteral("AddNew");
        return editor;
    };
}

std::vector<Window> billLists()
{
    return {
        {"scrapping bills",
         [] {
             auto* list = new frm_Bus_AssetQuitView;
             list->Search();
             return list;
         },
         {as(CtrlInsert, "add"), as(F2, "update"), as(CtrlDelete, "delete"), as(CtrlEnd, "exit")}},
        {"transfer bills", [] { return new frm_Bas_RemoveView; },
         {as(CtrlInsert, "add"), as(F2, "view"), as(CtrlEnd, "exit")}},
        {"lending bills", [] { return new frm_Bas_Lendreport; },
         {as(CtrlInsert, "add"), as(F2, "modify"), as(CtrlEnd, "exit")}},
        {"return bills", [] { return new frm_Bas_ReturnReport; },
         {as(CtrlInsert, "add"), as(F2, "modify"), as(CtrlEnd, "exit")}},
        {"new repairs", [] { return new frm_Bas_Repair; }, {as(CtrlInsert, "add"), as(CtrlEnd, "exit")}},
        {"repair query", [] { return new frm_Bas_RepairQuery; },
         {as(F2, "edit"), as(CtrlDelete, "delete"), as(CtrlEnd, "exit")}},
        {"repair totals", [] { return new frm_Bas_RepairTotal; }, {as(CtrlEnd, "exit")}},
    };
}

std::vector<Window> billEditors()
{
    return {
        {"scrapping bill", [] { return new frm_Bus_AssetQuit; }, {as(CtrlEnter, "save"), as(CtrlEnd, "exit")}},
        {"transfer bill", newBill<frm_Bas_Remove>(), {as(CtrlEnter, "save"), as(CtrlEnd, "exit")}},
        {"lending bill",
         [] {
             auto* editor = newBill<frm_Bas_Lendreportlist>()();
             static_cast<frm_Bas_Lendreportlist*>(editor)->applyStyle(false);
             return editor;
         },
         {as(CtrlEnter, "save"), as(CtrlDelete, "delete"), as(CtrlEnd, "exit")}},
        {"return bill",
         [] {
             auto* editor = newBill<frm_Bas_ReturnReportList>()();
             static_cast<frm_Bas_ReturnReportList*>(editor)->applyStyle();
             return editor;
         },
         {as(CtrlEnter, "save"), as(CtrlEnd, "exit")}},
        {"repair",
         [] {
             auto* editor = new frm_Bas_RepairEdit;
             editor->SetNewMode(QStringLiteral("A1"), QStringLiteral("系统管理员"));
             return editor;
         },
         {as(CtrlInsert, "add"), as(CtrlEnd, "exit")}},
    };
}

std::vector<Window> applicationWindows()
{
    std::vector<Window> windows;
    for (ApplyKind kind : {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair}) {
        windows.push_back({"application list",
                           [kind] {
                               auto* list = new ApplyListForm(kind, nullptr);
                               list->Search();
                               return list;
                           },
                           {as(CtrlInsert, "add"), as(F2, "update"), as(CtrlDelete, "delete"), as(CtrlEnd, "exit")}});
        windows.push_back({"application", [kind] { return new ApplyEditorForm(kind, nullptr); },
                           {as(CtrlEnter, "save"), as(CtrlEnd, "exit")}});
    }
    return windows;
}

} // namespace

TEST_P(FormKeysTest, BillListsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    check(billLists());
}

TEST_P(FormKeysTest, BillEditorsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    check(billEditors());
}

TEST_P(FormKeysTest, ApplicationWindowsTakeTheirKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    check(applicationWindows());
}

// A list starts in its first condition and a new bill or application in its
// first header field (not on the toolbar, nor nowhere), so its keys work at once.
TEST_P(FormKeysTest, WindowsStartInTheirFirstField)
{
    if (IsSkipped())
        return;
    std::vector<Window> windows = billLists();
    for (std::vector<Window> more : {billEditors(), applicationWindows()})
        windows.insert(windows.end(), more.begin(), more.end());
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        test::MessageRecorder boxes;
        std::unique_ptr<QWidget> form(w.make());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        auto* header = form->findChild<QWidget*>(QStringLiteral("Frame1"));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QWidget* f = QApplication::focusWidget();
            return f && header->isAncestorOf(f)
                && (qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f) || qobject_cast<QAbstractSpinBox*>(f));
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    }
}

TEMVORA_INSTANTIATE_DB_TEST(FormKeysTest);
