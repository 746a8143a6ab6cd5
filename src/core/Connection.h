// A database connection of either engine: the SQLite file in the role of the
// single-workstation database, or a PostgreSQL database shared by workstations.
// Every value reaches the database as a bound parameter (on the server each one
// a parameter of its own beside the statement, never part of its text);
// identifiers are written in code and never quoted, so both engines match them
// without regard to case.
#pragma once

#include "core/DbFault.h"
#include "core/Dialect.h"
#include "core/RawRows.h"
#include "core/Recordset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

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
    // A SQLite file that cannot be read as it stands because the program may not
    // write beside it (a folder it may not write, a full disk: the write-ahead
    // journal needs its index file there) is opened read-only instead, so lists
    // and reports still work and every write is refused with the reason. A file
    // opened read-only gets no file beside it from this program, however the
    // program ends.
    static ConnectionPtr open(const ConnectionSettings& settings, QString* error = nullptr,
                              QString* errorCode = nullptr);

    const ConnectionSettings& settings() const { return settings_; }
    const Dialect& dialect() const { return dialect_; }
    Engine engine() const { return dialect_.engine(); }
    bool isSqlite() const { return dialect_.isSqlite(); }
    bool isPostgres() const { return dialect_.isPostgres(); }
    bool isOpen() const;
    // Opened read-only because the file could not be written (see open()).
    bool isReadOnly() const { return readOnly_; }
    // The journal files beside a writable database file that the program may not
    // write (left by a session that could only read it): they keep the file
    // read-only until they are deleted, and every refused write names them.
    const QStringList& unwritableJournals() const { return unwritableJournals_; }
    QSqlDatabase database() const;
    // Closes the connection and releases it from Qt SQL; only the first call does
    // anything, so a destructor that runs after Qt SQL is gone is harmless.
    void close();
    // Closes every connection of the process that is still open (the program's
    // end: the application object and Qt SQL must still exist). Their objects stay
    // valid; they report themselves closed.
    static void closeAll();

    // Runs a statement with bound values ("?" placeholders). False on failure,
    // with lastError() set. rowsAffected, when given, receives the count. On the
    // server a text holding U+0000, which the server cannot keep, is refused
    // before anything is sent, naming the column it was for (as every statement
    // with values is).
    bool exec(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    // Runs a query and reads its rows; a failed query gives a Recordset that is
    // not open and carries the error.
    Recordset query(const QString& sql, const QVariantList& params = {});
    // Runs a query and hands it, executed and forward-only, to read, which takes
    // the rows straight from it (no copy in between) and returns false when reading
    // failed. False with lastError() set when the statement or the read fails. On
    // the server a query with values is read whole through the server's library
    // first (the values as parameters), and read takes its rows from there.
    bool select(const QString& sql, const QVariantList& params, const std::function<bool(QSqlQuery&)>& read);
    // Runs a query and hands its rows to sink as the engine holds them (see
    // core/RawRows.h). NotHandled, with nothing run, where the engine's library
    // cannot take the statement as it stands (a value of a kind it is not given,
    // the server session busy or gone): then select() reads it.
    RawRead selectRaw(const QString& sql, const QVariantList& params, const RawRowSink& sink);
    // First column of the first row, or an invalid QVariant (no row, or failure:
    // then lastError() is set).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a statement without parameters or preparation (DDL, scripts).
    bool execRaw(const QString& sql);

    // Statements sent through this connection so far (for measurements).
    qint64 statementsSent() const { return statementsSent_; }
    // Whether query() and the large reads that honour it (the register export)
    // take rows through the engine's own library (the usual case); off, every
    // such read goes through QtSql (for comparisons).
    void setDirectReads(bool on) { directReads_ = on; }
    bool directReads() const { return directReads_; }
    // Queries read through the engine's library so far (for measurements).
    qint64 directReadCount() const { return directReadCount_; }

    // The last error as the operator is told it: for the common kinds of failure
    // (core/DbFault.h) a sentence in the run's language with the driver's words as
    // a detail line, otherwise the driver's description.
    QString lastError() const { return lastError_; }
    // The driver's own code of the last error (SQLite's result code, PostgreSQL's
    // SQLSTATE); "" when the error came from no driver.
    QString lastErrorCode() const { return lastErrorCode_; }
    // The kind of the last error, and the driver's full description of it (for a
    // log; it may quote the statement).
    DbFault lastFault() const { return lastFault_; }
    QString lastDriverError() const { return lastDriverError_; }

    // A server connection that fails because the server went away is made again
    // with the same settings, once, before the failure is reported; the statement
    // that failed is not repeated (it may have been done), and the operator is told
    // that the connection was lost and restored, or could not be restored. A
    // transaction open at that moment went with the lost session: it has failed,
    // and every further statement of it, its commit included, fails until its
    // owner rolls it back, so no part of it runs in the new session. A statement
    // asked of a connection that went away earlier first makes it again.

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

    // The planner's figures for the tables a bulk write fills. PostgreSQL plans a
    // statement from the row counts and value spreads its last analysis of each
    // table found, and keeps a prepared statement's plan until that changes: a
    // table that a transaction grows from nothing keeps plans made for an empty
    // table (a look-up by an index read as a scan of every row), and every
    // workstation plans from the old figures until the server's own analysis
    // comes. The writers say what they wrote here, inside their transaction:
    // a table that grows past twice what its figures counted is analysed at once
    // (the analysis counts the transaction's own rows and the plans that rely on
    // the old figures are made again, so a look-up repeated as the table grows
    // costs the same throughout), and after the commit every table written by
    // about a tenth of its rows or more is analysed again. The analysis inside a
    // transaction holds its table against other analyses and index builds until
    // the commit, never against other workstations' reads or writes; one that
    // finds its table held by another analysis is left out, not waited for.
    // Writes outside a transaction, and on SQLite, whose planner takes the index
    // without figures, are not counted. The statements of this upkeep are not
    // counted in statementsSent(). A change that names the columns it set has
    // only those analysed again (the month's posting moves five columns of every
    // asset; the figures of the other hundred stand).
    void noteRowsAdded(const QString& table, qint64 rows);
    void noteRowsChanged(const QString& table, qint64 rows, const QStringList& columns = {});
    // Brings the planner's figures of the tables up to date now (all tables of
    // the database when none are named), as after a build; on SQLite nothing.
    // False with lastError() set when the analysis failed.
    bool refreshStatistics(const QStringList& tables = {});
    // Runs read (statements of the caller's open transaction) with the server's
    // planner taking an index wherever one serves, whatever its figures of the
    // tables say: for a look-up by an indexed column in a table the transaction
    // itself is growing, whose figures lag behind while another session holds
    // the table's analysis. On SQLite, whose planner takes the index without
    // figures, read runs as it is. Returns what read returns; a failure to set
    // the planner up is reported as read's would be (lastError()).
    bool withIndexScans(const std::function<bool()>& read);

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

    // Runs a query on the server through libpq and hands its values to sink as
    // the server's text. Failed with *error set as QtSql's driver would have set
    // it (an invalid error when the connection could not take the statement),
    // *midRead telling a read stopped after its first row from a statement that
    // did not run; NotHandled when it is better read through QtSql (nothing kept).
    RawRead readServerRows(const QString& sql, const QVariantList& params, const ServerRowSink& sink,
                           QSqlError* error, bool* midRead);
    // The rows of a query read through libpq, as query() gives them (failed with
    // lastError() set); nothing when it is to be read through QtSql.
    std::optional<Recordset> readFromServer(const QString& sql, const QVariantList& params);
    // Reads a query on the SQLite file through its library, handing its values
    // to sink: only a statement that changes nothing, so that anything that
    // goes wrong, a failure included, gives NotHandled and the query is read
    // through QtSql instead, which reports it in its own words.
    RawRead readFileRows(const QString& sql, const QVariantList& params, const FileRowSink& sink);
    // The statements the direct reads keep for their SQL texts (selectRaw's and
    // query()'s alike), so a list opened again or a lookup repeated in a loop is
    // not compiled or planned again: SQLite's compiled statement, or the name of
    // the one prepared on the server (see core/RawStatement.h).
    struct KeptStatement;
    // The kept statement for sql on session (the file's or the server's handle),
    // taken for a read until doneWith(): one not being read, or one made now by
    // make (the oldest not being read let go past the limit); nullptr when make
    // refuses. A read nested in another never takes the statement being read.
    KeptStatement* keptStatement(const QString& sql, const void* session,
                                 const std::function<bool(KeptStatement&)>& make);
    // Ends a read of a kept statement: reset at once, so that it holds no lock;
    // one whose read failed is let go, to be made afresh next time.
    void doneWith(KeptStatement* kept, bool failed);
    void forgetStatement(KeptStatement* kept);
    // Lets every kept statement of the direct reads go (before the file closes,
    // which SQLite refuses while any is left, or with the server session).
    void releaseKeptStatements();
    // Runs a statement with values on the server through libpq, each value a
    // parameter of its own (never spelt into the statement's text, as QtSql's
    // driver does) on a statement kept prepared for its text: Done, with
    // *rowsAffected set; Failed, with lastError() set; NotHandled, with nothing
    // sent, when the session cannot take it now (QtSql's driver runs it then).
    RawRead execOnServer(const QString& sql, const QVariantList& params, int* rowsAffected);
    // Prepares k on the server session under a name of its own and learns the
    // types the server gave its values and its result's fields. False with
    // *failure set as QtSql's driver would set it when the server refuses it;
    // false with no failure when the statement's placeholders are not the
    // values given (the statement is then taken through QtSql).
    bool prepareOnServer(pg_conn* pg, KeptStatement& k, int values, QSqlError* failure);
    // Refuses a statement before anything of it is sent when a value is one the
    // server cannot keep (a text holding U+0000), naming the column it was for:
    // true when refused, with lastError() set.
    bool refusesValues(const QString& sql, const QVariantList& params);
    // Records a driver error. With mayReconnect false (the failing statement's
    // objects are still in use) a lost server connection is made again only by
    // settleLostConnection(), once they are released.
    void setError(const QSqlError& e, bool mayReconnect = true);
    void settleLostConnection();
    void clearError();
    // Whether the connection can take a statement; makes a lost server connection
    // again outside a transaction, otherwise sets the error.
    bool ensureOpen();
    // Makes the server connection again with the same settings.
    bool reconnect();
    // The server went away: ends a transaction that was open, makes the connection
    // again and sets lastFault_ to what came of it.
    void connectionLost();
    // The session went away during the COMMIT of transaction xid: asks a new
    // session whether the server committed it (true) or not; when that cannot be
    // told, false with the operator told so.
    bool committedInLostSession(qint64 xid);

    ConnectionSettings settings_;
    Dialect dialect_;
    QString name_;
    QString lastError_;
    QString lastErrorCode_;
    QString lastDriverError_;
    DbFault lastFault_ = DbFault::None;
    bool lostPending_ = false; // a lost server connection waits for settleLostConnection()
    bool readingAgain_ = false; // readServerRows() reads a statement prepared afresh
    bool readOnly_ = false;
    DbFault readOnlyFault_ = DbFault::ReadOnly; // why a read-only file cannot be written
    QStringList unwritableJournals_;
    // Read as it stands (no journal, no locks) because no writer kept a journal
    // beside the file when it was opened read-only: a writer that comes later
    // makes one, and from then on the file is read through it (followWriter()).
    bool readsAsItStands_ = false;
    int selectDepth_ = 0; // select() readers running
    // Connections given up for a writer's journal, closed with this one.
    QStringList retired_;
    // A file read as it stands that a writer has since opened: from this
    // statement on it is read through the writer's journal, on a connection made
    // anew (the old one stays open for a query a caller still holds), once no
    // read of this connection is running and no transaction is open. Asked first
    // by every statement.
    void followWriter();
    bool inTransaction_ = false;
    bool abandoned_ = false; // a transaction lost with its session, not yet ended by its owner
    DbFault abandonedFault_ = DbFault::ConnectionLost;
    qint64 statementsSent_ = 0;
    bool directReads_ = true;
    qint64 directReadCount_ = 0;
    std::atomic<bool> closed_{false};
    struct CachedQuery;
    std::vector<std::unique_ptr<CachedQuery>> cache_; // most recently used last
    // Queries whose result has a column type the server fill does not take:
    // read through QtSql from the start next time.
    QSet<QString> qtsqlReads_;
    std::vector<std::unique_ptr<KeptStatement>> kept_; // most recently used last
    int keptNames_ = 0;
    // What the last result of each of selectRaw's statements came to on the
    // server (its values with libpq's room for each): one that came to no more
    // than kWholeResultBytes is read as one result next time.
    QHash<QString, qint64> resultBytes_;
    static constexpr qint64 kWholeResultBytes = qint64(1) << 20;

    // The rows the open transaction wrote to each table (by lower-case name) since
    // its figures were last brought up to date.
    struct TableWrites {
        qint64 added = 0;
        qint64 written = 0; // added or changed
        qint64 counted = -1; // the rows its figures count; -1 not yet read
        bool everyColumn = false; // rows added, or changed in columns not named
        QStringList columns;      // otherwise the columns changed
    };
    QHash<QString, TableWrites> writes_;
    TableWrites* noteWrites(const QString& table, qint64 added, qint64 changed);
    // Analyses the tables (names written in code) quietly: the error of a failed
    // analysis is handed back and the connection's own error left as it was.
    bool analyseQuietly(const QStringList& tables, bool inTransaction, QString* failure);
    // After the commit: the written tables whose figures fell behind.
    void refreshWrittenTables();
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
