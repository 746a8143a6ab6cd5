// The save dialog of the workbook exports, in the role of the main window's shared
// file dialog: it offers the name chosen last, and a chosen name without a suffix
// gets the suffix of the chosen filter. Tests install a handler that answers
// without a window. ConfirmReplaceFile is the one question before an export
// replaces an existing file, however its path was given.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace temvora {

struct SaveFileRequest {
    QStringList filters;         // "Excel 文件(*.xlsx)", "所有文件 (*.*)" (English in the English run)
    int selectedFilter = 0;
    // The dialog asks before an existing file is chosen; so does choose() when the
    // suffix it adds names an existing file (the dialog saw the name without it).
    bool confirmOverwrite = true;
    QWidget* parent = nullptr;
};

// True when nothing is in the way of writing path, or the operator answered Yes
// to "文件已存在，是否覆盖？" ("File is exist, overwrite?"); a folder is not asked
// about (writing there fails with its own message).
bool ConfirmReplaceFile(const QString& path, QWidget* parent = nullptr);

class SaveFileDialog {
public:
    using Handler = std::function<std::optional<QString>(const SaveFileRequest&)>;

    // The chosen path, or nothing when the operator cancelled.
    static std::optional<QString> choose(const SaveFileRequest& request);
    // Replaces the handler; returns the previous one. An empty handler restores the dialog.
    static Handler setHandler(Handler handler);
    // The filters the workbook exports offer.
    static QString excelFilter();
    static QString allFilesFilter();
};

} // namespace temvora
