// Database building from the scripts compiled into the program.
#include "dbsetup/DbSetup.h"

#include "core/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace temvora::dbsetup {

namespace {
// The "-- needs: NAME.sql" lines of a script's text.
QStringList neededScripts(const QString& text)
{
    // The multiline option lets ^ and $ match at each line, and the last \s* also takes the
    // carriage return of a CRLF line end. Case is ignored for the word "needs" only in matching;
    // the captured name keeps its own case.
    static const QRegularExpression needs(QStringLiteral("^--\\s*needs:\\s*(\\S+)\\s*$"),
                                          QRegularExpression::MultilineOption
                                              | QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = needs.globalMatch(text); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

// The scripts of a folder in name order, each placed after the scripts it needs.
QStringList scriptsIn(const QString& folder)
{
    QDir dir(QStringLiteral(":/sql/") + folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Needs are looked up here by exact name, so a script can only pull in others of its own
    // folder.
    const QSet<QString> present(names.begin(), names.end());
    QStringList ordered;
    QSet<QString> placed;
    QSet<QString> visiting;
    // Depth first: a script is appended after the calls for its needs have returned. If a.sql
    // needs c.sql, the names a, b, c come out as c, a, b. It is a std::function because the lambda
    // calls itself.
    std::function<void(const QString&)> place = [&](const QString& name) {
        if (placed.contains(name) || visiting.contains(name) || !present.contains(name))
            return; // a cycle or a missing name falls back to name order
        // Marked before the needs are followed, which ends the recursion on a cycle. If a and b
        // need each other, starting at a leaves b's need unmet and gives b, a.
        visiting.insert(name);
        for (const QString& need : neededScripts(ScriptText(folder + QLatin1Char('/') + name)))
            place(need);
        visiting.remove(name);
        placed.insert(name);
        ordered.append(folder + QLatin1Char('/') + name);
    };
    for (const QString& n : names)
        place(n);
    return ordered;
}

// Puts the script's name before the error, since RunScriptText sees only the text and cannot tell
// which script failed.
bool runNamed(Connection& conn, const QString& name, QString* error)
{
    QString err;
    if (!RunScriptText(conn, ScriptText(name), &err)) {
        if (error)
            *error = name + QStringLiteral(": ") + err;
        return false;
    }
    return true;
}
} // namespace

// The names carry their folder, as in "schema/NAME.sql", which is the form ScriptText takes.
QStringList SchemaScriptNames() { return scriptsIn(QStringLiteral("schema")); }
QStringList DataScriptNames() { return scriptsIn(QStringLiteral("data")); }

// A script that cannot be opened gives a null string and no other sign of the failure.
QString ScriptText(const QString& name)
{
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Runs the batches of one script in a single transaction, committed only after the last of them
// has succeeded. The text is turned into the engine's dialect before it is split.
bool RunScriptText(Connection& conn, const QString& text, QString* error)
{
    const QStringList batches = SplitSqlBatches(ApplySchemaDialect(text, conn.engine()));
    Transaction tx(conn);
    if (!tx.isActive()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    for (const QString& batch : batches) {
        if (!conn.execRaw(batch)) {
            // The start of the failing batch, at most 400 characters, is added so that the
            // statement can be found in its script.
            if (error)
                *error = conn.lastError() + QStringLiteral("\n--- in ---\n") + batch.left(400);
            return false;
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

namespace {
// Runs the schema scripts, then the data scripts, then what the kind asks for. Each script commits
// on its own, so a failure leaves the earlier ones in the database; the caller has to discard it,
// as BuildSqliteDatabase does.
bool buildContents(Connection& conn, const BuildOptions& options, QString* error)
{
    auto say = [&](const QString& s) {
        if (options.progress)
            options.progress(s);
    };
    for (const QString& name : SchemaScriptNames()) {
        say(name);
        if (!runNamed(conn, name, error))
            return false;
    }
    for (const QString& name : DataScriptNames()) {
        say(name);
        if (!runNamed(conn, name, error))
            return false;
    }
    // Formal ends with the scripts alone, Standard adds the classification, StandardDemo adds both
    // that and the samples, and Demo and Large add the samples without it.
    switch (options.kind) {
    case DatabaseKind::Formal:
        return true;
    case DatabaseKind::Standard:
    case DatabaseKind::StandardDemo:
        say(QStringLiteral("national standard classification"));
        if (!LoadNationalStandard(conn, error))
            return false;
        // The scheme is chosen with the classes: a server installation built this
        // way must not offer to load them a second time (the SQLite file's
        // installation keeps the scheme in BarCode.INI and ignores the row).
        if (!conn.exec(QStringLiteral("INSERT INTO tStandardStyle (AssetStyle) VALUES (?)"), {QStringLiteral("STANDARD")})) {
            if (error)
                *error = conn.lastError();
            return false;
        }
        if (options.kind == DatabaseKind::Standard)
            return true;
        say(QStringLiteral("sample data"));
        return GenerateSampleData(conn, options, error);
    case DatabaseKind::Demo:
    case DatabaseKind::Large:
        say(QStringLiteral("sample data"));
        return GenerateSampleData(conn, options, error);
    }
    return true;
}
} // namespace

// Works on an open connection of either engine. A failed refresh of the statistics counts as a
// failed build, although the contents are already in place.
bool BuildDatabase(Connection& conn, const BuildOptions& options, QString* error)
{
    if (!buildContents(conn, options, error))
        return false;
    // Every table was just filled: the first statements on the new database are
    // planned from figures of what it holds, not of empty tables.
    if (!conn.refreshStatistics()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

bool BuildSqliteDatabase(const QString& path, const BuildOptions& options, QString* error)
{
    // The build goes into a file beside the target, so a build that fails before the move leaves
    // an existing database at path untouched.
    const QString part = path + QStringLiteral(".part");
    if (!CreateSqliteFile(part, error))
        return false;
    bool ok = false;
    {
        // The block ends the connection's life before the file is moved; some platforms refuse to
        // rename a file that is still open.
        ConnectionSettings s;
        s.engine = Engine::Sqlite;
        s.sqliteFile = part;
        ConnectionPtr conn = Connection::open(s, error);
        if (conn) {
            ok = BuildDatabase(*conn, options, error);
            conn->close();
        }
    }
    if (ok) {
        // QFile::rename does not overwrite, so the old file has to go first.
        QFile::remove(path);
        ok = QFile::rename(part, path);
        if (!ok && error)
            *error = QStringLiteral("Cannot move the built database to %1").arg(path);
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool CreateSqliteFile(const QString& path, QString* error)
{
    QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    // Side files left by an earlier database of this name must go too: SQLite could take an old
    // journal or write-ahead log for the new file's own and replay it.
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    // SQLite accepts an empty file as a new database. Making it here sets the permissions before
    // any data is written.
    QFile f(path);
    // The database holds the register and the password hashes: its owner's only.
    if (!f.open(QIODevice::WriteOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        QFile::remove(path);
        return false;
    }
    return true;
}

namespace {
// CREATE and DROP DATABASE are sent from a session on the "postgres" database, as a database
// cannot be dropped from a session connected to it. The warning level silences notices, such as
// the one DROP IF EXISTS gives for a missing name. Returns null when the connection fails.
ConnectionPtr serverConnection(const ConnectionSettings& server, QString* error)
{
    ConnectionSettings s = server;
    s.engine = Engine::Postgres;
    s.database = QStringLiteral("postgres");
    ConnectionPtr conn = Connection::open(s, error);
    if (conn)
        conn->execRaw(QStringLiteral("SET client_min_messages TO WARNING"));
    return conn;
}

// The names go unquoted into the SQL text, because a database name cannot be a bound value.
// "assets_2" passes; "2assets" and "my-assets" do not. PostgreSQL keeps at most 63 bytes of an
// identifier.
bool validName(const QString& name)
{
    // Database names are identifiers we write ourselves; refuse anything else.
    if (name.isEmpty() || name.size() > 63 || name.at(0).isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isDigit() || c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter())))
            return false;
    return true;
}
} // namespace

// Replaces: an existing database of this name is dropped with its contents before the new one is
// made. Use CreateNewPostgresDatabase where an existing one must survive.
bool CreatePostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error,
                            const QString& templateName)
{
    if (!validName(name) || (!templateName.isEmpty() && !validName(templateName))) {
        if (error)
            *error = QStringLiteral("Invalid database name: %1").arg(name);
        return false;
    }
    ConnectionPtr conn = serverConnection(server, error);
    if (!conn)
        return false;
    // Without FORCE the drop fails while other sessions use the database, and nothing is created
    // then.
    if (!conn->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name))) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    // template0 is the default because PostgreSQL lets the encoding differ from the template's
    // only there.
    QString sql = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                      .arg(name, templateName.isEmpty() ? QStringLiteral("template0") : templateName);
    // Copies the template's files as they are instead of logging each block, which is quicker for
    // a filled template.
    if (!templateName.isEmpty())
        sql += QStringLiteral(" STRATEGY FILE_COPY");
    if (!conn->execRaw(sql)) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    return true;
}

bool CreateNewPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error,
                               bool* alreadyExists)
{
    // Cleared first, so that the early returns leave a defined answer.
    if (alreadyExists)
        *alreadyExists = false;
    if (!validName(name)) {
        if (error)
            *error = QStringLiteral("Invalid database name: %1").arg(name);
        return false;
    }
    ConnectionPtr conn = serverConnection(server, error);
    if (!conn)
        return false;
    return CreateNewPostgresDatabase(*conn, name, error, alreadyExists);
}

// Never drops anything. The connection must not be inside a transaction, where PostgreSQL refuses
// CREATE DATABASE.
bool CreateNewPostgresDatabase(Connection& server, const QString& name, QString* error, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    if (!validName(name)) {
        if (error)
            *error = QStringLiteral("Invalid database name: %1").arg(name);
        return false;
    }
    if (!server.execRaw(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name))) {
        // 42P04: duplicate_database. Asked after the fact, never before, so no
        // other creator can slip in between a test and the create.
        if (alreadyExists && server.lastErrorCode() == QLatin1String("42P04"))
            *alreadyExists = true;
        if (error)
            *error = server.lastError();
        return false;
    }
    return true;
}

bool IsValidDatabaseName(const QString& name)
{
    return validName(name);
}

// PostgreSQL folds unquoted names to lower case, so a database created as Assets is listed as
// "assets". Any lookup by value needs this form.
QString PostgresDatabaseName(const QString& name)
{
    return name.toLower();
}

// Three answers: true, false, or no value when the question could not be asked. Test for the
// missing value first and do not read it as "absent".
std::optional<bool> PostgresDatabaseExists(const ConnectionSettings& server, const QString& name,
                                           QString* error)
{
    if (!validName(name)) {
        if (error)
            *error = QStringLiteral("Invalid database name: %1").arg(name);
        return std::nullopt;
    }
    ConnectionPtr conn = serverConnection(server, error);
    if (!conn)
        return std::nullopt;
    const Recordset rs = conn->query(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                                     {PostgresDatabaseName(name)});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    return rs.integer(rs.fieldName(0)) > 0;
}

bool DropPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error)
{
    if (!validName(name))
        return false;
    ConnectionPtr conn = serverConnection(server, error);
    if (!conn)
        return false;
    // FORCE ends the other sessions on the database instead of failing because of them, and a name
    // that does not exist counts as success.
    if (!conn->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    return true;
}

} // namespace temvora::dbsetup
