// The editor-form kit on a small code-table editor: modes from buttons and keys,
// fields opened and locked by their tags, a failed save that keeps the input, Enter
// moving on, and a close that asks before dropping a record being typed.
#include "formkit/EditorForm.h"

#include "MessageRecorder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;

namespace {

// Runs an EditorForm over a toolbar, a list and two tagged fields, and follows its mode as buttons
// and keys arrive. The fixture supplies the hooks: their return values let a step through or
// refuse it, and the counter and button list record which ones ran. Each test starts from a fresh,
// active form in the initial mode, then checks the mode together with the fields and buttons that
// depend on it.
struct CodeEditor {
    QWidget form;
    QToolBar* toolbar = new QToolBar(&form);
    QListWidget* list = new QListWidget(&form);
    QLineEdit* txtfNo = new QLineEdit(&form);
    QLineEdit* txtfName = new QLineEdit(&form);
    EditorForm* kit = nullptr;
    int adds = 0;
    bool saveWorks = true;
    QStringList buttons;

    explicit CodeEditor(EditorForm::KeySet keys = EditorForm::KeySet::CodeTable)
    {
        form.setObjectName(QStringLiteral("frm_Bas_QuitMode"));
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : {static_cast<QWidget*>(toolbar), static_cast<QWidget*>(list),
                           static_cast<QWidget*>(txtfNo), static_cast<QWidget*>(txtfName)})
            layout->addWidget(w);
        // These names are the keys by which ToolbarButton finds a button and which onButton
        // receives.
        AddStandardButtons(toolbar, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                                     QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("print"),
                                     QStringLiteral("exit")});
        list->addItem(QStringLiteral("01 报废"));
        txtfNo->setObjectName(QStringLiteral("txtfNo"));
        // Without |temp| this field keeps "01" when a record is added, while txtfName below, which
        // has the word, is emptied.
        txtfNo->setProperty("Tag", QStringLiteral("|save|enabled|"));
        txtfNo->setProperty("DataField", QStringLiteral("2"));
        txtfName->setObjectName(QStringLiteral("txtfName"));
        txtfName->setProperty("Tag", QStringLiteral("#width|save|enabled|temp|"));
        txtfName->setProperty("MaxLength", 10);
        txtfNo->setText(QStringLiteral("01"));
        txtfName->setText(QStringLiteral("报废"));

        // Buttons, tags and texts are in place before the kit is made. With no further call on the
        // kit, the first test already finds the fields locked.
        kit = new EditorForm(&form, toolbar, keys);
        // onEdit and onDelete stay unset here. F2 still reaches the editing mode in a later test,
        // so a missing hook does not refuse its step.
        kit->onAdd = [this] { ++adds; return true; };
        kit->onSave = [this] { return saveWorks; };
        kit->onButton = [this](const QString& key) { buttons << key; };
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    bool enabled(const char* key) const { return ToolbarButton(toolbar, QLatin1String(key))->isEnabled(); }
    // The lookup result is used unchecked, so the key has to be one of the buttons added above.
    void click(const char* key) { ToolbarButton(toolbar, QLatin1String(key))->trigger(); }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Sent as the window system would deliver it (QTest has no text for
        // Insert and the function keys).
        w->setFocus();
        // The event carries no text, so this helper cannot type characters; the tests use
        // keyClicks or insert for that.
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QApplication::sendEvent(w, &release);
    }
};

} // namespace

