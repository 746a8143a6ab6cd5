// The database tool's commands (see DbTool.h).
#include "tools/dbtool/DbTool.h"

#include "core/ConfigFiles.h"
#include "core/IniFile.h"
#include "dbsetup/DbSetup.h"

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
    QStringList positional;
    QHash<QString, QString> values;
    QStringList flags;
    QString error;
};

Options parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
        } else if (flagOptions.contains(a)) {
            o.flags << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("%1 needs a value").arg(a);
                return o;
            }
            o.values.insert(a, args[++i]);
        } else {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        }
    }
    return o;
}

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

int usageError(const Say& say, const QString& message)
{
    say(QStringLiteral("error: ") + message);
    say(UsageText());
    return Usage;
}

int failed(const Say& say, const QString& message)
{
    say(QStringLiteral("error: ") + message);
    return Failed;
}

void ownerOnly(const QString& path, bool folder)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        p |= QFileDevice::ExeOwner;
    QFile::setPermissions(path, p);
}

bool buildSqlite(const QString& file, const dbsetup::BuildOptions& options, const Say& say, QString* error)
{
    say(QStringLiteral("building %1").arg(QDir::toNativeSeparators(file)));
    if (!dbsetup::BuildSqliteDatabase(file, options, error))
        return false;
    ownerOnly(file, false);
    return true;
}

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
    const QString kindName = o.values.value(QStringLiteral("--kind")).toLower();
    if (!kinds().contains(kindName))
        return usageError(say, QStringLiteral("--kind must be formal, demo, standard, standard-demo or large"));

    dbsetup::BuildOptions options;
    options.kind = kinds().value(kindName);
    options.progress = [&say](const QString& s) { say(QStringLiteral("  ") + s); };
    if (o.values.contains(QStringLiteral("--assets"))) {
        bool ok = false;
        options.assetCount = o.values.value(QStringLiteral("--assets")).toInt(&ok);
        if (!ok || options.assetCount < 0)
            return usageError(say, QStringLiteral("--assets must be a whole number of 0 or more"));
        if (options.kind != dbsetup::DatabaseKind::Large)
            return usageError(say, QStringLiteral("--assets applies to --kind large only"));
    }
    if (o.values.contains(QStringLiteral("--seed"))) {
        bool ok = false;
        options.seed = o.values.value(QStringLiteral("--seed")).toUInt(&ok);
        if (!ok)
            return usageError(say, QStringLiteral("--seed must be a whole number"));
    }
    const bool replace = o.flags.contains(QStringLiteral("--replace"));
    const bool sqlite = o.values.contains(QStringLiteral("--sqlite"));
    const bool pg = o.values.contains(QStringLiteral("--pg-host")) || o.values.contains(QStringLiteral("--pg-db"));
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
    if (name.isEmpty() || !o.values.contains(QStringLiteral("--pg-host")))
        return usageError(say, QStringLiteral("a server database needs --pg-host and --pg-db"));
    ConnectionSettings server;
    server.engine = Engine::Postgres;
    server.host = o.values.value(QStringLiteral("--pg-host"));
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
        if (!env.contains(var))
            return failed(say, QStringLiteral("the environment variable %1 is not set").arg(var));
        server.password = env.value(var);
    }
    const std::optional<bool> exists = dbsetup::PostgresDatabaseExists(server, name, &error);
    if (!exists)
        return failed(say, error);
    if (*exists && !replace)
        return failed(say, QStringLiteral("the database %1 exists on %2; add --replace to rebuild it")
                               .arg(dbsetup::PostgresDatabaseName(name), server.host));
    say(QStringLiteral("creating the database %1 on %2").arg(dbsetup::PostgresDatabaseName(name), server.host));
    if (!dbsetup::CreatePostgresDatabase(server, name, &error))
        return failed(say, error);
    bool ok = false;
    {
        ConnectionSettings s = server;
        s.database = dbsetup::PostgresDatabaseName(name);
        ConnectionPtr conn = Connection::open(s, &error);
        ok = conn && dbsetup::BuildDatabase(*conn, options, &error);
    }
    if (!ok) {
        // A half-built database is worse than none.
        dbsetup::DropPostgresDatabase(server, name, nullptr);
        return failed(say, error);
    }
    say(QStringLiteral("done: %1").arg(dbsetup::PostgresDatabaseName(name)));
    return Ok;
}

// Copies the shipped files of source into home, keeping files that are already
// there unless replace.
bool copyShippedFiles(const QString& source, const QString& home, bool replace, const Say& say, QString* error)
{
    if (!QFileInfo(source).isDir()) {
        say(QStringLiteral("no shipped files in %1").arg(source));
        return true;
    }
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/.")))
            continue; // repository files, not part of the home
        const QString to = home + QLatin1Char('/') + relative;
        if (QFileInfo::exists(to) && !replace) {
            say(QStringLiteral("kept %1").arg(relative));
            continue;
        }
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
            return false;
        }
        ownerOnly(to, false);
        say(QStringLiteral("copied %1").arg(relative));
    }
    return true;
}

