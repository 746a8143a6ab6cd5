// The forms' keyboard preview: a form's keys reach the form first whatever
// control has the focus, every other key still reaches the control, a window of
// its own keeps its keys, the keys read as the guide writes them, and typing into
// a field only a picker fills opens the picker. And the focus: where a form
// starts, and where it goes back when a window closes.
#include "formkit/FormKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Checks who gets a key press, and where the focus goes, on forms made of ordinary Qt controls.
// The fixture installs a key preview that writes down the name of each form key it claims and lets
// other keys pass, so a test can compare that list with what the controls did. The later tests
// build their own windows for the frame of a child window, tooltips, picker fields, the first
// field on a form and the return of focus after a close. Those about focus wait for the window to
// be shown or active first.
struct KeyedForm {
    QWidget window;
    QComboBox* combo = new QComboBox(&window);
    QLineEdit* text = new QLineEdit(&window);
    QDateEdit* date = new QDateEdit(QDate(2026, 3, 4), &window);
    QTableView* grid = new QTableView(&window);
    QStandardItemModel cells{3, 3};
    QStringList done;

    KeyedForm()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(text), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(grid)})
            layout->addWidget(w);
        combo->addItems({QStringLiteral("系统管理员"), QStringLiteral("演示用户")});
        // Five characters, so the End key has a cursor position to reach that differs from the
        // start.
        text->setText(QStringLiteral("ab cd"));
        grid->setModel(&cells);
        // The handler's return value decides: true claims the key and keeps it from the control,
        // false lets it travel on.
        PreviewFormKeys(&window, [this](QKeyEvent* e) {
            // Only Key_Return is listed for saving, yet the first test expects "save" from the
            // keypad's Enter too, so matches() has to treat both keys as one.
            for (const auto& [key, name] : {std::pair{CtrlKey(Qt::Key_End), "exit"}, std::pair{CtrlKey(Qt::Key_Insert), "add"},
                                            std::pair{CtrlKey(Qt::Key_Delete), "delete"},
                                            std::pair{CtrlKey(Qt::Key_Return), "save"}, std::pair{PlainKey(Qt::Key_F2), "edit"}})
                if (key.matches(e)) {
                    done << QLatin1String(name);
                    return true;
                }
            return false;
        });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Packs everything a stray key could change into one string. With the cursor and the grid at
    // their start it reads "0|ab cd|0|2026-03-04|0,0".
    QString state() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5,%6")
            .arg(combo->currentIndex())
            .arg(text->text())
            .arg(text->cursorPosition())
            .arg(date->date().toString(Qt::ISODate))
            .arg(grid->currentIndex().row())
            .arg(grid->currentIndex().column());
    }
};

} // namespace

TEST(FormKeys, TheFormTakesItsKeysFromEveryControl)
{
    KeyedForm form;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* done;
    } keys[] = {
        {Qt::Key_End, Qt::ControlModifier, "exit"},
        {Qt::Key_Insert, Qt::ControlModifier, "add"},
        {Qt::Key_Delete, Qt::ControlModifier, "delete"},
        {Qt::Key_Return, Qt::ControlModifier, "save"},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "save"},
        {Qt::Key_F2, Qt::NoModifier, "edit"},
    };
    for (QWidget* control : {static_cast<QWidget*>(form.combo), static_cast<QWidget*>(form.text),
                             static_cast<QWidget*>(form.date), static_cast<QWidget*>(form.grid)}) {
        control->setFocus();
        // From the start position a key that slipped through would show: Ctrl+End could move the
        // cursor or the current cell, and Ctrl+Delete could remove a word.
        form.text->setCursorPosition(0);
        form.grid->setCurrentIndex(form.cells.index(0, 0));
        const QString before = form.state();
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(control->metaObject()->className()) + " " + k.done);
            form.done.clear();
            // Sent to whichever widget holds the focus, as a real key press would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.key), k.mods);
            // Exactly one entry: the preview must not count a key twice when the event passes from
            // a control up to its parents.
            EXPECT_EQ(form.done, QStringList{QLatin1String(k.done)});
            EXPECT_EQ(form.state(), before);
        }
    }
}

