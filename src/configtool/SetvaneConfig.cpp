// Setvane's settings and server database, shared by its window and its tests.
#include "configtool/SetvaneConfig.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ServerAddress.h"
#include "dbsetup/DbSetup.h"

namespace temvora::setvane {

namespace {

QString tr2(const char* zh, const char* en)
{
    return IsEnglish ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

QString unwritten(const QString& path)
{
    return tr2("无法写入配置文件：%1", "The configuration file cannot be written: %1").arg(path);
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
    v.password = ReadServerPassword(wqPath);
    if (serverMode)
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

bool SaveSetvaneValues(const SetvaneValues& values, const QString& iniPath, const QString& wqPath,
                       QString* error)
{
    if (!PasswordFitsStoredForm(values.password)) {
        if (error)
            *error = tr2("密码太长，无法保存！", "The password is too long to be stored!");
        return false;
    }
    auto fail = [&](const QString& path) {
        if (error)
            *error = unwritten(path);
        return false;
    };
    if (!WriteIniString(IniDbServer::Section, IniDbServer::ServerName, iniPath, values.serverName))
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

CreateOutcome CreateServerDatabase(const SetvaneValues& values, const QString& iniPath, QString* message)
{
    QString name = ReadIniString(IniDbServer::Section, IniDbServer::DbName, iniPath).trimmed();
    if (name.isEmpty()) {
        name = DefaultServerDatabase;
        if (!WriteIniString(IniDbServer::Section, IniDbServer::DbName, iniPath, name)) {
            if (message)
                *message = unwritten(iniPath);
            return CreateOutcome::Failed;
        }
    }
    const ConnectionSettings server = ServerSettingsOf(values);
    bool exists = false;
    QString error;
    if (!dbsetup::CreateNewPostgresDatabase(server, name, &error, &exists)) {
        if (message)
            *message = error;
        return exists ? CreateOutcome::AlreadyExists : CreateOutcome::Failed;
    }
    bool built = false;
    {
        ConnectionSettings target = server;
        target.database = dbsetup::PostgresDatabaseName(name);
        if (ConnectionPtr conn = Connection::open(target, &error)) {
            dbsetup::BuildOptions options;
            options.kind = dbsetup::DatabaseKind::Formal;
            built = dbsetup::BuildDatabase(*conn, options, &error);
            conn->close();
        }
    }
    if (!built) {
        // Only the database this press created goes, so OK can simply be pressed again.
        QString dropError;
        dbsetup::DropPostgresDatabase(server, name, &dropError);
        if (message)
            *message = error;
        return CreateOutcome::Failed;
    }
    return CreateOutcome::Created;
}

} // namespace temvora::setvane
