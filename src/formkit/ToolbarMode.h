// The editor forms' toolbar vocabulary: the numbered modes of an editor or bill
// form, the standard button keys, and which of them are enabled in each mode.
// A form's toolbar is a QToolBar whose buttons are QActions carrying their key in
// the dynamic property "Key" (and as objectName); rights show or hide buttons,
// the mode only enables or disables them, so a hidden button stays hidden.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QAction;
class QToolBar;
class QWidget;

namespace temvora {

// The modes an editor form passes through; the numbers are the ones the forms use.
enum EditorMode : int {
    ModeInitial = 0,  // fields cleared, browsing
    ModeAdding = 1,
    ModeEditing = 2,
    ModeSave = 3,     // the form saves, then browses
    ModeCancel = 4,   // back to browsing
    ModeDelete = 5,   // the form deletes the current record, then browses
    ModeExit = 6,     // the form closes
    ModeView = 7,     // browsing, on forms that have a "view" button
};

// True for the two modes in which the record's fields are open for input.
inline bool IsEditingMode(int mode) { return mode == ModeAdding || mode == ModeEditing; }

// The ten standard keys, in the order of the mode table.
const QStringList& StandardToolbarKeys();
bool IsStandardToolbarKey(const QString& key);

// Whether the standard button key is enabled in mode: in modes 1 and 2 only
// "save" and "cancel"; in the browsing modes 0, 3, 4, 5 and 7 all but those two;
// in any other mode only "view", "exit", "print", "excel" and "checkin".
// False for a key that is not standard.
bool ToolbarKeyEnabled(int mode, const QString& key);

// The mode a button asks for when clicked: 1 to 6 for "add", "update", "save",
// "cancel", "delete" and "exit"; -1 for the keys that act at once.
int ModeOfToolbarKey(const QString& key);

// Sets the enabled state of each standard button present on the toolbar as the
// mode table gives; other buttons and missing keys are left alone.
void SetToolbarMode(QToolBar* toolbar, int mode);

// --- building and finding buttons ----------------------------------------------
// The button whose key is exactly key (letter case counts, as the click handlers
// compare), nullptr when the toolbar has none.
QAction* ToolbarButton(const QToolBar* toolbar, const QString& key);
// The key of a toolbar button ("" for one without a key).
QString ToolbarKeyOf(const QAction* button);
// Appends a button with its key, caption and Tag (where a "[id]" marker makes the
// caption a string-table text). An empty key appends a separator.
QAction* AddToolbarButton(QToolBar* toolbar, const QString& key, const QString& caption,
                          const QString& tag = QString());
// Appends the standard buttons of the given keys with their usual captions and
// string-table markers ("add" "新增"[30401], "update" "修改"[30402], "save"
// "保存"[30403], "cancel" "取消"[30404], "delete" "删除"[30405], "exit" "退出"[30406],
// "print" "打印"[30412], "view" "查询"[30411], "excel" "Excel", "checkin" "登帐").
void AddStandardButtons(QToolBar* toolbar, const QStringList& keys);

// Puts the toolbar's buttons into the Tab chain of their window (a toolbar's
// buttons take no focus of their own) and gives the buttons named by key an
// access key: the caption shows "(letter)" with the letter underlined and
// Alt+letter presses the button. For the small dialogs whose only commands are a
// toolbar, so they can be worked from the keyboard alone.
void PutToolbarInTabChain(QToolBar* toolbar, const std::vector<std::pair<QString, QChar>>& accessKeys = {});

} // namespace temvora
