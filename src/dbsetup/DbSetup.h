// Builds the prepared databases from the shipped scripts: the schema (one script
// per area, written once for both engines), the fixed reference rows, and for the
// demonstration sets generated sample data. The program itself creates no tables;
// this is used by the database tool, the configuration tool and the tests.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace temvora::dbsetup {

enum class DatabaseKind {
    Formal,    // schema and reference rows
    Demo,      // the same plus a coherent sample organisation (a few hundred assets)
    Standard,  // formal plus the national-standard classification
    Large,     // demo base data plus assetCount generated assets (benchmarks)
};

struct BuildOptions {
    DatabaseKind kind = DatabaseKind::Formal;
    int assetCount = 100000;   // Large only
    unsigned seed = 20240510;  // sample data is reproducible
    std::function<void(const QString&)> progress; // optional progress lines
};

// Runs every schema script, then the fixed rows, then the kind's data, on an empty
// database, in one transaction per script. False with *error on the first failure.
bool BuildDatabase(Connection& conn, const BuildOptions& options, QString* error);

// The shipped scripts, in the order they run ("schema/..." then "data/...").
QStringList SchemaScriptNames();
QStringList DataScriptNames();
// The text of a shipped script ("schema/01_core.sql"), engine-neutral as stored.
QString ScriptText(const QString& name);
// Runs one engine-neutral script text on conn (type words applied, GO batches).
bool RunScriptText(Connection& conn, const QString& text, QString* error);

// A fresh, empty SQLite file (an existing file is replaced).
bool CreateSqliteFile(const QString& path, QString* error);
// A fresh, empty PostgreSQL database named name (an existing one is dropped),
// created through a connection to the server's "postgres" database with the given
// server settings. template, when given, is copied instead of starting empty.
bool CreatePostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error,
                            const QString& templateName = QString());
bool DropPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error);

} // namespace temvora::dbsetup
