// What a program of the desktop answers on its command line before it opens a
// window: --help (on standard output), --version (the version of the package),
// a refusal of an option it does not know (one line, status 2), and, for a
// program that needs a screen, one line and status 1 when no display can be
// reached instead of Qt's abort. Qt's own options (-platform, -style, -display,
// ...) pass through to the application object.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace temvora {

struct ProgramOptions {
    QString program;         // "Temvora"
    QString version;         // the package's version
    QString usage;           // the text --help prints, in the run's language
    QStringList flags;       // options of the program taking no value ("--server-script")
    QStringList valued;      // options taking a value ("--server")
    // Arguments that are not options ("/s") the program takes as they stand.
    bool takesArguments = false;
};

// The status the program ends with when its command line was answered here
// (--help, --version: 0; a refused option: 2); nullopt to go on. Reads argv as
// the process got it, before the application object is made.
std::optional<int> AnswerCommandLine(int argc, char** argv, const ProgramOptions& options);

// Whether argv names the option (exactly, or as "--name=value").
bool HasOption(int argc, char** argv, const char* name);

// Call before the QApplication is made: when no display can be reached the
// program says so in one line on standard error and ends with status 1, where Qt
// would abort. Qt's own lines of the failed attempt are held back (the one line
// names their reason); once the application stands, call DisplayReached().
void GuardDisplay(const QString& program);
void DisplayReached();

// Once the application stands: its name (the window class its desktop entry
// names), version and desktop entry (its id on Wayland), and the log of the run
// (core/Log.h) with the run's first line.
void StartProgramLog(const ProgramOptions& options, const QString& desktopId);

} // namespace temvora
