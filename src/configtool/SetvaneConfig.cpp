// Setvane's settings and server database, shared by its window and its tests.
#include "configtool/SetvaneConfig.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ServerAddress.h"
#include "dbsetup/DbSetup.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>

namespace temvora::setvane {

Q_LOGGING_CATEGORY(lcSetvane, "temvora.setvane")

namespace {

QString unwritten(const QString& path)
{
    return Tr2("无法写入配置文件：%1", "The configuration file cannot be written: %1").arg(path);
}

// What the server said of its last failure, as the operator is told it: the
// sentence of a common kind of failure with the server's words under it, or the
// server's own message without the statement it quotes.
QString serverWords(const Connection& conn)
{
    return conn.lastFault() != DbFault::None ? conn.lastError() : DriverWords(conn.lastDriverError());
}

// The same for a connection that could not be opened, from what the opening said.
QString serverWords(const QString& openError, const QString& openCode)
{
    return ClassifyDbFault(Engine::Postgres, openCode) != DbFault::None ? openError : DriverWords(openError);
}

} // namespace

bool IsServerModeCommandLine(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).trimmed() == QLatin1String("/s");
}

SetvaneValues LoadSetvaneValues(const QString& iniPath, const QString& wqPath, bool serverMode)
{
    SetvaneValues v;
    v.serverName = ReadIniString(IniDbServer::Section, IniDbServer::ServerName, iniPath);
    v.userName = Base64Decode(ReadIniString(WqServer::Section, WqServer::UsrName, wqPath));
    // Only read: a password still in the old plain coding is stored in the
    // protected form when OK saves, never merely because the window opened (in a
    // program folder that several workstations share, the others could not open
    // a form sealed under this machine's key).
    v.password = UnprotectPassword(ReadIniString(WqServer::Section, WqServer::UsrPwd, wqPath));
    // Server mode sets up the local server; a local name that carries the port of
    // a cluster not on the default one ("(local):5433") is kept.
    if (serverMode && (!IsLocalServerName(v.serverName) || !v.serverName.contains(QRegularExpression(QStringLiteral("[:,]")))))
        v.serverName = QStringLiteral("(local)");
    const QString protocol = ReadIniString(WqServer::Section, WqServer::Protocol, wqPath);
    if (protocol == ProtocolNamedPipe)
        v.protocolIndex = ProtocolNamedPipeIndex;
    else if (protocol == ProtocolTcpIp)
        v.protocolIndex = ProtocolTcpIpIndex;
    return v;
}

QString ProtocolKeyForIndex(int index)
{
    return index == ProtocolTcpIpIndex ? QString(ProtocolTcpIp) : QString(ProtocolNamedPipe);
}

namespace {

// A file's bytes as they were before a save, to put back when the save fails.
struct FileBefore {
    QString path;
    bool existed = false;
    QByteArray bytes;
    QFile::Permissions permissions;

