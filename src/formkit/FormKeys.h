// A form's own keys (Ctrl+Enter save, Ctrl+End close, Ctrl+Insert add, F2 edit,
// Ctrl+Delete delete and the others a form names), handed to the form before the
// control that has the focus sees them. Left to the controls, a combo box takes
// Ctrl+End as "last entry", a text box Ctrl+Insert as "copy" and Ctrl+Delete as
// "delete a word", a grid Ctrl+End as "last cell": the key would change a value
// and do nothing the form promised. With the preview a form key acts the same
// whatever control has the focus, and no control acts on it as well.
//
//   PreviewFormKeys(this, [this](QKeyEvent* e) { return formKey(e); });
//
// The handler answers true for a key that is the form's, whether it acted or not
// (a key whose button is hidden or disabled still belongs to the form and is kept
// from the controls), and false for every other key, which then goes its usual
// way: Enter, Tab and typing stay the controls' unless a form takes them. The
// innermost form holding the receiver decides; a dialog or a window of its own
// opened by a form has keys of its own.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QKeyEvent;
class QToolBar;
class QWidget;

namespace temvora {

// A key as the forms name it: a key with exactly these modifiers ("Ctrl alone"),
// or with any of Shift, Ctrl and Alt. The keypad counts as the main keyboard, and
// Return and keypad Enter are one key.
struct FormKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool anyModifiers = false;

    bool matches(const QKeyEvent* event) const;
    // The key as the guide and the tool tips write it: "Ctrl+Insert", "F2", "Ctrl+Enter".
    QString text() const;
};

inline FormKey CtrlKey(int key) { return {key, Qt::ControlModifier, false}; }
inline FormKey PlainKey(int key) { return {key, Qt::NoModifier, false}; }

// Gives form's keys to handler first while form or one of its controls receives
// them. A second call replaces the handler; the preview ends with the form.
void PreviewFormKeys(QWidget* form, std::function<bool(QKeyEvent*)> handler);
void StopPreviewingFormKeys(QWidget* form);

// A field that only a picker fills (a read-only name box, or the picker's button)
// takes no typing; typed text opens the picker instead, with the text as its
// find text: pick(typed). Keys with Ctrl or Alt, Enter, Tab and the arrows keep
// their usual meaning. An editable line edit is left to take its typing.
void PickOnTyping(QWidget* field, std::function<void(const QString& typed)> pick);

// --- pickers -------------------------------------------------------------------------
// Enter and keypad Enter on the current item of a picker's list (and Space, where
// Space does not tick) do what its choose button does: choose(). The picker's
// other keys (Esc leaves, Tab moves on) stay as a dialog has them.
void ChooseOnEnter(QAbstractItemView* list, std::function<void()> choose, bool space = false);
// Gives a command button an access key: "&Select" where an English caption holds
// the letter, else "选择(&S)"; the letter shows underlined and Alt+letter presses
// the button. A caption with an access key already is left alone.
void GiveAccessKey(QAbstractButton* button, QChar letter);

// --- where the focus starts and where it goes back ------------------------------------
// Gives the focus to the form's first field as the operator reads the form (the
// topmost, then leftmost, visible and enabled box, combo box, date or number
// box; a read-only box only where typing opens its picker), so a list starts in
// its first condition and a new bill in its first header field, and the form's
// keys work at once. Grids and option boxes count only where a form has no field.
// False when the form has nothing to focus.
bool FocusFirstField(QWidget* form);
// The same once the form is first shown and laid out, unless the form gave one of
// its fields the focus before it was shown.
void FocusFirstFieldWhenShown(QWidget* form);
// When a window of its own (a dialog, a bill opened beside its list) closes while
// it is the active window, the window it belongs to is activated again with the
// focus where it was, so closing never leaves the program with no focused window.
// Installed once for the whole program; later calls do nothing.
void ReturnFocusOnClose();

// Shows a button's key in its tool tip, after the caption ("保存 (Ctrl+Enter)"),
// or after the tool tip the button already has.
void ShowKeyInToolTip(QAction* button, const FormKey& key);
// The same for several buttons of a toolbar, by button key; missing buttons are skipped.
void ShowKeysInToolTips(const QToolBar* toolbar, const std::vector<std::pair<QString, FormKey>>& keys);

} // namespace temvora
