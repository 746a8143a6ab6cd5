// A statement of SQLite's own library kept by Connection::selectRaw for its SQL
// text: released (finalized) with the entry.
#pragma once

#include "core/Connection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace temvora {

struct Connection::RawStatement {
    RawStatement(const QString& text, sqlite3* handle, sqlite3_stmt* statement)
        : sql(text), db(handle), stmt(statement)
    {
    }
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    QString sql;
    sqlite3* db;
    sqlite3_stmt* stmt;
    bool inUse = false; // its rows are being read (a reader may run another statement meanwhile)
};

} // namespace temvora
