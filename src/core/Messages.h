// The standard message boxes and the small routines every form calls: the
// bilingual confirmation and information boxes with their fixed texts, the
// general error box, combo selection by text, the resource id of a
// caption, the folder chooser, GBK byte lengths, Enter-as-Tab, raising an open
// form, select-all on focus, quote doubling and the double-byte test.
//
// Every box goes through ShowMessage (core/MessageHook.h), is titled "Ardentis"
// and carries no icon; a box's text follows IsEnglish, nothing else does.
#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace temvora {

// --- confirmation boxes: Yes and No, Yes the default; true on Yes -----------------
bool ConfirmExit(QWidget* parent = nullptr);
bool ConfirmDelete(QWidget* parent = nullptr);
bool ConfirmDeleteDepreciation(QWidget* parent = nullptr);
bool ConfirmCheck(QWidget* parent = nullptr);
bool ConfirmExecute(QWidget* parent = nullptr);
bool ConfirmCancel(QWidget* parent = nullptr);
bool ConfirmReturn(QWidget* parent = nullptr);

// --- information boxes: OK ------------------------------------------------------
void ShowClearResult(bool ok, QWidget* parent = nullptr);
void ShowRecordNotFound(QWidget* parent = nullptr);
void ShowSaved(QWidget* parent = nullptr);
void ShowSaveFailed(QWidget* parent = nullptr);
void ShowNoDataToUpdate(QWidget* parent = nullptr);
void ShowNoDataToDisplay(QWidget* parent = nullptr);
void ShowNoDataToDelete(QWidget* parent = nullptr);
void ShowNoDataToSave(QWidget* parent = nullptr);
// In Chinese the detail (an item name) stands directly in front of the sentence;
// the English text never shows it.
void ShowDataInUse(const QString& detail = QString(), QWidget* parent = nullptr);

// The general error box: the error's description followed directly, when context
// is not empty, by "[" context "]" (a context that already has brackets is
// bracketed again). OK, title "Ardentis", the same in both languages.
void ShowError(const QString& description, const QString& context = QString(), QWidget* parent = nullptr);
// The text ShowError shows.
QString ErrorText(const QString& description, const QString& context);

// --- controls ------------------------------------------------------------------------
// Selects the first entry equal to text (exact, case-sensitive). No such entry in a
// non-empty list: nothing selected. An empty list is left alone.
void SelectComboItem(QComboBox* box, const QString& text);

// The resource id in square brackets in a caption: the number with which the text
// after the first "[" begins (leading blanks skipped, an optional sign, digits; a
// fraction rounds half to even), when a "]" follows that "["; 0 when there is no
// such marker or no number. A number outside -32768..32767 is an overflow: the
// result is 0 and *overflow is set (callers that pass no flag get 0).
int ResourceIdOf(const QString& text, bool* overflow = nullptr);

// The folder chooser owned by owner, with title as its prompt, offering folders
// only and starting in startFolder (the home folder when it is empty or missing).
// The chosen folder's full path without a trailing "/" (except the root), or ""
// when the operator cancels. Tests replace the chooser with SetFolderChooser.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder = QString());
using FolderChooser = std::function<QString(QWidget* owner, const QString& title, const QString& startFolder)>;
// Replaces the chooser; returns the previous one. An empty chooser restores the dialog.
FolderChooser SetFolderChooser(FolderChooser chooser);

// Length of the text in GBK bytes: one per single-byte character (control
// characters included), two per double-byte character.
int GetAnsiLength(const QString& text);
// True when the text holds a double-byte (for example Chinese) character.
bool HasDoubleByteChars(const QString& text);

// Moves the focus to the next control, as a Tab keystroke would. Forms call it when
// Enter is pressed in a field. Does nothing when no widget has the focus.
void SendTab();

// Raises the first visible form (a top-level window or a child window of the main
// window) whose object name equals formName without regard to case. False when no
// such form is open.
bool BringLoadedFormToFront(const QString& formName);

// When the focused control is a text box, selects all its text.
void SelectAllText();

// The text with every apostrophe doubled. Only for texts that must stand inside
// an SQL literal written by code; values from operators are bound instead.
QString EscapeQuotes(const QString& text);

} // namespace temvora
