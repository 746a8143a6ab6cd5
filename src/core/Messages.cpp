// The standard boxes and small routines of core/Messages.h.
#include "core/Messages.h"

#include "core/FileDialogs.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

namespace temvora {

namespace {

// Shared by the Confirm functions. The language is read at each call, so a switch of IsEnglish
// shows in the next box. Any answer but Yes counts as a refusal.
bool askYesNo(const QString& english, const QString& chinese, QWidget* parent)
{
    MessageRequest r;
    r.text = IsEnglish ? english : chinese;
    r.buttons = MsgButtons::YesNo;
    // Index 0 is Yes, for the deletion boxes as well.
    r.defaultButton = 0;
    r.parent = parent;
    return ShowMessage(r) == MsgResult::Yes;
}

// The one-button counterpart of askYesNo; the answer carries no information and is dropped.
void tell(const QString& english, const QString& chinese, QWidget* parent)
{
    MessageRequest r;
    r.text = IsEnglish ? english : chinese;
    r.parent = parent;
    ShowMessage(r);
}

// The one chooser that SetFolderChooser writes and BrowseForFolder reads, hence the reference. It
// is built on first use, so it does not depend on the order in which other statics are set up.
// Empty means the ordinary dialog.
FolderChooser& folderChooserSlot()
{
    static FolderChooser chooser;
    return chooser;
}

} // namespace

// --- boxes -----------------------------------------------------------------------

bool ConfirmExit(QWidget* parent)
{
    return askYesNo(QStringLiteral("Exit This Form?"), QStringLiteral("要退出当前操作窗体吗？"), parent);
}

bool ConfirmDelete(QWidget* parent)
{
    // Only the Chinese text warns that the deletion cannot be undone and asks for a backup first.
    return askYesNo(QStringLiteral("Delete It?"),
                    QStringLiteral("警告，删除后不可恢复！请事先备份好数据库。要删除当前数据吗？"), parent);
}

bool ConfirmDeleteDepreciation(QWidget* parent)
{
    // The English text is the same as in ConfirmDelete. The Chinese one adds that a month's
    // depreciation is deleted only so that the asset itself can be deleted.
    return askYesNo(QStringLiteral("Delete It?"),
                    QStringLiteral("警告，删除月折旧是为了可以删除该资产，如不准备删除资产，请勿删除此折旧。"
                                   "删除后不可恢复！请事先备份好数据库。要删除当前数据吗？"),
                    parent);
}

bool ConfirmCheck(QWidget* parent)
{
    return askYesNo(QStringLiteral("Check It?"), QStringLiteral("注意，审核后单据不可修改！要审核吗？"), parent);
}

bool ConfirmExecute(QWidget* parent)
{
    // The Chinese text tells the operator that the request turns into a formal document once it
    // takes effect.
    return askYesNo(QStringLiteral("Execute It?"), QStringLiteral("注意，生效后此申请单将转为正式单据！要生效吗？"),
                    parent);
}

bool ConfirmCancel(QWidget* parent)
{
    return askYesNo(QStringLiteral("Cancel?"), QStringLiteral("要取消当前操作吗？"), parent);
}

bool ConfirmReturn(QWidget* parent)
{
    return askYesNo(QStringLiteral("whether to return?"), QStringLiteral("是否确认归还？"), parent);
}

void ShowClearResult(bool ok, QWidget* parent)
{
    if (ok)
        tell(QStringLiteral("Cleared!"), QStringLiteral("清除成功！"), parent);
    else
        tell(QStringLiteral("Can not clear it!"), QStringLiteral("清除不成功"), parent);
}

void ShowRecordNotFound(QWidget* parent)
{
    tell(QStringLiteral("Can't Find This Record!"),
         QStringLiteral("找到不到要修改的这条记录！请查看该条记录是否被删除！"), parent);
}

void ShowSaved(QWidget* parent)
{
    tell(QStringLiteral("The Data is Saved!"), QStringLiteral("保存成功！"), parent);
}

void ShowSaveFailed(QWidget* parent)
{
    tell(QStringLiteral("Abort"), QStringLiteral("保存出现异常！"), parent);
}

void ShowNoDataToUpdate(QWidget* parent)
{
    tell(QStringLiteral("No Data Updated"), QStringLiteral("无数据可供修改！"), parent);
}

void ShowNoDataToDisplay(QWidget* parent)
{
    tell(QStringLiteral("No Data can be display!"), QStringLiteral("无数据可供查看！"), parent);
}

void ShowNoDataToDelete(QWidget* parent)
{
    tell(QStringLiteral("Delete Nothing!"), QStringLiteral("无数据可供删除！"), parent);
}

void ShowNoDataToSave(QWidget* parent)
{
    tell(QStringLiteral("No Data Can be Saved!"), QStringLiteral("无数据可供保存！"), parent);
}

void ShowDataInUse(const QString& detail, QWidget* parent)
{
    tell(QStringLiteral("This data already used by system,can't DELETE it!"),
         detail + QStringLiteral("该数据已经被系统使用，不能进行删除操作！"), parent);
}

QString ErrorText(const QString& description, const QString& context)
{
    if (context.isEmpty())
        return description;
    // No blank goes in between: "Disk full" with context "Save" gives "Disk full[Save]".
    return description + QLatin1Char('[') + context + QLatin1Char(']');
}

void ShowError(const QString& description, const QString& context, QWidget* parent)
{
    // Filled in here rather than through tell, because the text does not depend on IsEnglish.
    MessageRequest r;
    r.text = ErrorText(description, context);
    r.parent = parent;
    ShowMessage(r);
}

// --- controls ------------------------------------------------------------------------

void SelectComboItem(QComboBox* box, const QString& text)
{
    if (!box || box->count() == 0)
        return;
    for (int i = 0; i < box->count(); ++i) {
        // The scan runs upwards and stops at the first match, so among duplicate entries the
        // lowest index wins.
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

int ResourceIdOf(const QString& text, bool* overflow)
{
    // Cleared before any return, so a caller never reads a stale flag when there is no marker.
    if (overflow)
        *overflow = false;
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // Both positions are first occurrences: "a]b[5]" has its first "]" in front of the "[" and
    // gives 0, although a complete marker follows.
    if (open < 0 || close < 0 || close < open)
        return 0;
    // Reading starts after the "[" and ends at the first character that does not fit, not at the
    // "]": "[12 x]" gives 12, and "[]5" gives 0 because the "]" itself stops it.
    qsizetype i = open + 1;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // A double, so that a long run of digits grows past the range check below instead of
    // overflowing an integer.
    double value = 0;
    bool any = false;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        value = value * 10 + (text[i].unicode() - '0');
        any = true;
        ++i;
    }
    // Digits on either side of the point are enough: "[.5]" counts as a number, "[.]" does not.
    // "[2.5]" ends as 2 and "[3.5]" as 4.
    if (i < n && text[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            value += (text[i].unicode() - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    if (!any)
        return 0;
    if (negative)
        value = -value;
    const double rounded = std::nearbyint(value); // half to even, as the whole-number conversion does
    // Tested after rounding: 32767.4 passes as 32767, 32767.5 becomes 32768 and overflows, and
    // -32768.5 rounds to -32768 and passes.
    if (rounded < -32768.0 || rounded > 32767.0) {
        if (overflow)
            *overflow = true;
        return 0;
    }
    return int(rounded);
}

FolderChooser SetFolderChooser(FolderChooser chooser)
{
    // The old chooser is moved out before the slot is overwritten, so a caller can hand it back
    // later to restore it.
    FolderChooser old = std::move(folderChooserSlot());
    folderChooserSlot() = std::move(chooser);
    return old;
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    QString folder;
    // The test for empty is needed because QDir takes an empty path for the working directory,
    // which would then pass as existing.
    const QString start = !startFolder.isEmpty() && QDir(startFolder).exists() ? startFolder : QDir::homePath();
    if (folderChooserSlot())
        folder = folderChooserSlot()(owner, title, start);
    else
        folder = ChooseExistingFolder(owner, title, start);
    if (folder.isEmpty())
        return {};
    // Drops a trailing separator and resolves "." and ".." parts: "/data/in/" becomes "/data/in",
    // while "/" stays as it is.
    folder = QDir::cleanPath(folder);
    return folder;
}

int GetAnsiLength(const QString& text)
{
    return GbkLength(text);
}

bool HasDoubleByteChars(const QString& text)
{
    return GbkHasDoubleByte(text);
}

void SendTab()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    // The event may live on the stack because sendEvent delivers it before returning; postEvent
    // would need one on the heap.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

bool BringLoadedFormToFront(const QString& formName)
{
    // Widgets have an empty object name by default, so an empty formName would match some unnamed
    // window.
    if (formName.isEmpty() || !QApplication::instance())
        return false;
    // Accepts null because a subwindow may hold no widget. Forms that are hidden but not destroyed
    // do not count as open.
    const auto matches = [&](const QWidget* w) {
        return w && w->isVisible() && w->objectName().compare(formName, Qt::CaseInsensitive) == 0;
    };
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        // Each top-level window is tested itself before its MDI areas are searched, and the first
        // match ends the whole search.
        if (matches(top)) {
            top->raise();
            top->activateWindow();
            return true;
        }
        // Child windows of a main window: the form is the widget of a subwindow.
        for (QMdiArea* area : top->findChildren<QMdiArea*>()) {
            for (QMdiSubWindow* sub : area->subWindowList()) {
                // The name may be set on the form or on the subwindow around it; either one
                // matches, as long as the subwindow is visible.
                if (sub->isVisible() && (matches(sub->widget()) ||
                                         sub->objectName().compare(formName, Qt::CaseInsensitive) == 0)) {
                    // A minimized subwindow still counts as visible and so gets here; without this
                    // it would be activated while still collapsed.
                    if (sub->isMinimized())
                        sub->showNormal();
                    area->setActiveSubWindow(sub);
                    sub->raise();
                    return true;
                }
            }
        }
    }
    return false;
}

void SelectAllText()
{
    // This may be null; qobject_cast then yields null in each branch and nothing happens. The two
    // multi-line editors need separate casts because neither class derives from the other.
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        rich->selectAll();
}

QString EscapeQuotes(const QString& text)
{
    QString t = text;
    // "it's" becomes "it''s". The surrounding quotes are left to the caller, and calling this
    // twice on a text doubles its apostrophes again.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

} // namespace temvora
