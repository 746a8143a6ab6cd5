// The database tool's commands (see DbTool.h).
#include "tools/dbtool/DbTool.h"

#include "core/ConfigFiles.h"
#include "core/IniFile.h"
#include "dbsetup/DbSetup.h"
#include "dbsetup/HomeSetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>

namespace temvora::dbtool {

namespace {

using Say = std::function<void(const QString&)>;

// Options of the form "--name value" and the flags that stand alone.
struct Options {
    // Arguments without a leading "--", in the order given.
    QStringList positional;
    // Keyed by the full option name with its dashes; when an option is repeated, the last value
    // wins.
    QHash<QString, QString> values;
    QStringList flags;
    // Empty when parsing succeeded; callers test it before they use the other fields.
    QString error;
};

// Splits the arguments by the two lists of known names and stops at the first error, leaving what
// was read until then. With --seed known as a value option and --replace as a flag, "x --seed 7
// --replace" gives positional x, the value 7 under --seed and the flag --replace.
Options parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Only a double dash marks an option, so "-x" counts as positional and is left for the
        // command to refuse.
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
        } else if (flagOptions.contains(a)) {
            o.flags << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("%1 needs a value").arg(a);
                return o;
            }
            // The increment consumes the value, so the loop does not read it again as an argument
            // of its own.
            o.values.insert(a, args[++i]);
        } else {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        }
    }
    return o;
}

// The names --kind accepts. They are lower case because build lowers the given name before the
// lookup; a new kind also belongs in the error message there and in UsageText.
const QHash<QString, dbsetup::DatabaseKind>& kinds()
{
    static const QHash<QString, dbsetup::DatabaseKind> k = {
        {QStringLiteral("formal"), dbsetup::DatabaseKind::Formal},
        {QStringLiteral("demo"), dbsetup::DatabaseKind::Demo},
        {QStringLiteral("standard"), dbsetup::DatabaseKind::Standard},
        {QStringLiteral("standard-demo"), dbsetup::DatabaseKind::StandardDemo},
        {QStringLiteral("large"), dbsetup::DatabaseKind::Large},
    };
    return k;
}

// For wrong arguments: the message, then the whole usage. It returns the exit code so that a
// command can report and leave in one statement.
int usageError(const Say& say, const QString& message)
{
    say(QStringLiteral("error: ") + message);
    say(UsageText());
    return Usage;
}

// For a well-formed command that could not be carried out; the usage text would not help there, so
// only the message is said.
int failed(const Say& say, const QString& message)
{
    say(QStringLiteral("error: ") + message);
    return Failed;
}

// Replaces the permissions as a whole, which takes away those of group and others. A folder also
// needs the execute bit, or its owner could not enter it.
void ownerOnly(const QString& path, bool folder)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        p |= QFileDevice::ExeOwner;
    QFile::setPermissions(path, p);
}

// The file's permissions are narrowed once the build has succeeded. On failure the reason is left
// in error, and the caller says it.
bool buildSqlite(const QString& file, const dbsetup::BuildOptions& options, const Say& say, QString* error)
{
    say(QStringLiteral("building %1").arg(QDir::toNativeSeparators(file)));
    if (!dbsetup::BuildSqliteDatabase(file, options, error))
        return false;
    ownerOnly(file, false);
    return true;
}