    explicit FileBefore(const QString& p) : path(p)
    {
        QFile f(path);
        existed = f.exists();
        if (existed && f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        permissions = f.permissions();
    }
    void restore() const
    {
        if (!existed) {
            QFile::remove(path);
            return;
        }
        QSaveFile f(path);
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
            QFile::setPermissions(path, permissions);
    }
};

} // namespace

bool SaveSetvaneValues(const SetvaneValues& values, const QString& iniPath, const QString& wqPath,
                       QString* error, const QString& database)
{
    if (!PasswordFitsStoredForm(values.password)) {
        if (error)
            *error = Tr2("密码太长，无法保存！", "The password is too long to be stored!");
        return false;
    }
    const FileBefore ini(iniPath), wq(wqPath);
    auto fail = [&](const QString& path) {
        ini.restore();
        wq.restore();
        if (error)
            *error = unwritten(path);
        return false;
    };
    if (!WriteIniString(IniDbServer::Section, IniDbServer::ServerName, iniPath, values.serverName))
        return fail(iniPath);
    if (!database.isEmpty() && !WriteIniString(IniDbServer::Section, IniDbServer::DbName, iniPath, database))
        return fail(iniPath);
    if (!WriteWqString(WqServer::Section, WqServer::UsrName, wqPath, Base64Encode(values.userName)))
        return fail(wqPath);
    if (!WriteServerPassword(wqPath, values.password))
        return fail(wqPath);
    if (!WriteWqString(WqServer::Section, WqServer::DbType, wqPath, Base64Encode(DbTypeSqlServer)))
        return fail(wqPath);
    if (!WriteWqString(WqServer::Section, WqServer::Protocol, wqPath, ProtocolKeyForIndex(values.protocolIndex)))
        return fail(wqPath);
    return true;
}

ConnectionSettings ServerSettingsOf(const SetvaneValues& values)
{
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    const ServerAddress address = MapServerAddress(values.serverName, ProtocolKeyForIndex(values.protocolIndex));
    s.host = address.host;
    s.port = address.port;
    s.user = values.userName;
    s.password = values.password;
    return s;
}

CreateOutcome CreateServerDatabase(const SetvaneValues& values, const QString& iniPath, QString* message,
                                   const QString& givenName, QString* database)
{
    // The operator is told which step failed and what the server said; the
    // driver's full words (they may quote a script's statement) go to the log.
    auto failed = [message](const QString& shown, const QString& detail) {
        if (message)
            *message = shown;
        qCWarning(lcSetvane).noquote() << shown << "|" << detail;
        return CreateOutcome::Failed;
    };
    QString name = givenName.trimmed();
    if (name.isEmpty())
        name = ReadIniString(IniDbServer::Section, IniDbServer::DbName, iniPath).trimmed();
    if (name.isEmpty())
        name = DefaultServerDatabase;
    if (database)
        *database = name;
    if (!dbsetup::IsValidDatabaseName(name))
        return failed(Tr2("数据库名称“%1”无效：只能由英文字母、数字和下划线组成，不能以数字开头，最长63个字符。",
                          "The database name \"%1\" is not valid: it may hold only letters, digits and \"_\", may not "
                          "begin with a digit and may be at most 63 characters long.")
                          .arg(name),
                      name);
    const ConnectionSettings server = ServerSettingsOf(values);
    ConnectionSettings maintenance = server;
    maintenance.database = QStringLiteral("postgres");
    QString error, code;
    ConnectionPtr admin = Connection::open(maintenance, &error, &code);
    if (!admin)
        return failed(Tr2("无法连接数据库服务器“%1”：\n%2", "Cannot connect to the database server \"%1\":\n%2")
                          .arg(values.serverName, serverWords(error, code)),
                      error);
    admin->execRaw(QStringLiteral("SET client_min_messages TO WARNING"));
    bool exists = false;
    if (!dbsetup::CreateNewPostgresDatabase(*admin, name, &error, &exists)) {
        if (exists) {
            if (message)
                *message = Tr2("数据库“%1”已经存在，未作任何改动。", "The database \"%1\" already exists; it was left as it is.")
                               .arg(name);
            return CreateOutcome::AlreadyExists;
        }
        return failed(Tr2("无法在服务器上建立数据库“%1”：\n%2", "The database \"%1\" could not be created on the server:\n%2")
                          .arg(name, serverWords(*admin)),
                      admin->lastDriverError());
    }
    QString words, detail;
    {
        ConnectionSettings target = server;
        target.database = dbsetup::PostgresDatabaseName(name);
        if (ConnectionPtr conn = Connection::open(target, &error, &code)) {
            dbsetup::BuildOptions options;
            options.kind = dbsetup::DatabaseKind::Formal;
            if (!dbsetup::BuildDatabase(*conn, options, &error)) {
                // A step of the build that is no statement leaves the server nothing to say.
                words = conn->lastDriverError().isEmpty() ? DriverWords(error) : serverWords(*conn);
                detail = error;
            }
            conn->close();
        } else {
            words = serverWords(error, code);
            detail = error;
        }
    }
    if (detail.isEmpty())
        return CreateOutcome::Created;
    // Only the database this press created goes, so OK can simply be pressed again.
    if (dbsetup::DropPostgresDatabase(server, name, &error))
        return failed(Tr2("建立数据库“%1”的表和基础数据时出错，新建的数据库已删除：\n%2",
                          "Building the tables and reference data of the database \"%1\" failed; the new database "
                          "was removed:\n%2")
                          .arg(name, words),
                      detail);
    return failed(Tr2("建立数据库“%1”的表和基础数据时出错，新建的数据库未能删除，请将其删除后再试：\n%2",
                      "Building the tables and reference data of the database \"%1\" failed, and the new database "
                      "could not be removed; please remove it, then try again:\n%2")
                      .arg(name, words),
                  detail + QStringLiteral(" | ") + error);
}

QString StepName(SetvaneStep step)
{
    switch (step) {
    case SetvaneStep::None: return QString();
    case SetvaneStep::Password: return Tr2("读取密码", "read the password");
    case SetvaneStep::Connect: return Tr2("连接数据库", "connect to the database");
    case SetvaneStep::Create: return Tr2("建立数据库", "create the database");
    case SetvaneStep::Write: return Tr2("写入配置文件", "write the settings");
    }
    return QString();
}

SetvaneResult RunSetvane(const SetvaneRun& run, const QString& iniPath, const QString& wqPath)
{
    SetvaneResult r;
    auto failed = [&r](SetvaneStep step, const QString& message) {
        r.failed = step;
        r.message = message;
        return r;
    };
    if (!PasswordFitsStoredForm(run.values.password))
        return failed(SetvaneStep::Password, Tr2("密码太长，无法保存！", "The password is too long to be stored!"));
    r.database = run.database.trimmed();
    if (run.create) {
        QString message;
        r.created = CreateServerDatabase(run.values, iniPath, &message, run.database, &r.database);
        r.message = message;
        if (r.created == CreateOutcome::Failed)
            return failed(SetvaneStep::Create, message);
        if (r.created == CreateOutcome::Created)
            r.message = Tr2("已在服务器“%1”上建立数据库“%2”。", "The database \"%2\" was created on the server \"%1\".")
                            .arg(run.values.serverName, r.database);
    } else if (run.testConnection) {
        // The database the main program will open with these settings.
        ConnectionSettings target = ServerSettingsOf(run.values);
        const QString name = r.database.isEmpty() ? ReadIniString(IniDbServer::Section, IniDbServer::DbName, iniPath)
                                                  : r.database;
        target.database = name.trimmed().toLower();
        QString error, code;
        ConnectionPtr conn = Connection::open(target, &error, &code);
        if (!conn)
            return failed(SetvaneStep::Connect,
                          Tr2("无法连接数据库服务器“%1”上的数据库“%2”：\n%3",
                              "Cannot connect to the database \"%2\" on the server \"%1\":\n%3")
                              .arg(run.values.serverName, target.database, serverWords(error, code)));
        conn->close();
    }
    // DBNAME is written when it was named, or when server mode chose it.
    const QString stored = ReadIniString(IniDbServer::Section, IniDbServer::DbName, iniPath).trimmed();
    const QString write = r.database.isEmpty() || r.database == stored ? QString() : r.database;
    QString error;
    if (!SaveSetvaneValues(run.values, iniPath, wqPath, &error, write)) {
        // What this run made goes again, so the server is as it was too.
        if (run.create && r.created == CreateOutcome::Created) {
            QString dropError;
            dbsetup::DropPostgresDatabase(ServerSettingsOf(run.values), r.database, &dropError);
        }
        return failed(SetvaneStep::Write, error);
    }
    if (r.database.isEmpty())
        r.database = stored;
    return r;
}

} // namespace temvora::setvane