TEST(FormKeys, OtherKeysStillReachTheControls)
{
    KeyedForm form;
    form.text->setFocus();
    form.text->setCursorPosition(0);
    QTest::keyClick(form.text, Qt::Key_End);
    EXPECT_EQ(form.text->cursorPosition(), 5);
    // The cursor stands at 5 after End, so the letter is appended and gives "ab cde".
    QTest::keyClicks(form.text, QStringLiteral("e"));
    // The extra Shift makes this a different key from the form's Ctrl+End, so "exit" must not be
    // recorded.
    QTest::keyClick(form.text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl alone
    EXPECT_EQ(form.text->text(), QStringLiteral("ab cde"));
    form.combo->setFocus();
    QTest::keyClick(form.combo, Qt::Key_Down);
    EXPECT_EQ(form.combo->currentIndex(), 1);
    EXPECT_TRUE(form.done.isEmpty());
}

TEST(FormKeys, AWindowOfItsOwnKeepsItsKeys)
{
    KeyedForm form;
    // The dialog has the form's window as parent but is a window itself, and that is where the
    // preview has to stop.
    QDialog picker(&form.window);
    auto* box = new QLineEdit(&picker);
    box->setText(QStringLiteral("xy"));
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    box->setFocus();
    // setText leaves the cursor at the end, where deleting forward would remove nothing. From 0
    // the whole word "xy" goes, which proves that the box received the key.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier); // the box's own: delete a word
    EXPECT_TRUE(form.done.isEmpty());
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(FormKeys, AChildWindowsFrameHandsItsKeysToTheForm)
{
    QMdiArea area;
    auto* form = new QWidget;
    auto* text = new QLineEdit(form);
    QStringList done;
    // The preview starts while the form still has no frame, so the sub-window that appears later
    // must be covered as well.
    PreviewFormKeys(form, [&](QKeyEvent* e) {
        if (!CtrlKey(Qt::Key_End).matches(e))
            return false;
        done << QStringLiteral("exit");
        return true;
    });
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // sub is the form's parent, not one of its controls; the key arrives from above the form and
    // must still reach its handler.
    QTest::keyClick(sub, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(done, (QStringList{QStringLiteral("exit"), QStringLiteral("exit")}));
    StopPreviewingFormKeys(form);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    // The third press adds nothing once the preview has been stopped.
    EXPECT_EQ(done.size(), 2);
}

TEST(FormKeys, KeysReadAsTheGuideWritesThem)
{
    // The last row has Ctrl as its modifier and true in the third field, and is expected to read
    // plain "F2": with that flag set the modifier is left out of the text.
    const struct {
        FormKey key;
        const char* text;
    } cases[] = {
        {CtrlKey(Qt::Key_Insert), "Ctrl+Insert"}, {CtrlKey(Qt::Key_Return), "Ctrl+Enter"},
        {CtrlKey(Qt::Key_Delete), "Ctrl+Delete"}, {CtrlKey(Qt::Key_End), "Ctrl+End"},
        {PlainKey(Qt::Key_F2), "F2"},             {PlainKey(Qt::Key_Escape), "Esc"},
        {{Qt::Key_F2, Qt::ControlModifier, true}, "F2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key.text(), QString::fromLatin1(c.text));

    QToolBar bar;
    QAction* save = bar.addAction(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("save"));
    save->setProperty("Key", QStringLiteral("save"));
    QAction* reset = bar.addAction(QStringLiteral("初始化"));
    reset->setToolTip(QStringLiteral("reset"));
    ShowKeysInToolTips(&bar, {{QStringLiteral("save"), CtrlKey(Qt::Key_Return)}});
    ShowKeysInToolTips(&bar, {{QStringLiteral("save"), CtrlKey(Qt::Key_Return)}}); // twice shows it once
    ShowKeyInToolTip(reset, CtrlKey(Qt::Key_End));
    // This action has no tooltip of its own, so QAction falls back to its text and the key is
    // added to that. The other one keeps its own "reset" in front.
    EXPECT_EQ(save->toolTip(), QStringLiteral("保存 (Ctrl+Enter)"));
    EXPECT_EQ(reset->toolTip(), QStringLiteral("reset (Ctrl+End)"));
}

TEST(FormKeys, TypingIntoAPickedFieldOpensItsPicker)
{
    QWidget form;
    auto* picked = new QLineEdit(&form);
    picked->setReadOnly(true);
    auto* typed = new QLineEdit(&form);
    QStringList opened;
    PickOnTyping(picked, [&](const QString& text) { opened << text; });
    // Registered in the same way but not read-only, so its letter goes into the box and the
    // callback stays silent.
    PickOnTyping(typed, [&](const QString& text) { opened << text; });
    QTest::keyClicks(picked, QStringLiteral("b"));
    QTest::keyClick(picked, Qt::Key_C, Qt::ControlModifier); // copy stays copy
    QTest::keyClick(picked, Qt::Key_Tab);
    QTest::keyClicks(typed, QStringLiteral("b"));
    // The single "b" comes from the read-only field; neither Ctrl+C nor Tab counts as typing.
    EXPECT_EQ(opened, QStringList{QStringLiteral("b")});
    EXPECT_EQ(typed->text(), QStringLiteral("b"));
    picked->setEnabled(false);
    QTest::keyClicks(picked, QStringLiteral("x"));
    // A disabled field opens nothing, even though it is still read-only and registered.
    EXPECT_EQ(opened.size(), 1);
}

// A form starts in its first field as the operator reads it: the top row first,
// from the left; read-only boxes only where typing opens a picker; a grid only
// where there is no field.
TEST(FormKeys, TheFocusStartsInTheFirstField)
{
    QWidget form;
    auto* layout = new QGridLayout(&form);
    auto* bar = new QToolBar(&form);
    bar->addAction(QStringLiteral("新增"));
    layout->addWidget(bar, 0, 0, 1, 3);
    auto* number = new QLineEdit(&form); // read-only: skipped
    number->setReadOnly(true);
    auto* category = new QLineEdit(&form); // read-only, picked by typing: a field
    category->setReadOnly(true);
    PickOnTyping(category, [](const QString&) {});
    auto* name = new QLineEdit(&form);
    auto* grid = new QTableView(&form);
    layout->addWidget(grid, 1, 0); // created before the fields, placed below them
    layout->addWidget(number, 0, 1);
    layout->addWidget(category, 0, 2);
    layout->addWidget(name, 2, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(FocusFirstField(&form));
    // In the top row the toolbar and the plain read-only box are passed over, so category in row 0
    // comes before name in row 2. The form's own focusWidget() is asked because the test waited
    // only for exposure, not for activation.
    EXPECT_EQ(form.focusWidget(), category);

    category->hide();
    ASSERT_TRUE(FocusFirstField(&form));
    // The grid in row 1 lies above name in row 2, but a usable field goes before a grid wherever
    // it is placed.
    EXPECT_EQ(form.focusWidget(), name);
    name->setEnabled(false);
    ASSERT_TRUE(FocusFirstField(&form));
    // Now category is hidden, name disabled and number read-only without a picker, which leaves
    // only the grid.
    EXPECT_EQ(form.focusWidget(), grid);
}

TEST(FormKeys, AFormShownStartsInItsFieldUnlessItChoseOne)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* combo = new QComboBox(&form); // first in the Tab chain, below the box
    auto* box = new QLineEdit(&form);
    layout->addWidget(box);
    layout->addWidget(combo);
    FocusFirstFieldWhenShown(&form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Polled, because the focus may be set only after the window has become active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));

    QWidget chosen;
    auto* own = new QLineEdit(&chosen);
    auto* other = new QLineEdit(&chosen);
    auto* column = new QVBoxLayout(&chosen);
    column->addWidget(other);
    column->addWidget(own);
    // Qt remembers a focus set before the window is shown. That choice must hold even though other
    // is placed above this box.
    own->setFocus();
    FocusFirstFieldWhenShown(&chosen);
    chosen.show();
    chosen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chosen));
    // The right answer is already there at the start, so polling would pass at once. The pause
    // gives a late focus change time to show itself.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), own);
}

// Closing a window of its own gives the front back to the window it belongs to,
// with the focus where it was.
TEST(FormKeys, ClosingAWindowGivesTheFocusBackToTheWindowBelow)
{
    // Called once and given no window, so it has to cover both kinds of child opened in the loop.
    ReturnFocusOnClose();
    QWidget list;
    auto* condition = new QLineEdit(&list);
    auto* other = new QLineEdit(&list);
    auto* layout = new QVBoxLayout(&list);
    layout->addWidget(other);
    layout->addWidget(condition);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // The lower box is chosen on purpose: going to the first field would pick other, so only a
    // remembered focus passes.
    condition->setFocus();
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal dialog" : "window");
        // A QDialog is a window even with a parent; a plain QWidget needs Qt::Window or it would
        // be embedded in list.
        auto* child = modal ? static_cast<QWidget*>(new QDialog(&list)) : new QWidget(&list, Qt::Window);
        auto* box = new QLineEdit(child);
        const auto closeWhenActive = [child, box] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(child));
            // The focus is moved into the child before closing, so that it really has to come
            // back.
            box->setFocus();
            child->close();
        };
        if (modal) {
            // exec() does not return until the dialog closes, so the closing is scheduled first
            // and runs inside exec's own event loop.
            QTimer::singleShot(0, child, closeWhenActive);
            static_cast<QDialog*>(child)->exec();
        } else {
            child->show();
            child->activateWindow();
            closeWhenActive();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &list; }));
        EXPECT_EQ(QApplication::focusWidget(), condition);
        // close() only hides the child, which would otherwise stay with list until the end of the
        // test.
        delete child;
    }
}