int home(const QStringList& args, const Say& say)
{
    const Options o = parse(args, {QStringLiteral("--source-dir")},
                            {QStringLiteral("--replace"), QStringLiteral("--standard-demo")});
    if (!o.error.isEmpty())
        return usageError(say, o.error);
    if (o.positional.size() != 1)
        return usageError(say, QStringLiteral("home needs exactly one folder"));
    const bool replace = o.flags.contains(QStringLiteral("--replace"));
    // The formal set may be the national-standard demonstration instead of empty.
    const bool standardDemo = o.flags.contains(QStringLiteral("--standard-demo"));
    const QString dir = QFileInfo(o.positional.first()).absoluteFilePath();
    QString source = o.values.value(QStringLiteral("--source-dir"));
    if (source.isEmpty())
        source = qEnvironmentVariable("TEMVORA_SOURCE_DIR", QStringLiteral(TEMVORA_DEFAULT_SOURCE_DIR));
    // The shipped files are placed by their path below the source; a relative
    // source would put them into a copy of its own folders inside the home.
    source = QFileInfo(source).absoluteFilePath();

    if (!QDir().mkpath(dir))
        return failed(say, QStringLiteral("cannot create %1").arg(dir));
    ownerOnly(dir, true);
    QString error;
    const QString shipped = QDir(source).filePath(QStringLiteral("dist/home"));
    if (!copyShippedFiles(shipped, dir, replace, say, &error))
        return failed(say, error);
    // A BarCode.INI kept from an earlier home may name no help file yet: it gets
    // the shipped one's, so the help just installed opens from the menu.
    const QString ini = dir + QLatin1Char('/') + BarCodeIniName;
    const QString help = ReadIniString(IniTools::Section, IniTools::HelpFile, QDir(shipped).filePath(BarCodeIniName));
    if (!help.isEmpty() && ReadIniString(IniTools::Section, IniTools::HelpFile, ini).isEmpty()) {
        if (!WriteIniString(IniTools::Section, IniTools::HelpFile, ini, help, IniFileAccess::OwnerOnly))
            return failed(say, QStringLiteral("cannot name the help file in %1").arg(ini));
        say(QStringLiteral("BarCode.INI: HelpFile=%1").arg(help));
    }
    for (const char* sub : {"database", "backup", "cache", "HT470Cache", "images", "sql"}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkpath(path))
            return failed(say, QStringLiteral("cannot create %1").arg(path));
        ownerOnly(path, true);
    }
    const struct { const char* file; dbsetup::DatabaseKind kind; } databases[] = {
        {"Temvora.dat", standardDemo ? dbsetup::DatabaseKind::StandardDemo : dbsetup::DatabaseKind::Formal},
        {"QorDemo.dat", dbsetup::DatabaseKind::Demo},
        {"TemvoraStandard.dat", dbsetup::DatabaseKind::Standard},
    };
    for (const auto& d : databases) {
        const QString file = dir + QStringLiteral("/database/") + QLatin1String(d.file);
        if (QFileInfo::exists(file) && !replace) {
            say(QStringLiteral("kept database/%1").arg(QLatin1String(d.file)));
            continue;
        }
        dbsetup::BuildOptions options;
        options.kind = d.kind;
        if (!buildSqlite(file, options, say, &error))
            return failed(say, error);
        // The file database keeps its scheme in BarCode.INI: the national-standard
        // demonstration opens with the national-standard cards and is never asked
        // for a scheme.
        if (d.kind == dbsetup::DatabaseKind::StandardDemo) {
            if (!WriteIniString(IniDbServer::Section, IniDbServer::AssetStyle, ini, QStringLiteral("STANDARD"),
                                IniFileAccess::OwnerOnly))
                return failed(say, QStringLiteral("cannot write the classification scheme into %1").arg(ini));
            say(QStringLiteral("BarCode.INI: ASSETSTYLE=STANDARD"));
        }
    }
    say(QStringLiteral("writing the national-standard load scripts"));
    if (!dbsetup::WriteNationalStandardScripts(dir + QStringLiteral("/sql"), &error))
        return failed(say, error);
    say(QStringLiteral("done: %1").arg(dir));
    return Ok;
}

} // namespace

QString UsageText()
{
    return QStringLiteral(
        "usage:\n"
        "  temvora-dbtool build --kind formal|demo|standard|standard-demo|large [--assets N] [--seed S]\n"
        "                       --sqlite FILE [--replace]\n"
        "  temvora-dbtool build --kind ... --pg-host H [--pg-port P] [--pg-user U]\n"
        "                       [--pg-password-env VAR] --pg-db NAME [--replace]\n"
        "  temvora-dbtool home DIR [--source-dir SRC] [--replace] [--standard-demo]\n"
        "An existing database or file is rebuilt only with --replace. With --standard-demo the\n"
        "home's formal set is the national-standard demonstration (BarCode.INI ASSETSTYLE=STANDARD).");
}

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
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        say(UsageText());
        return Ok;
    }
    return usageError(say, QStringLiteral("unknown command %1").arg(command));
}

} // namespace temvora::dbtool