// Checks the arguments first and touches a database only when they are complete. Wrong arguments
// end with Usage, while an existing target without --replace, an unset password variable or a
// failed build ends with Failed.
int build(const QStringList& args, const Say& say)
{
    const Options o = parse(args,
                            {QStringLiteral("--kind"), QStringLiteral("--assets"), QStringLiteral("--seed"),
                             QStringLiteral("--sqlite"), QStringLiteral("--pg-host"), QStringLiteral("--pg-port"),
                             QStringLiteral("--pg-user"), QStringLiteral("--pg-password-env"),
                             QStringLiteral("--pg-db")},
                            {QStringLiteral("--replace")});
    if (!o.error.isEmpty())
        return usageError(say, o.error);
    if (!o.positional.isEmpty())
        return usageError(say, QStringLiteral("unexpected argument %1").arg(o.positional.first()));
    // A missing --kind gives an empty name, which is not in the table and so ends in the same
    // error as an unknown one.
    const QString kindName = o.values.value(QStringLiteral("--kind")).toLower();
    if (!kinds().contains(kindName))
        return usageError(say, QStringLiteral("--kind must be formal, demo, standard, standard-demo or large"));

    dbsetup::BuildOptions options;
    options.kind = kinds().value(kindName);
    options.progress = [&say](const QString& s) { say(QStringLiteral("  ") + s); };
    if (o.values.contains(QStringLiteral("--assets"))) {
        // The ok flag tells a real 0 from text that is no number: "0" passes, "abc" and "-1" are
        // refused. Without the option, assetCount keeps the default of BuildOptions.
        bool ok = false;
        options.assetCount = o.values.value(QStringLiteral("--assets")).toInt(&ok);
        if (!ok || options.assetCount < 0)
            return usageError(say, QStringLiteral("--assets must be a whole number of 0 or more"));
        if (options.kind != dbsetup::DatabaseKind::Large)
            return usageError(say, QStringLiteral("--assets applies to --kind large only"));
    }
    if (o.values.contains(QStringLiteral("--seed"))) {
        bool ok = false;
        // A value beyond 32 bits, such as 4294967296, also clears ok and is refused instead of
        // being cut down.
        options.seed = o.values.value(QStringLiteral("--seed")).toUInt(&ok);
        if (!ok)
            return usageError(say, QStringLiteral("--seed must be a whole number"));
    }
    const bool replace = o.flags.contains(QStringLiteral("--replace"));
    const bool sqlite = o.values.contains(QStringLiteral("--sqlite"));
    // One of the two names is enough to mean a server, so --sqlite together with a lone --pg-db is
    // refused as a contradiction and not half ignored.
    const bool pg = o.values.contains(QStringLiteral("--pg-host")) || o.values.contains(QStringLiteral("--pg-db"));
    // Equal means both targets or neither were named; exactly one must be.
    if (sqlite == pg)
        return usageError(say, QStringLiteral("name either --sqlite FILE or --pg-host H and --pg-db NAME"));

    QString error;
    if (sqlite) {
        const QString file = QFileInfo(o.values.value(QStringLiteral("--sqlite"))).absoluteFilePath();
        if (QFileInfo::exists(file) && !replace)
            return failed(say, QStringLiteral("%1 exists; add --replace to rebuild it").arg(file));
        if (!buildSqlite(file, options, say, &error))
            return failed(say, error);
        say(QStringLiteral("done: %1").arg(file));
        return Ok;
    }

    const QString name = o.values.value(QStringLiteral("--pg-db"));
    // A lone --pg-host or --pg-db passes the check above and is caught here, before any connection
    // is tried.
    if (name.isEmpty() || !o.values.contains(QStringLiteral("--pg-host")))
        return usageError(say, QStringLiteral("a server database needs --pg-host and --pg-db"));
    ConnectionSettings server;
    server.engine = Engine::Postgres;
    server.host = o.values.value(QStringLiteral("--pg-host"));
    // The standard PostgreSQL port, unless --pg-port names another from 1 to 65535.
    server.port = 5432;
    if (o.values.contains(QStringLiteral("--pg-port"))) {
        bool ok = false;
        server.port = o.values.value(QStringLiteral("--pg-port")).toInt(&ok);
        if (!ok || server.port <= 0 || server.port > 65535)
            return usageError(say, QStringLiteral("--pg-port must be a port number"));
    }
    server.user = o.values.value(QStringLiteral("--pg-user"), QStringLiteral("postgres"));
    if (o.values.contains(QStringLiteral("--pg-password-env"))) {
        // The password comes from the environment, never from the command line.
        const QString var = o.values.value(QStringLiteral("--pg-password-env"));
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only an unset variable is an error; one that is set but empty gives an empty password.
        if (!env.contains(var))
            return failed(say, QStringLiteral("the environment variable %1 is not set").arg(var));
        server.password = env.value(var);
    }
    // There are three outcomes: no value when the server could not be asked, with the reason in
    // error, otherwise whether the database exists.
    const std::optional<bool> exists = dbsetup::PostgresDatabaseExists(server, name, &error);
    if (!exists)
        return failed(say, error);
    if (*exists && !replace)
        return failed(say, QStringLiteral("the database %1 exists on %2; add --replace to rebuild it")
                               .arg(dbsetup::PostgresDatabaseName(name), server.host));
    say(QStringLiteral("creating the database %1 on %2").arg(dbsetup::PostgresDatabaseName(name), server.host));
    if (!dbsetup::CreatePostgresDatabase(server, name, &error))
        return failed(say, error);
    // Declared outside the block because the result is needed after the connection is gone. The
    // block lets go of conn before the database may be dropped below, since PostgreSQL refuses to
    // drop a database that still has sessions.
    bool ok = false;
    {
        // A copy, so that server keeps naming no database of its own for the drop call after a
        // failure.
        ConnectionSettings s = server;
        s.database = dbsetup::PostgresDatabaseName(name);
        ConnectionPtr conn = Connection::open(s, &error);
        // When the connection does not open, the build is skipped and error still holds the reason
        // from open.
        ok = conn && dbsetup::BuildDatabase(*conn, options, &error);
    }
    if (!ok) {
        // A half-built database is worse than none.
        dbsetup::DropPostgresDatabase(server, name, nullptr);
        // The drop was given no error pointer, so this is still the reason the build failed, even
        // if the drop failed too.
        return failed(say, error);
    }
    say(QStringLiteral("done: %1").arg(dbsetup::PostgresDatabaseName(name)));
    return Ok;
}

