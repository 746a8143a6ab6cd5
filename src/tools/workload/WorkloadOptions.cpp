// The workload tool's command line and database (see WorkloadOptions.h).
#include "tools/workload/WorkloadOptions.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"
#include "core/ServerAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace temvora::workload {

// Walks the arguments once and stops at the first one it doesn't know; what was stored up to then
// stays. A value option takes the next argument whatever it looks like, so "--seed --folder"
// stores "--folder" as the seed. Names are matched in full: the form "--seed=5" is refused as
// unknown. A value option given twice keeps its last value, as the insert replaces the earlier
// one.
bool Options::parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (flagOptions.contains(a)) {
            flags_ << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                error_ = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            // The index moves on here too, so the value isn't read as an option in the next round.
            values_.insert(a, args[++i]);
        } else {
            error_ = a.startsWith(QLatin1String("--")) ? QStringLiteral("unknown option %1").arg(a)
                                                       : QStringLiteral("unexpected argument %1").arg(a);
            return false;
        }
    }
    return true;
}

// A missing option gives otherwise, which isn't held against min. When the text is no number or
// too small, *out has already been overwritten (with 0 for text that doesn't parse), so a caller
// must stop on false and not use it. With min 1, "--stations 0" fails and "--stations 1" passes.
bool Options::number(const QString& name, qint64 otherwise, qint64 min, qint64* out)
{
    if (!values_.contains(name)) {
        *out = otherwise;
        return true;
    }
    bool ok = false;
    *out = values_.value(name).toLongLong(&ok);
    if (!ok || *out < min) {
        error_ = QStringLiteral("%1 must be a whole number of %2 or more").arg(name).arg(min);
        return false;
    }
    return true;
}

// Works as number() does, including the overwritten *out on failure, but takes fractions: with min
// 0, "2.5" passes and "-1" fails.
bool Options::decimal(const QString& name, double otherwise, double min, double* out)
{
    if (!values_.contains(name)) {
        *out = otherwise;
        return true;
    }
    bool ok = false;
    *out = values_.value(name).toDouble(&ok);
    if (!ok || *out < min) {
        error_ = QStringLiteral("%1 must be a number of %2 or more").arg(name).arg(min);
        return false;
    }
    return true;
}

// Commands add these names to their own before parse(), as ReadDatabase can only see options that
// parse() accepted.
QStringList DatabaseOptionNames()
{
    return {QStringLiteral("--sqlite"),  QStringLiteral("--pg-host"), QStringLiteral("--pg-port"),
            QStringLiteral("--pg-user"), QStringLiteral("--pg-db"),   QStringLiteral("--pg-password-env"),
            QStringLiteral("--home"),    QStringLiteral("--account-set")};
}

namespace {

// The home's database as the program's start-up reads it: BarCode.wq's engine
// and login, BarCode.INI's server and database, the account set's file.
bool readHome(const QString& home, const QString& accountSet, ConnectionSettings* s, QString* error)
{
    // Both files are needed: the login and the engine stand in one, the server and database names
    // in the other.
    const QString ini = QDir(home).filePath(BarCodeIniName);
    const QString wq = QDir(home).filePath(BarCodeWqName);
    if (!QFileInfo(ini).isFile() || !QFileInfo(wq).isFile()) {
        *error = QStringLiteral("%1 holds no BarCode.INI and BarCode.wq").arg(home);
        return false;
    }
    // The comparison is exact, so "Formal" is refused. The check comes before the engine is known
    // and so applies to a server home too.
    const bool formal = accountSet == QLatin1String("formal");
    if (!formal && accountSet != QLatin1String("demo")) {
        *error = QStringLiteral("--account-set must be demo or formal");
        return false;
    }
    if (ReadDbTypeIsAccess(Base64Decode(ReadIniString(WqServer::Section, WqServer::DbType, wq)))) {
        s->engine = Engine::Sqlite;
        s->sqliteFile = QDir(home).filePath(formal ? QStringLiteral("database/Temvora.dat")
                                                   : QStringLiteral("database/QorDemo.dat"));
        return true;
    }
    // The server database of the home is the formal account set's.
    s->engine = Engine::Postgres;
    const ServerAddress address = MapServerAddress(ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini),
                                                   ReadIniString(WqServer::Section, WqServer::Protocol, wq));
    s->host = address.host;
    s->port = address.port;
    // Trimmed and put in lower case just as --pg-db is in ReadDatabase, so both ways of naming a
    // database come to the same name.
    s->database = ReadIniString(IniDbServer::Section, IniDbServer::DbName, ini).trimmed().toLower();
    s->user = Base64Decode(ReadIniString(WqServer::Section, WqServer::UsrName, wq));
    s->password = ReadServerPassword(wq);
    return true;
}

} // namespace

