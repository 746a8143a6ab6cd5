// Setvane's command line for scripts, which rolls a workstation or the database
// server out without the window:
//   Setvane --server HOST[:PORT]|(local) --login USER
//           (--password-file FILE | --password-stdin) [--database NAME]
//           [--protocol tcpip|namedpipe] [--create]
// It does what the window's OK does, tried before it is written (RunSetvane):
// --create (or "/s") makes the database on the server first, as server mode does;
// without it the database is opened first. The password never stands on the
// command line. What was done goes to standard output; a failure names its step
// on standard error and ends with status 1, a wrong command line with status 2.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace temvora::setvane {

// Whether the arguments ask for the script (any option of it is given).
bool IsScriptCommandLine(const QStringList& arguments);

// The options of the script, for the command-line check of the program.
QStringList ScriptValueOptions();
QStringList ScriptFlagOptions();

struct ScriptIo {
    std::function<void(const QString&)> out;   // what was done
    std::function<void(const QString&)> err;   // failures
    std::function<QByteArray()> readInput;     // standard input's first line
};

// Runs the script on the settings files at iniPath and wqPath; the status.
int RunScript(const QStringList& arguments, const QString& iniPath, const QString& wqPath, const ScriptIo& io);

// The text of --help, in the run's language.
QString SetvaneUsage();

} // namespace temvora::setvane