// Works out where the shipped files come from and leaves the making of the home to PrepareHome,
// which reports its progress through the same say.
int home(const QStringList& args, const Say& say)
{
    const Options o = parse(args, {QStringLiteral("--source-dir")},
                            {QStringLiteral("--replace"), QStringLiteral("--standard-demo")});
    if (!o.error.isEmpty())
        return usageError(say, o.error);
    if (o.positional.size() != 1)
        return usageError(say, QStringLiteral("home needs exactly one folder"));
    const QString dir = QFileInfo(o.positional.first()).absoluteFilePath();
    dbsetup::HomeOptions options;
    options.replace = o.flags.contains(QStringLiteral("--replace"));
    // The formal set may be the national-standard demonstration instead of empty.
    options.standardDemo = o.flags.contains(QStringLiteral("--standard-demo"));
    options.say = say;
    // The option goes before the environment variable. A source named by either of them also wins
    // over installed data, which is considered only when this is empty.
    QString source = o.values.value(QStringLiteral("--source-dir"), qEnvironmentVariable("TEMVORA_SOURCE_DIR"));
    const QString installed = dbsetup::InstalledDataFolder();
    if (source.isEmpty() && QFileInfo(installed + QLatin1Char('/') + BarCodeIniName).isFile()) {
        // An installed tool makes homes from the installed data.
        options.shipped = installed;
    } else {
        // The last resort is the source folder fixed when the tool was built. A source of
        // /work/app makes the shipped folder /work/app/dist/home.
        if (source.isEmpty())
            source = QStringLiteral(TEMVORA_DEFAULT_SOURCE_DIR);
        // The shipped files are placed by their path below the source; a relative
        // source would put them into a copy of its own folders inside the home.
        options.shipped = QDir(QFileInfo(source).absoluteFilePath()).filePath(QStringLiteral("dist/home"));
    }
    QString error;
    if (!dbsetup::PrepareHome(dir, options, &error))
        return failed(say, error);
    say(QStringLiteral("done: %1").arg(dir));
    return Ok;
}

// The national-standard load scripts alone, as the installation ships them.
int nationalSql(const QStringList& args, const Say& say)
{
    // There are no options to parse, so an argument with a leading "--" is refused here; otherwise
    // a mistyped option would become a folder name.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usageError(say, QStringLiteral("national-sql needs exactly one folder"));
    QString error;
    if (!dbsetup::WriteNationalStandardScripts(QFileInfo(args.first()).absoluteFilePath(), &error))
        return failed(say, error);
    return Ok;
}

} // namespace

// Said after argument errors as well as for help. It is written by hand, so a changed option in
// build or home must be changed here too.
QString UsageText()
{
    return QStringLiteral(
        "usage:\n"
        "  temvora-dbtool build --kind formal|demo|standard|standard-demo|large [--assets N] [--seed S]\n"
        "                       --sqlite FILE [--replace]\n"
        "  temvora-dbtool build --kind ... --pg-host H [--pg-port P] [--pg-user U]\n"
        "                       [--pg-password-env VAR] --pg-db NAME [--replace]\n"
        "  temvora-dbtool home DIR [--source-dir SRC] [--replace] [--standard-demo]\n"
        "  temvora-dbtool national-sql DIR\n"
        "  temvora-dbtool --version\n"
        "An existing database or file is rebuilt only with --replace. With --standard-demo the\n"
        "home's formal set is the national-standard demonstration (BarCode.INI ASSETSTYLE=STANDARD).\n"
        "home takes the shipped files from SRC/dist/home, or from the installed data.\n"
        "national-sql writes the national-standard load scripts for a server into DIR.");
}

// Takes the first argument as the command and hands the rest to its function, whose exit code is
// returned unchanged. Output goes through say alone, so the caller decides where it appears.
int Run(const QStringList& args, const Say& say)
{
    if (args.isEmpty())
        return usageError(say, QStringLiteral("no command"));
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("build"))
        return build(rest, say);
    if (command == QLatin1String("home"))
        return home(rest, say);
    if (command == QLatin1String("national-sql"))
        return nationalSql(rest, say);
    // Asking for help is a success and returns Ok, though the same text after an error comes with
    // Usage.
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        say(UsageText());
        return Ok;
    }
    // An unknown option in the place of the command gets a single line that points to the help,
    // not the full usage text.
    if (command.startsWith(QLatin1Char('-'))) {
        say(QStringLiteral("error: unknown option %1 (temvora-dbtool --help shows the usage)").arg(command));
        return Usage;
    }
    return usageError(say, QStringLiteral("unknown command %1").arg(command));
}

} // namespace temvora::dbtool
