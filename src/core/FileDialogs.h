// The program's file and folder dialogs. They are Qt's own dialog, never the
// desktop's, so they speak the run's language whatever the workstation's locale:
// Qt's translations give the buttons and labels, and the file list shows its types
// ("文件夹", "xlsx 文件") and dates in the run's language (the file list of Qt's
// dialog would take them from the system locale, which on a server is often C).
// The dialog opens wide enough that every column of the detail view shows whole.
#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

namespace temvora {

// Sets a dialog made by its caller up as the program's dialogs are.
void PrepareFileDialog(QFileDialog& dialog);

// An existing file to open; "" when the operator cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       QFileDialog::Options options = {});
// A file name to save to; "" when the operator cancelled. selectedFilter, when
// given, is the filter offered first and receives the one chosen.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       QString* selectedFilter = nullptr, QFileDialog::Options options = {});
// An existing folder; "" when the operator cancelled.
QString ChooseExistingFolder(QWidget* parent, const QString& caption, const QString& start);

} // namespace temvora
