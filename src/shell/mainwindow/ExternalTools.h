// The three outside programs of the main window's menus: the calculator, the help
// file and the voucher-export tool. Their commands are settings in section [TOOLS]
// of BarCode.INI, each a command line (a program and its arguments, no shell):
//
//   Calculator=   default: the first of gnome-calculator, kcalc, galculator,
//                 mate-calc and xcalc found on the search path, else the
//                 desktop's calculator entry
//   HelpFile=     default: Help.chm in the program folder; a relative path lies in
//                 the program folder. The English run opens the English edition
//                 beside it when there is one: the same name with ".en" before the
//                 extension (help/index.en.html for help/index.html)
//   HelpViewer=   default: none, the desktop's handler for the file's type opens it;
//                 when none serves (no handler, the handler fails, or the program
//                 runs as root, where browsers refuse to start) an HTML guide is
//                 shown in the program's own window
//   VoucherTool=  default: tools/Brelsok/Brelsok in the program folder
//
// A program or file that is missing, or a start that fails, gives the operator a
// message in the interface language; nothing is started through a shell.
#pragma once

#include "core/ConfigFiles.h"

#include <QString>
#include <QStringList>
#include <functional>

class QTextBrowser;
class QWidget;

namespace temvora {

// A program with its arguments.
struct ToolCommand {
    QString program;
    QStringList arguments;
    bool isEmpty() const { return program.isEmpty(); }
};

// How the tools are started; tests put a recorder in place of the real starts.
struct ToolLauncher {
    // Starts the program detached; false when it could not be started.
    std::function<bool(const ToolCommand&)> start;
    // Opens a file with the desktop's handler without waiting for it; false when
    // none would open it. A handler that fails later (it cannot start, or ends with
    // an error within a few seconds) calls noneServes from the event loop.
    std::function<bool(const QString& path, const std::function<void()>& noneServes)> open;
};
// Replaces the launcher; returns the previous one. An empty launcher restores the
// real starts.
ToolLauncher SetToolLauncher(ToolLauncher launcher);

// The setting's command line split into program and arguments ("" gives none).
ToolCommand ParseToolCommand(const QString& commandLine);
// The calculator command: the setting, else the first of gnome-calculator, kcalc,
// galculator, mate-calc and xcalc on the search path, else the calculator the
// desktop has installed (a desktop entry of the category Calculator); empty when
// there is none, and the operator is then told which setting to make.
ToolCommand CalculatorCommand();
// The command of the first desktop entry (*.desktop, in the folders in order)
// whose categories hold Calculator, without its field codes; empty when none.
ToolCommand DesktopCalculatorCommand(const QStringList& applicationFolders);
// The help file's path in the run's language: the setting (relative to the program
// folder), else Help.chm; in the English run its ".en" edition when that exists.
QString HelpFilePath();
// The voucher tool's command with its one parameter text
// "DBName=<DbName>,AppPath=<program folder>".
ToolCommand VoucherToolCommand();
QString VoucherToolParameter();

// Starts opener (the desktop's "xdg-open") on path and returns at once;
// noneServes is called once, from the event loop, when it fails to start or ends
// with an error within a few seconds ("no method available" is exit code 3). An
// opener still running after that has handed the file on.
void StartDesktopOpener(const QString& opener, const QString& path, std::function<void()> noneServes);

// The menu actions; each tells the operator (owner for the boxes) what went wrong.
void StartCalculator(QWidget* owner);
void OpenHelpFile(QWidget* owner);
// The HTML guide at path in the program's own window (one per main window, brought
// to the front and shown again at path): its links, pictures and the other
// edition's page open in it. Returns its browser.
QTextBrowser* ShowHelpWindow(QWidget* owner, const QString& path);
void StartVoucherTool(QWidget* owner);

} // namespace temvora
