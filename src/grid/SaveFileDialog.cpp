// The export save dialog.
#include "grid/SaveFileDialog.h"

#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace temvora {

namespace {

// Created empty on first use; while it is empty, choose() opens the real dialog.
SaveFileDialog::Handler& installed()
{
    static SaveFileDialog::Handler handler;
    return handler;
}

// Kept for the whole run and shared by all callers of choose(), whichever export they belong to.
QString& lastName()
{
    static QString name;
    return name;
}

// "*.xlsx" of "Excel Files(*.xlsx)"; empty for "*.*".
QString suffixOf(const QString& filter)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

bool ConfirmReplaceFile(const QString& path, QWidget* parent)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return true;
    MessageRequest question;
    question.text = IsEnglish ? QStringLiteral("File is exist, overwrite?") : QStringLiteral("文件已存在，是否覆盖？");
    question.icon = MsgIcon::Question;
    question.buttons = MsgButtons::YesNo;
    question.parent = parent;
    return ShowMessage(question) == MsgResult::Yes;
}

QString SaveFileDialog::excelFilter()
{
    return IsEnglish ? QStringLiteral("Excel Files(*.xlsx)") : QStringLiteral("Excel 文件(*.xlsx)");
}

QString SaveFileDialog::allFilesFilter()
{
    return IsEnglish ? QStringLiteral("All Files (*.*)") : QStringLiteral("所有文件 (*.*)");
}

SaveFileDialog::Handler SaveFileDialog::setHandler(Handler handler)
{
    // The old handler is moved out before the new one takes its place, so a caller can put it back
    // later.
    Handler old = std::move(installed());
    installed() = std::move(handler);
    return old;
}

std::optional<QString> SaveFileDialog::choose(const SaveFileRequest& request)
{
    std::optional<QString> chosen;
    // An index outside the list gives an empty filter, and then no suffix is added.
    QString filter = request.filters.value(request.selectedFilter);
    if (installed()) {
        // A handler returns only a path, so the requested filter still decides the suffix.
        chosen = installed()(request);
    } else {
        QString selected = filter;
        const QString path = ChooseSaveFile(request.parent, QString(), lastName(), request.filters.join(QStringLiteral(";;")),
                                            &selected,
                                            request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            chosen = path;
        // The operator may have switched filters in the dialog, and the suffix follows the final
        // choice.
        filter = selected;
    }
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    QString path = *chosen;
    const QString suffix = suffixOf(filter);
    // With the Excel filter "report" becomes "report.xlsx", while "report.v2" already has a suffix
    // and stays. The filter for all files names no suffix, so it adds nothing.
    if (QFileInfo(path).suffix().isEmpty() && !suffix.isEmpty()) {
        path += u'.' + suffix;
        if (request.confirmOverwrite && !ConfirmReplaceFile(path, request.parent))
            return std::nullopt;
    }
    // Reached only with an accepted path: after a cancel or a No the earlier name is offered
    // again.
    lastName() = path;
    return path;
}

} // namespace temvora
