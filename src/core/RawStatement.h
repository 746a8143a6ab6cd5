// A statement the direct reads keep for its SQL text (Connection::selectRaw,
// Connection::query): released with the entry.
#pragma once

#include "core/Connection.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

struct pg_conn;
struct sqlite3_stmt;
class QSqlDriver;
class QSqlResult;

namespace temvora {

struct Connection::KeptStatement {
    KeptStatement(const QString& text, const void* on) : sql(text), session(on) {}
    ~KeptStatement(); // finalizes stmt
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;

    QString sql;
    const void* session;           // the handle it was made on
    sqlite3_stmt* stmt = nullptr;  // SQLite: the compiled statement
    QByteArray name;               // the server: the prepared statement's name
    // The server: the types it gave the values and its result's fields (not
    // known for a statement of very many values).
    std::vector<quint32> paramTypes;
    QStringList resultNames;
    std::vector<quint32> resultTypes;
    bool fieldsKnown = true;
    // SQLite: a single statement that changes nothing and has rows, which
    // query() may read directly because reading it again through QtSql after a
    // failure changes nothing.
    bool readsRows = false;
    bool inUse = false; // its rows are being read (a reader may run another statement meanwhile)
};

// Rows read whole, as a result QtSql's query reads (forward only), for a reader
// that takes a QSqlQuery.
QSqlResult* HeldRows(const QSqlDriver* driver, Recordset rows);

// The server session under QtSql's connection; nullptr when there is none, or
// it cannot take a statement now (gone, or busy with a result not yet read).
pg_conn* ServerSession(const QVariant& handle);

} // namespace temvora
