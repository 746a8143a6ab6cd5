// Where the server settings of BarCode.INI and BarCode.wq point a PostgreSQL
// connection. The main program and the configuration tool read the same keys,
// so they share this one reading of them.
#pragma once

#include <QString>

namespace temvora {

struct ServerAddress {
    QString host;   // empty: the local server's Unix-domain socket
    int port = 5432;
};

// SERVERNAME "(local)", "." or empty names the local server. PROTOCOL "NamedPipe"
// with the local server is the local socket (an empty host to libpq); "TCPIP" is
// TCP to host[:port] (the local server at localhost); any other value, the empty
// one included, keeps TCP. "host:port" and "host,port" carry a port.
ServerAddress MapServerAddress(const QString& serverName, const QString& protocol);

// True when the server name names the local server.
bool IsLocalServerName(const QString& serverName);

} // namespace temvora
