// A database connection of either engine: the SQLite file in the role of the
// single-workstation database, or a PostgreSQL database shared by workstations.
// Every value reaches the database as a bound parameter; identifiers are written
// in code and never quoted, so both engines match them without regard to case.
#pragma once

#include "core/Dialect.h"
#include "core/Recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace temvora {

struct ConnectionSettings {
    Engine engine = Engine::Sqlite;
    QString sqliteFile;   // absolute path of the database file
    QString host;         // PostgreSQL host name, address or socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutSeconds = 5;
    // SQLite: how long one statement waits for another process's write lock
    // before it gives up (beginImmediate() then tries a few times more).
    int busyTimeoutMs = 10000;
};

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens a new connection; nullptr with *error set when it cannot be opened
    // (and *errorCode to the driver's own error code, "" when it has none).
    static ConnectionPtr open(const ConnectionSettings& settings, QString* error = nullptr,
                              QString* errorCode = nullptr);

    const ConnectionSettings& settings() const { return settings_; }
    const Dialect& dialect() const { return dialect_; }
    Engine engine() const { return dialect_.engine(); }
    bool isSqlite() const { return dialect_.isSqlite(); }
    bool isPostgres() const { return dialect_.isPostgres(); }
    bool isOpen() const;
    QSqlDatabase database() const;
    // Closes the connection and releases it from Qt SQL; only the first call does
    // anything, so a destructor that runs after Qt SQL is gone is harmless.
    void close();
    // Closes every connection of the process that is still open (the program's
    // end: the application object and Qt SQL must still exist). Their objects stay
    // valid; they report themselves closed.
    static void closeAll();

    // Runs a statement with bound values ("?" placeholders). False on failure,
    // with lastError() set. rowsAffected, when given, receives the count.
    bool exec(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    // Runs a query and reads its rows; a failed query gives a Recordset that is
    // not open and carries the error.
    Recordset query(const QString& sql, const QVariantList& params = {});
    // Runs a query and hands it, executed and forward-only, to read, which takes
    // the rows straight from it (no copy in between) and returns false when reading
    // failed. False with lastError() set when the statement or the read fails.
    bool select(const QString& sql, const QVariantList& params, const std::function<bool(QSqlQuery&)>& read);
    // First column of the first row, or an invalid QVariant (no row, or failure:
    // then lastError() is set).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a statement without parameters or preparation (DDL, scripts).
    bool execRaw(const QString& sql);

    // Statements sent through this connection so far (for measurements).
    qint64 statementsSent() const { return statementsSent_; }

    QString lastError() const { return lastError_; }
    // The driver's own code of the last error (SQLite's result code, PostgreSQL's
    // SQLSTATE); "" when the error came from no driver.
    QString lastErrorCode() const { return lastErrorCode_; }

    // Transactions: plain, or (SQLite) taking the write lock at once so that a
    // read-then-write step cannot interleave with another process. When another
    // process holds the lock past the busy time-out, beginImmediate() tries again
    // a few times after a short random pause (so waiting processes do not wake
    // in step), then fails with a message in the operator's language and
    // lastErrorCode() "5" (SQLite's "busy").
    bool begin();
    bool beginImmediate();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }

private:
    Connection(const ConnectionSettings& settings, const QString& name);
    bool prepareAndExec(QSqlQuery& q, const QString& sql, const QVariantList& params);
    // Runs a statement with parameters on a prepared query kept for its SQL text,
    // so a repeated statement costs one round trip to a server instead of three
    // (prepare, execute, release), and SQLite does not compile it again (a batch
    // save repeats a 100-column insert). SQLite recompiles a kept statement by
    // itself when the schema changed; each use is reset at once, so a kept one
    // holds no lock. The query stays valid until the next call for the same text;
    // callers read it at once.
    QSqlQuery* cachedExec(const QString& sql, const QVariantList& params, bool forwardOnly);

    ConnectionSettings settings_;
    Dialect dialect_;
    QString name_;
    void setError(const QSqlError& e);
    void clearError();
    QString lastError_;
    QString lastErrorCode_;
    bool inTransaction_ = false;
    qint64 statementsSent_ = 0;
    std::atomic<bool> closed_{false};
    struct CachedQuery;
    std::vector<std::unique_ptr<CachedQuery>> cache_; // most recently used last
};

// Rolls back on scope exit unless committed. Usage:
//   Transaction tx(*conn); ... if (!tx.commit()) report(conn->lastError());
class Transaction {
public:
    enum Mode { Deferred, Immediate };
    explicit Transaction(Connection& conn, Mode mode = Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return active_; }
    bool commit();
    void rollback();

private:
    Connection& conn_;
    bool active_ = false;
};

// A unit of work that joins the transaction its caller already holds on the
// connection, or else opens one of its own: a routine written with it is one
// transaction when called alone and part of the caller's when called inside a
// larger one (a batch save, a delete with archive). Joined, commit() only says
// whether the transaction is still usable and the caller decides; its own is
// committed, or rolled back on scope exit.
class JoinedTransaction {
public:
    explicit JoinedTransaction(Connection& conn, Transaction::Mode mode = Transaction::Deferred);
    JoinedTransaction(const JoinedTransaction&) = delete;
    JoinedTransaction& operator=(const JoinedTransaction&) = delete;

    bool isActive() const { return joined_ || (own_ && own_->isActive()); }
    bool ownsTransaction() const { return !joined_; }
    bool commit();

private:
    bool joined_ = false;
    std::unique_ptr<Transaction> own_;
};

} // namespace temvora
