// The editor-form mode machine, its toolbar and its keys, which the form sees
// before the focused field does (FormKeys.h).
#include "formkit/EditorForm.h"

#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/ControlsByTag.h"
#include "formkit/FormKeys.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace temvora {

namespace {

// Both bars belong to the word: the tag "|save|enabled|temp|" contains "|enabled|" and "|temp|"
// although they share the bar between them.
const QString EnabledWord = QStringLiteral("|enabled|");
const QString TempWord = QStringLiteral("|temp|");

// Fields where Enter moves on to the next field; multi-line boxes, grids and
// buttons keep Enter for themselves.
bool enterMovesFrom(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w);
}

} // namespace

void PrepareForm(QWidget* form)
{
    if (!form)
        return;
    ApplyLanguage(form);
    ApplyFormTheme(form);
    InstallKeyFilters(form);
}

// The start state is set directly rather than through setMode, so "|temp|" fields keep their
// contents and modeChanged is not emitted. The form assigns its steps after this returns.
EditorForm::EditorForm(QWidget* form, QToolBar* toolbar, KeySet keys)
    : QObject(form), form_(form), toolbar_(toolbar), keys_(keys)
{
    PrepareForm(form);
    SetControlsByTag(form_, TagEnable, EnabledWord, false);
    SetToolbarMode(toolbar_, mode_);
    if (toolbar_) {
        connect(toolbar_, &QToolBar::actionTriggered, this, &EditorForm::buttonClicked);
        std::vector<std::pair<QString, FormKey>> shown;
        if (keys_ != KeySet::None) {
            // This table only feeds the tool tips; handleKey tests the same combinations on its
            // own, so a changed key has to be changed in both places.
            shown = {{QStringLiteral("add"), CtrlKey(Qt::Key_Insert)},
                     {QStringLiteral("update"), PlainKey(Qt::Key_F2)},
                     {QStringLiteral("delete"), CtrlKey(Qt::Key_Delete)},
                     {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}};
            if (keys_ == KeySet::CodeTable)
                shown.push_back({QStringLiteral("save"), CtrlKey(Qt::Key_Return)});
            if (escCancels_)
                shown.push_back({QStringLiteral("cancel"), PlainKey(Qt::Key_Escape)});
        }
        ShowKeysInToolTips(toolbar_, shown);
    }
    // This filter serves the Close event alone; key presses arrive through the preview registered
    // on the next line.
    form_->installEventFilter(this);
    PreviewFormKeys(form_, [this](QKeyEvent* event) { return handleKey(event); });
}

EditorForm::~EditorForm()
{
    // The registered handler holds this kit's pointer, so it must go with the kit; otherwise a key
    // press in a form that outlives its kit would call a destroyed object.
    StopPreviewingFormKeys(form_);
}

void EditorForm::setEscapeCancels(bool on)
{
    escCancels_ = on;
    if (QAction* cancel = ToolbarButton(toolbar_, QStringLiteral("cancel")); cancel && !on)
        cancel->setToolTip(QString()); // back to the caption alone
}

// The form's step runs before enterMode, so a refusal returns with mode_ unchanged. Adding
// differs: its fields are cleared and opened before onAdd, and a refusal there goes through
// ModeCancel, onCancel included, to lock them again.
bool EditorForm::setMode(int mode)
{
    // An unset step counts as done; calling an empty std::function would throw.
    const auto done = [](const std::function<bool()>& step) { return !step || step(); };
    switch (mode) {
    case ModeInitial:
        SetControlsByTag(form_, TagClear, TempWord);
        break;
    case ModeAdding:
        // Clearing comes before onAdd, so default values that the step fills in survive.
        SetControlsByTag(form_, TagClear, TempWord);
        SetControlsByTag(form_, TagEnable, EnabledWord, true);
        if (!done(onAdd)) {
            // The form could not start a record: back to browsing as a cancel does.
            setMode(ModeCancel);
            return false;
        }
        break;
    case ModeEditing:
        if (!done(onEdit))
            return false;
        break;
    case ModeSave:
        if (!done(onSave))
            return false; // the input stays, the form stays in its editing mode
        break;
    case ModeCancel:
        if (!done(onCancel))
            return false;
        break;
    case ModeDelete:
        if (!done(onDelete))
            return false;
        break;
    case ModeExit:
        if (!done(onExit))
            return false;
        // close() sends the Close event through eventFilter while mode_ still holds the old mode,
        // so a record being typed is still asked about. A refused close leaves the mode as it was.
        if (!form_->close())
            return false;
        // Exit bypasses enterMode: the fields and toolbar of the closed form are not touched and
        // onBrowse does not run.
        mode_ = ModeExit;
        emit modeChanged(mode_);
        return true;
    default:
        break;
    }
    enterMode(mode);
    return true;
}

