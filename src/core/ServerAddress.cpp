// The one reading of SERVERNAME and PROTOCOL for both programs.
#include "core/ServerAddress.h"

#include "core/ConfigFiles.h"

#include <QRegularExpression>

namespace temvora {

bool IsLocalServerName(const QString& serverName)
{
    const QString s = serverName.trimmed();
    return s.isEmpty() || s == QLatin1String("(local)") || s == QLatin1String(".");
}

ServerAddress MapServerAddress(const QString& serverName, const QString& protocol)
{
    ServerAddress a;
    if (IsLocalServerName(serverName)) {
        a.host = protocol == ProtocolNamedPipe ? QString() : QStringLiteral("localhost");
        return a;
    }
    QString server = serverName.trimmed();
    const qsizetype sep = server.lastIndexOf(QRegularExpression(QStringLiteral("[:,]")));
    if (sep > 0 && !server.startsWith(QLatin1Char('/'))) {
        bool ok = false;
        const int p = server.mid(sep + 1).trimmed().toInt(&ok);
        if (ok && p > 0) {
            a.port = p;
            server = server.left(sep).trimmed();
        }
    }
    a.host = server;
    return a;
}

} // namespace temvora
