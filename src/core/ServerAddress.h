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

// SERVERNAME "(local)", "." or empty names the local server, which is reached as
// PostgreSQL's own clients reach it when no host is named: the environment's
// PGHOST and PGPORT, else (PROTOCOL "NamedPipe") the Unix-domain socket, or (any
// other PROTOCOL, "TCPIP" and the empty one included) TCP to localhost, on the
// default port 5432. "host:port" and "host,port" carry a port, the local names
// included ("(local):5433" is the local server's cluster on 5433), and a port so
// named comes before PGPORT.
ServerAddress MapServerAddress(const QString& serverName, const QString& protocol);

// True when the server name names the local server (with or without a port).
bool IsLocalServerName(const QString& serverName);

} // namespace temvora