// mode_ is set first, so onBrowse and the receivers of modeChanged already read the new mode. It
// keeps the number of the last action: after a successful save, mode() gives ModeSave, not
// ModeInitial.
void EditorForm::enterMode(int mode)
{
    mode_ = mode;
    SetControlsByTag(form_, TagEnable, EnabledWord, IsEditingMode(mode));
    SetToolbarMode(toolbar_, mode);
    if (!IsEditingMode(mode) && onBrowse)
        onBrowse();
    emit modeChanged(mode);
}

void EditorForm::buttonClicked(QAction* button)
{
    const QString key = ToolbarKeyOf(button);
    const int mode = ModeOfToolbarKey(key);
    // Only modes above 0 are taken from a button, so no click leads to ModeInitial; a key without
    // a mode goes to onButton.
    if (mode > 0)
        setMode(mode);
    else if (onButton && !key.isEmpty())
        onButton(key);
}

// A button on the toolbar decides by its own state, including changes the form made to it; the
// mode table answers only when the toolbar has no such button.
bool EditorForm::keyUsable(const QString& key) const
{
    if (QAction* button = ToolbarButton(toolbar_, key))
        return button->isEnabled() && button->isVisible();
    return ToolbarKeyEnabled(mode_, key);
}

bool EditorForm::handleKey(QKeyEvent* event)
{
    // Dropping the keypad flag lets Enter, Insert, Delete and End on the numeric keypad work like
    // the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int k = event->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;

    QString key;
    if (keys_ != KeySet::None) {
        if (mods == Qt::ControlModifier && k == Qt::Key_Insert)
            key = QStringLiteral("add");
        else if (mods == Qt::NoModifier && k == Qt::Key_F2)
            key = QStringLiteral("update");
        else if (mods == Qt::ControlModifier && enter && keys_ == KeySet::CodeTable)
            key = QStringLiteral("save");
        else if (mods == Qt::NoModifier && k == Qt::Key_Escape && isEditing() && escCancels_)
            key = QStringLiteral("cancel");
        else if (mods == Qt::ControlModifier && k == Qt::Key_Delete)
            key = QStringLiteral("delete");
        else if (mods == Qt::ControlModifier && k == Qt::Key_End)
            key = QStringLiteral("exit");
    }
    if (!key.isEmpty()) {
        // A key does what its button would, and only while the button is usable,
        // so no key throws away a record being typed.
        if (keyUsable(key))
            setMode(ModeOfToolbarKey(key));
        // An editor key is used up even when its button is unusable, so Ctrl+Delete never falls
        // through to the focused text box. Esc outside an editing mode gets no key name above and
        // travels on.
        return true;
    }
    if (enter && mods == Qt::NoModifier && enterMovesFocus_ && enterMovesFrom(QApplication::focusWidget())) {
        SendTab();
        return true;
    }
    return false;
}

bool EditorForm::eventFilter(QObject* watched, QEvent* event)
{
    // The question comes before the form's own closeEvent. A refusal ignores the event and stops
    // it here, which makes close() return false and setMode(ModeExit) fail; a confirmed close
    // still passes to closeEvent.
    if (watched == form_ && event->type() == QEvent::Close && confirmClose_ && isEditing()) {
        if (!ConfirmCancel(form_)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace temvora
