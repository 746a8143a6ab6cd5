// The one reading of SERVERNAME and PROTOCOL for both programs.
#include "core/ServerAddress.h"

#include "core/ConfigFiles.h"

#include <QRegularExpression>

namespace temvora {

namespace {

// The name without a trailing ":port" or ",port" (a socket folder keeps its
// colons); *port is set when there is one.
QString withoutPort(const QString& serverName, int* port)
{
    QString server = serverName.trimmed();
    const qsizetype sep = server.lastIndexOf(QRegularExpression(QStringLiteral("[:,]")));
    if (sep > 0 && !server.startsWith(QLatin1Char('/'))) {
        bool ok = false;
        const int p = server.mid(sep + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p <= 65535) {
            *port = p;
            server = server.left(sep).trimmed();
        }
    }
    return server;
}

bool isLocalName(const QString& s)
{
    return s.isEmpty() || s == QLatin1String("(local)") || s == QLatin1String(".");
}

} // namespace

bool IsLocalServerName(const QString& serverName)
{
    int port = 0;
    return isLocalName(withoutPort(serverName, &port));
}

ServerAddress MapServerAddress(const QString& serverName, const QString& protocol)
{
    ServerAddress a;
    int port = 0;
    const QString server = withoutPort(serverName, &port);
    if (!isLocalName(server)) {
        a.host = server;
        if (port > 0)
            a.port = port;
        return a;
    }
    // The local server as PostgreSQL's own clients reach it when no host is named:
    // PGHOST and PGPORT of the environment, else the socket (or localhost over
    // TCP) and the default port. A port named with the server comes first.
    const QString envHost = qEnvironmentVariable("PGHOST").trimmed();
    if (!envHost.isEmpty())
        a.host = envHost;
    else
        a.host = protocol == ProtocolNamedPipe ? QString() : QStringLiteral("localhost");
    bool ok = false;
    const int envPort = qEnvironmentVariable("PGPORT").trimmed().toInt(&ok);
    if (port > 0)
        a.port = port;
    else if (ok && envPort > 0 && envPort <= 65535)
        a.port = envPort;
    return a;
}

} // namespace temvora
