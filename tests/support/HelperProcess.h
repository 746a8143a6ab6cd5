// The database a helper process of the concurrency tests opens: the arguments a
// test passes it (--sqlite FILE, or --pg HOST PORT USER DB) and their reading on
// the helper's side.
#pragma once

#include "core/Connection.h"

#include <QStringList>

namespace temvora::test {

inline QStringList DatabaseArguments(const ConnectionSettings& s)
{
    if (s.engine == Engine::Sqlite)
        return {QStringLiteral("--sqlite"), s.sqliteFile};
    return {QStringLiteral("--pg"), s.host, QString::number(s.port), s.user, s.database};
}

// Reads the database argument at args[*i] into *s and moves *i onto its last
// value; false (nothing read) when args[*i] is no database argument.
inline bool TakeDatabaseArgument(const QStringList& args, int* i, ConnectionSettings* s)
{
    const QString& a = args[*i];
    if (a == QLatin1String("--sqlite") && *i + 1 < args.size()) {
        s->engine = Engine::Sqlite;
        s->sqliteFile = args[++*i];
        return true;
    }
    if (a == QLatin1String("--pg") && *i + 4 < args.size()) {
        s->engine = Engine::Postgres;
        s->host = args[++*i];
        s->port = args[++*i].toInt();
        s->user = args[++*i];
        s->database = args[++*i];
        return true;
    }
    return false;
}

} // namespace temvora::test