bool ReadDatabase(const Options& o, ConnectionSettings* s, QString* error)
{
    // Exactly one source may be named: --sqlite together with --home counts 2 and is refused, and
    // so is none at all.
    const int named = int(o.has(QStringLiteral("--sqlite"))) + int(o.has(QStringLiteral("--pg-host")))
                      + int(o.has(QStringLiteral("--home")));
    if (named != 1) {
        *error = QStringLiteral("name the database with one of --sqlite FILE, --pg-host HOST --pg-db NAME or --home DIR");
        return false;
    }
    *s = ConnectionSettings{};
    if (o.has(QStringLiteral("--home")))
        return readHome(o.text(QStringLiteral("--home")), o.text(QStringLiteral("--account-set"), QStringLiteral("demo")),
                        s, error);
    if (o.has(QStringLiteral("--sqlite"))) {
        s->engine = Engine::Sqlite;
        // The absolute path goes on to other processes through DatabaseArguments, where a relative
        // one would depend on their working folder.
        s->sqliteFile = QFileInfo(o.text(QStringLiteral("--sqlite"))).absoluteFilePath();
        // SQLite by default creates a file that is missing, so a mistyped path has to be caught
        // before anything opens it.
        if (!QFileInfo(s->sqliteFile).isFile()) {
            *error = QStringLiteral("no database file %1").arg(s->sqliteFile);
            return false;
        }
        return true;
    }
    s->engine = Engine::Postgres;
    s->host = o.text(QStringLiteral("--pg-host"));
    bool ok = false;
    s->port = o.text(QStringLiteral("--pg-port"), QStringLiteral("5432")).toInt(&ok);
    if (!ok || s->port <= 0 || s->port > 65535) {
        *error = QStringLiteral("--pg-port must be a port number");
        return false;
    }
    s->user = o.text(QStringLiteral("--pg-user"), QStringLiteral("postgres"));
    s->database = o.text(QStringLiteral("--pg-db")).trimmed().toLower();
    // --pg-host alone passes the count above, so a missing database name shows up only here.
    if (s->database.isEmpty()) {
        *error = QStringLiteral("a server database needs --pg-db NAME");
        return false;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString variable = o.text(QStringLiteral("--pg-password-env"));
    // A variable named on the command line must exist. The fallback below is read without such a
    // test: when it isn't set, the password stays empty and no error is given.
    if (!variable.isEmpty()) {
        if (!env.contains(variable)) {
            *error = QStringLiteral("the environment variable %1 is not set").arg(variable);
            return false;
        }
        s->password = env.value(variable);
    } else {
        s->password = env.value(QString::fromLatin1(PasswordVariable));
    }
    return true;
}

// The counterpart of ReadDatabase, which must be able to read back what is returned here. Settings
// that came from --home are written out as a file or a server, so the receiving process doesn't
// read the home again.
QStringList DatabaseArguments(const ConnectionSettings& s)
{
    if (s.engine == Engine::Sqlite)
        return {QStringLiteral("--sqlite"), s.sqliteFile};
    return {QStringLiteral("--pg-host"), s.host, QStringLiteral("--pg-port"), QString::number(s.port),
            QStringLiteral("--pg-user"), s.user, QStringLiteral("--pg-db"), s.database};
}

ConnectionPtr OpenDatabase(const ConnectionSettings& settings, QString* error)
{
    return Connection::open(settings, error);
}

} // namespace temvora::workload
