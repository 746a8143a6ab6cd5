// The command line of the workload tool: options of the form "--name value" and
// lone flags, and the database a run plays against, named as the program's own
// settings name it (an application home's BarCode.INI and BarCode.wq) or given
// directly (a SQLite file, a PostgreSQL server and database).
#pragma once

#include "core/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace temvora::workload {

class Options {
public:
    // Reads args against the options that take a value and the flags; false with
    // error() set for anything else.
    bool parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions);
    const QString& error() const { return error_; }

    bool has(const QString& name) const { return values_.contains(name) || flags_.contains(name); }
    QString text(const QString& name, const QString& otherwise = QString()) const
    {
        return values_.value(name, otherwise);
    }
    // A whole number of at least min; false with error() set when the text is none.
    bool number(const QString& name, qint64 otherwise, qint64 min, qint64* out);
    bool decimal(const QString& name, double otherwise, double min, double* out);

private:
    QHash<QString, QString> values_;
    QStringList flags_;
    QString error_;
};

// The options naming the database, for parse().
QStringList DatabaseOptionNames();

// The environment variable through which a run hands the server password to its
// workstations, so that it never stands on a command line.
inline constexpr const char* PasswordVariable = "TEMVORA_WORKLOAD_PGPASSWORD";

// The database of the options: --sqlite FILE; or --pg-host HOST --pg-db NAME with
// --pg-port, --pg-user and --pg-password-env VAR (the password from that
// variable); or --home DIR with --account-set demo|formal (the SQLite file of the
// account set, or the server of BarCode.INI's SERVERNAME and DBNAME when
// BarCode.wq's DBTYPE is not "ACCESS", with its login). False with *error.
bool ReadDatabase(const Options& options, ConnectionSettings* settings, QString* error);

// The options that name the same database for a workstation process (the
// password goes through PasswordVariable).
QStringList DatabaseArguments(const ConnectionSettings& settings);

// Opens the database once more (another connection of this process).
ConnectionPtr OpenDatabase(const ConnectionSettings& settings, QString* error);

} // namespace temvora::workload