TEST(EditorForm, StartsBrowsingWithLockedFields)
{
    CodeEditor e;
    EXPECT_EQ(e.kit->mode(), ModeInitial);
    EXPECT_FALSE(e.txtfNo->isEnabled());
    EXPECT_FALSE(e.txtfName->isEnabled());
    EXPECT_EQ(e.txtfName->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_TRUE(e.enabled("add"));
    EXPECT_FALSE(e.enabled("save"));
    EXPECT_EQ(e.txtfName->text(), QStringLiteral("报废")); // no step ran yet
}

TEST(EditorForm, AddingOpensAndClearsFieldsThenSaveBrowses)
{
    CodeEditor e;
    e.click("add");
    EXPECT_EQ(e.kit->mode(), ModeAdding);
    EXPECT_EQ(e.adds, 1);
    EXPECT_TRUE(e.txtfName->isEnabled());
    EXPECT_TRUE(e.txtfName->text().isEmpty());      // |temp|
    EXPECT_EQ(e.txtfNo->text(), QStringLiteral("01")); // not |temp|
    EXPECT_TRUE(e.enabled("save"));
    EXPECT_FALSE(e.enabled("add"));

    e.txtfName->insert(QStringLiteral("毁损")); // as an input method would commit it
    e.saveWorks = false;
    e.click("save");
    EXPECT_EQ(e.kit->mode(), ModeAdding); // a failed save keeps the record and the input
    EXPECT_EQ(e.txtfName->text(), QStringLiteral("毁损"));
    EXPECT_TRUE(e.txtfName->isEnabled());
    EXPECT_TRUE(e.enabled("save"));

    e.saveWorks = true;
    e.click("save");
    // ModeSave is a browsing state like ModeInitial: fields locked, add usable, save not.
    EXPECT_EQ(e.kit->mode(), ModeSave);
    EXPECT_FALSE(e.txtfName->isEnabled());
    EXPECT_EQ(e.txtfName->text(), QStringLiteral("毁损"));
    EXPECT_TRUE(e.enabled("add"));
    EXPECT_FALSE(e.enabled("save"));

    e.click("print");
    // A single entry also shows that add and save, clicked earlier, went to their own hooks and
    // not to onButton.
    EXPECT_EQ(e.buttons, QStringList{QStringLiteral("print")});
    EXPECT_EQ(e.kit->mode(), ModeSave);
}

TEST(EditorForm, RefusedStepsChangeNothing)
{
    CodeEditor e;
    // Set after the kit was built, so the kit has to look the hook up when the button is clicked.
    e.kit->onEdit = [] { return false; }; // e.g. no record to modify
    e.click("update");
    EXPECT_EQ(e.kit->mode(), ModeInitial);
    EXPECT_FALSE(e.txtfName->isEnabled());
    e.kit->onDelete = [] { return false; };
    e.click("delete");
    EXPECT_EQ(e.kit->mode(), ModeInitial);
}

TEST(EditorForm, KeysActOnlyWhileTheirButtonIsUsable)
{
    CodeEditor e;
    e.key(e.list, Qt::Key_Escape); // not editing: nothing to cancel
    EXPECT_EQ(e.kit->mode(), ModeInitial);
    e.key(e.list, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(e.kit->mode(), ModeAdding);

    // While adding, the browsing keys would drop the record: they do nothing.
    QTest::keyClicks(e.txtfName, QStringLiteral("abc"));
    e.key(e.txtfName, Qt::Key_F2);
    e.key(e.txtfName, Qt::Key_Insert, Qt::ControlModifier);
    e.key(e.txtfName, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.kit->mode(), ModeAdding);
    // Still 1: the second Ctrl+Insert did not start another record.
    EXPECT_EQ(e.adds, 1);
    EXPECT_EQ(e.txtfName->text(), QStringLiteral("abc"));

    e.key(e.txtfName, Qt::Key_Return, Qt::ControlModifier); // save
    EXPECT_EQ(e.kit->mode(), ModeSave);
    e.key(e.list, Qt::Key_F2);
    EXPECT_EQ(e.kit->mode(), ModeEditing);
    // Escape did nothing on the browsing form above; from the editing mode it leads to ModeCancel.
    e.key(e.txtfName, Qt::Key_Escape);
    EXPECT_EQ(e.kit->mode(), ModeCancel);
    // The record was already cancelled, so the form closes without a question.
    e.key(e.list, Qt::Key_End, Qt::ControlModifier); // exit
    EXPECT_FALSE(e.form.isVisible());
}

TEST(EditorForm, BillFormsSaveOnlyThroughTheButton)
{
    CodeEditor e(EditorForm::KeySet::Bill);
    e.key(e.list, Qt::Key_Insert, Qt::ControlModifier);
    // Ctrl+Insert has to work first, or the unchanged mode after Ctrl+Return would prove nothing.
    // With the CodeTable keys that same key gives ModeSave.
    ASSERT_EQ(e.kit->mode(), ModeAdding);
    e.key(e.txtfName, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e.kit->mode(), ModeAdding);
}

TEST(EditorForm, EnterMovesToTheNextField)
{
    CodeEditor e;
    // A locked field cannot take the focus, so the form must be in editing mode before Enter can
    // move it.
    e.click("update");
    e.key(e.txtfNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e.txtfName);
}

TEST(EditorForm, CloseWhileEditingAsksFirst)
{
    CodeEditor e;
    MessageRecorder boxes;
    e.click("add");
    QTest::keyClicks(e.txtfName, QStringLiteral("abc"));
    // The answer is queued beforehand because close() returns only after the question has been
    // answered.
    boxes.answers.push_back(MsgResult::No);
    EXPECT_FALSE(e.form.close());
    EXPECT_TRUE(e.form.isVisible());
    EXPECT_EQ(e.txtfName->text(), QStringLiteral("abc"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("要取消当前操作吗？"));

    boxes.answers.push_back(MsgResult::Yes);
    EXPECT_TRUE(e.form.close());

    // A second editor that never left the initial mode. The recorder is emptied as well, so a
    // count of 0 speaks for this close alone.
    CodeEditor browsing;
    boxes.clear();
    EXPECT_TRUE(browsing.form.close()); // nothing typed: no question
    EXPECT_EQ(boxes.count(), 0);
}
