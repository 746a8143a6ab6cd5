// Database building from the scripts compiled into the program.
#include "dbsetup/DbSetup.h"

#include "core/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace temvora::dbsetup {

namespace {
QStringList scriptsIn(const QString& folder)
{
    QDir dir(QStringLiteral(":/sql/") + folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n = folder + QLatin1Char('/') + n;
    return names;
}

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

QStringList SchemaScriptNames() { return scriptsIn(QStringLiteral("schema")); }
QStringList DataScriptNames() { return scriptsIn(QStringLiteral("data")); }

QString ScriptText(const QString& name)
{
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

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

bool GenerateSampleData(Connection& conn, const BuildOptions& options, QString* error);
bool LoadNationalStandard(Connection& conn, QString* error);

bool BuildDatabase(Connection& conn, const BuildOptions& options, QString* error)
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
    switch (options.kind) {
    case DatabaseKind::Formal:
        return true;
    case DatabaseKind::Standard:
        say(QStringLiteral("national standard classification"));
        return LoadNationalStandard(conn, error);
    case DatabaseKind::Demo:
    case DatabaseKind::Large:
        say(QStringLiteral("sample data"));
        return GenerateSampleData(conn, options, error);
    }
    return true;
}

bool CreateSqliteFile(const QString& path, QString* error)
{
    QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    return true;
}

namespace {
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
    if (!conn->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name))) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    QString sql = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                      .arg(name, templateName.isEmpty() ? QStringLiteral("template0") : templateName);
    if (!templateName.isEmpty())
        sql += QStringLiteral(" STRATEGY FILE_COPY");
    if (!conn->execRaw(sql)) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    return true;
}

bool DropPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error)
{
    if (!validName(name))
        return false;
    ConnectionPtr conn = serverConnection(server, error);
    if (!conn)
        return false;
    if (!conn->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    return true;
}

} // namespace temvora::dbsetup
