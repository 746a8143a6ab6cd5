// The editor-form kit: the mode machine that every editor and bill form shares.
// A form builds its controls and its toolbar (keyed buttons, ToolbarMode.h), then
// makes one EditorForm and gives it the steps that are its own (save, delete, ...).
// The kit then
//  - runs every mode change through one routine (setMode): the form's step for the
//    mode, the "|enabled|" fields opened or locked, the "|temp|" fields cleared for
//    a new record, the toolbar set by the mode table;
//  - turns toolbar clicks and the editor keys into mode changes: Ctrl+Insert add,
//    F2 edit, Ctrl+Enter save (code tables only), Esc cancel, Ctrl+Delete delete,
//    Ctrl+End exit, each only while its toolbar button is usable, whatever field
//    has the focus (FormKeys.h), each key shown in its button's tool tip;
//  - moves the focus to the next field on Enter;
//  - asks before a close drops a record being added or edited.
//
//   auto* kit = new EditorForm(this, toolbar);
//   kit->onSave = [this] { return saveRecord(); };   // false: stay in the edit mode
//   kit->onDelete = [this] { return deleteRecord(); };
//   kit->setMode(ModeInitial);
#pragma once

#include "formkit/ToolbarMode.h"

#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

namespace temvora {

// Themes the form, puts the key filter on its text and combo boxes and relabels it
// in the operator's language. EditorForm does this itself; other forms call it at
// the end of their construction.
void PrepareForm(QWidget* form);

class EditorForm : public QObject {
    Q_OBJECT
public:
    enum class KeySet {
        CodeTable, // all six editor keys
        Bill,      // the same without Ctrl+Enter
        None,
    };

    // Prepares form (PrepareForm), locks its "|enabled|" fields and sets the toolbar
    // to the initial mode; no step of the form runs yet. The kit lives as long as
    // the form.
    EditorForm(QWidget* form, QToolBar* toolbar, KeySet keys = KeySet::CodeTable);
    ~EditorForm() override;

    QWidget* form() const { return form_; }
    QToolBar* toolbar() const { return toolbar_; }
    int mode() const { return mode_; }
    bool isEditing() const { return IsEditingMode(mode_); }

    // The form's one mode routine. Returns false when the form's step refused the
    // change; the mode and the fields then stay as they were.
    //  0 initial: "|temp|" fields cleared, fields locked, browsing
    //  1 adding: "|temp|" fields cleared, fields opened, then onAdd
    //  2 editing: onEdit first (it may refuse: nothing to edit), then fields opened
    //  3 save: onSave; on success browsing, on failure the form stays in its editing
    //    mode with everything typed
    //  4 cancel: onCancel (it may refuse), then browsing
    //  5 delete: onDelete; on success browsing
    //  6 exit: onExit (it may refuse), then the form closes
    //  7 view: browsing
    bool setMode(int mode);

    // --- the form's own steps (each optional; a missing one counts as done) ---------
    std::function<bool()> onAdd;
    std::function<bool()> onEdit;
    std::function<bool()> onSave;
    std::function<bool()> onCancel;
    std::function<bool()> onDelete;
    std::function<bool()> onExit;
    // After every change into a browsing mode (0, 3, 4, 5, 7).
    std::function<void()> onBrowse;
    // The buttons that act at once ("view", "print", "excel", "checkin" and any key
    // of the form's own).
    std::function<void(const QString& key)> onButton;

    // Enter moves to the next field (on by default).
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }
    // Esc cancels while adding or editing (on by default; some bill windows leave it out).
    void setEscapeCancels(bool on);
    // A close while adding or editing asks ConfirmCancel first (on by default).
    void setConfirmCloseWhileEditing(bool on) { confirmClose_ = on; }

    // Handles one key of the form's keyboard preview; true when the key was used.
    bool handleKey(QKeyEvent* event);

signals:
    void modeChanged(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buttonClicked(QAction* button);
    bool keyUsable(const QString& key) const;
    void enterMode(int mode);

    QWidget* form_;
    QPointer<QToolBar> toolbar_;
    KeySet keys_;
    int mode_ = ModeInitial;
    bool enterMovesFocus_ = true;
    bool confirmClose_ = true;
    bool escCancels_ = true;
};

} // namespace temvora
