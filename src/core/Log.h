// The program's log, for the administrator: every box the operator was shown,
// every database failure with its SQLSTATE, every start, sign-in and sign-out,
// and whatever else Qt or the areas report. Lines go to standard error and to a
// file readable by its owner only: $XDG_STATE_HOME/temvora/temvora.log
// (~/.local/state/temvora/temvora.log), or log/temvora.log in a home named by
// TEMVORA_HOME. The file is kept small: past a few megabytes it becomes
// temvora.log.1 (and .1 becomes .2 ...), the oldest dropped. A password or a
// sealed value the program was told of never reaches a line.
//
// The areas log under categories of their own, at info and above by default;
// QT_LOGGING_RULES="temvora.db.debug=true" (and so on) turns their detail on.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace temvora {

Q_DECLARE_LOGGING_CATEGORY(lcStart)     // temvora.start: start-up, home, end
Q_DECLARE_LOGGING_CATEGORY(lcSession)   // temvora.session: sign-in and sign-out
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // temvora.ui: the boxes shown
Q_DECLARE_LOGGING_CATEGORY(lcDb)        // temvora.db: connections and failed statements
Q_DECLARE_LOGGING_CATEGORY(lcImport)    // temvora.import
Q_DECLARE_LOGGING_CATEGORY(lcPosting)   // temvora.posting: depreciation and stock postings
Q_DECLARE_LOGGING_CATEGORY(lcPrint)     // temvora.print: labels, bills, reports
Q_DECLARE_LOGGING_CATEGORY(lcTerminal)  // temvora.terminal: the handheld terminal

// Where the log file of this run goes.
QString LogFilePath();

struct LogOptions {
    QString file;                       // empty: LogFilePath()
    qint64 maxBytes = 2 * 1024 * 1024;  // a file past this size is turned over
    int keep = 3;                       // files kept besides the current one
    bool toStandardError = true;
};

// Sends every message of the process (Qt's and the program's) to the log. The
// program name heads each line. False with *error when the file cannot be
// opened: the lines still reach standard error.
bool InstallLog(const QString& program, const LogOptions& options = LogOptions(), QString* error = nullptr);
// Stops writing the file (the end of the run, tests).
void RemoveLog();

// A value no line may carry (a password, its sealed form): replaced by "***".
// Values shorter than four characters are not searched for.
void AddLogSecret(const QString& secret);

// Writes all of bytes to the descriptor, going on after a signal cut a write short;
// false when the descriptor refused any of it.
bool WriteWholeToFd(int fd, const QByteArray& bytes);

} // namespace temvora
