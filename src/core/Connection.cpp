// Connections over QtSql (QSQLITE, QPSQL).
#include "core/Connection.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/RawStatement.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <QCoreApplication>
#include <mutex>
#include <set>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>
#include <optional>

#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace temvora {

namespace {
QAtomicInt g_connectionCounter;

// A fault that tells of the server connection rather than of the statement.
bool lostOrRestored(DbFault fault)
{
    return fault == DbFault::ConnectionLost || fault == DbFault::ConnectionRestored;
}

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

// Every connection not yet closed, so that all of them can be closed while Qt SQL
// still stands: when the application object goes, and at the latest before Qt
// SQL's own registry is destroyed at process exit. A connection held in a global
// past that point (the main connection) then finds itself closed and its
// destructor does nothing. Never destroyed, so a destructor that runs at exit
// can still look here.
struct LiveConnections {
    std::mutex mutex;
    std::set<Connection*> open;
    bool sqlGone = false; // Qt SQL's registry is being destroyed: no more calls into it
};

LiveConnections& live()
{
    static auto* connections = new LiveConnections;
    return *connections;
}

// Made right after Qt SQL's registry first exists, so it is destroyed before
// that registry (statics go in the reverse order of their making).
struct SqlExitGuard {
    ~SqlExitGuard()
    {
        Connection::closeAll();
        std::lock_guard lock(live().mutex);
        live().sqlGone = true;
    }
};

void armShutdown()
{
    static SqlExitGuard guard;
    // Also when the application object is destroyed, which comes earlier; the
    // routine is registered with each new application object.
    static std::mutex mutex;
    static QCoreApplication* armedFor = nullptr;
    std::lock_guard lock(mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app != armedFor) {
        armedFor = app;
        qAddPostRoutine(&Connection::closeAll);
    }
}
} // namespace

struct Connection::CachedQuery {
    QString sql;
    bool forwardOnly = true;
    std::unique_ptr<QSqlQuery> query;
};

namespace {
// Enough for the statements a form repeats in its loops; older ones are released.
constexpr size_t kStatementCacheSize = 48;
}

Connection::Connection(const ConnectionSettings& settings, const QString& name)
    : settings_(settings), dialect_(settings.engine), name_(name)
{
    std::lock_guard lock(live().mutex);
    live().open.insert(this);
}

Connection::~Connection()
{
    close();
}

void Connection::closeAll()
{
    std::vector<Connection*> all;
    {
        std::lock_guard lock(live().mutex);
        all.assign(live().open.begin(), live().open.end());
    }
    for (Connection* c : all)
        c->close();
}

namespace {
// The settings a server session starts with, on every connection made.
void startPostgresSession(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    q.exec(QStringLiteral("SET DateStyle TO ISO, YMD"));
}

// A first read of the file; the failure, when there is one.
std::optional<QSqlError> sqliteReadFails(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next())
        return std::nullopt;
    return q.lastError();
}

// SQLite's primary result code of an error (0 when it has none).
int sqlitePrimaryCode(const QSqlError& e)
{
    return e.nativeErrorCode().toInt() & 0xff;
}

QString sqliteBusyOption(const ConnectionSettings& settings)
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(1, settings.busyTimeoutMs));
}

// Whether this program may write the file, judged for the user it acts as (the
// file system's own user for this thread included) the way opening it would be:
// its permissions, a file system mounted read-only, a file marked immutable.
bool mayWrite(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The write-ahead journal and its index beside a database file.
QStringList journalFilesOf(const QString& file)
{
    return {file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
}

// The name of SQLite's own file system as the program reads a file it may not
// write: every file beside the database (the journal, the write-ahead journal)
// is opened only when it is there, never made, since one made now would take the
// database file's read-only mode and keep the file read-only after it became
// writable again. The journal's index is opened read-only (the "readonly_shm"
// of the file's address), so it is never made either. Temporary files (a large
// sort) are made as ever. Empty when it cannot be set up.
QLatin1StringView noNewFilesVfs()
{
    static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs {};
    static const bool registered = [] {
        if (!base)
            return false;
        vfs = *base;
        vfs.zName = "temvora-nonewfiles";
        vfs.pNext = nullptr;
        vfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL))
                flags &= ~SQLITE_OPEN_CREATE;
            return base->xOpen(base, name, file, flags, outFlags);
        };
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered ? QLatin1StringView(vfs.zName) : QLatin1StringView();
}

// Opens the file read-only, making no file beside it. Through the write-ahead
// journal and its index when a writer keeps them there (its rows not yet in the
// file are read too); else, when no journal holds a row the file lacks, the file
// as it stands ("immutable": no journal, no locks), *asItStands then set. False
// when neither reads the file (a journal with rows but no index to read it by;
// the database is left closed).
bool openSqliteReadOnly(QSqlDatabase& db, const ConnectionSettings& settings, bool* asItStands)
{
    const QString path = QFileInfo(settings.sqliteFile).absoluteFilePath();
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QLatin1StringView vfs = noNewFilesVfs();
    const QString own = vfs.isEmpty() ? QString() : QStringLiteral("&vfs=") + vfs;
    QStringList queries{QStringLiteral("?mode=ro&readonly_shm=1") + own};
    if (QFileInfo(journalFilesOf(path)[0]).size() == 0)
        queries << QStringLiteral("?immutable=1") + own;
    for (const QString& query : queries) {
        db.close();
        db.setDatabaseName(uri + query);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;") + sqliteBusyOption(settings));
        if (db.open() && !sqliteReadFails(db)) {
            *asItStands = query.startsWith(QLatin1String("?immutable"));
            return true;
        }
    }
    db.close();
    return false;
}
} // namespace

ConnectionPtr Connection::open(const ConnectionSettings& settings, QString* error, QString* errorCode)
{
    QString code;
    const QString name = QStringLiteral("temvora_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
    ConnectionPtr conn(new Connection(settings, name));
    QString err;
    auto failWith = [&](const QSqlError& e) {
        code = e.nativeErrorCode();
        err = DbFaultMessage(ClassifyDbFault(settings.engine, code), errorText(e));
    };
    {
        QSqlDatabase db;
        if (settings.engine == Engine::Sqlite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            armShutdown();
            db.setDatabaseName(settings.sqliteFile);
            // Another workstation process holding the write lock makes us wait, not fail.
            db.setConnectOptions(sqliteBusyOption(settings));
            if (settings.sqliteFile.isEmpty() || !QFileInfo::exists(settings.sqliteFile)) {
                // SQLite would silently create an empty file; a missing database is an error.
                err = QStringLiteral("Database file not found: %1").arg(settings.sqliteFile);
            } else {
                // Whether the file can be written is decided before SQLite touches
                // it: a file opened for writing would be switched to the journal
                // mode, and journal files made while it could only be read take
                // its read-only mode and outlive the fault.
                const QStringList journals = journalFilesOf(QFileInfo(settings.sqliteFile).absoluteFilePath());
                QStringList present;
                for (const QString& j : journals)
                    if (QFileInfo::exists(j))
                        present << j;
                for (const QString& j : present)
                    if (!mayWrite(j))
                        conn->unwritableJournals_ << QDir::toNativeSeparators(j);
                if (!mayWrite(settings.sqliteFile) || !conn->unwritableJournals_.isEmpty()) {
                    conn->readOnly_ = true;
                    conn->readOnlyFault_ = DbFault::ReadOnly;
                    if (!openSqliteReadOnly(db, settings, &conn->readsAsItStands_))
                        err = DbFaultMessage(DbFault::ReadOnly, QString());
                }
            }
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            armShutdown();
            // Each setting is passed on its own, never spliced into one connection
            // string, so a ";" or "=" in a password cannot add attributes.
            db.setHostName(settings.host);
            db.setPort(settings.port);
            db.setDatabaseName(settings.database);
            db.setUserName(settings.user);
            db.setPassword(settings.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(1, settings.connectTimeoutSeconds)));
        }
        if (err.isEmpty() && !conn->readOnly_ && !db.open())
            failWith(db.lastError());
        if (err.isEmpty() && settings.engine == Engine::Sqlite && !conn->readOnly_) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
            // The write-ahead journal: readers never block the writer nor it them,
            // and a commit takes no lock that waits for readers, so workstations
            // sharing the file wait only for one another's short writes. The mode
            // stays in the file; disk syncing is left as it is. A file whose folder
            // is not writable keeps its journal mode.
            q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            q.finish();
            if (const std::optional<QSqlError> refused = sqliteReadFails(db)) {
                const int primary = sqlitePrimaryCode(*refused);
                // 8 read-only, 14 cannot open: the journal's files cannot be made
                // there; 10 I/O error, 13 full: the disk takes no more bytes.
                if ((primary == 8 || primary == 14 || primary == 10 || primary == 13)
                    && openSqliteReadOnly(db, settings, &conn->readsAsItStands_)) {
                    conn->readOnly_ = true;
                    conn->readOnlyFault_ = primary == 10 || primary == 13 ? DbFault::DiskFull : DbFault::ReadOnly;
                } else {
                    failWith(*refused);
                }
            }
        }
        if (err.isEmpty() && settings.engine == Engine::Postgres)
            startPostgresSession(db);
    }
    if (!err.isEmpty()) {
        qCWarning(lcDb).noquote() << QStringLiteral("cannot open %1%2: %3")
                                         .arg(settings.engine == Engine::Sqlite ? settings.sqliteFile
                                                                                : QStringLiteral("%1 on %2:%3 as %4")
                                                                                      .arg(settings.database, settings.host)
                                                                                      .arg(settings.port)
                                                                                      .arg(settings.user),
                                              code.isEmpty() ? QString() : QStringLiteral(" (SQLSTATE %1)").arg(code), err);
        if (error)
            *error = err;
        if (errorCode)
            *errorCode = code;
        conn->close();
        return nullptr;
    }
    return conn;
}

void Connection::setError(const QSqlError& e, bool mayReconnect)
{
    lastDriverError_ = errorText(e);
    lastErrorCode_ = e.nativeErrorCode();
    // The server driver closes its side when the server went away.
    const bool gone = isPostgres() && !closed_ && !database().isOpen();
    lastFault_ = ClassifyDbFault(engine(), lastErrorCode_, gone);
    if (lastFault_ == DbFault::ReadOnly && readOnly_)
        lastFault_ = readOnlyFault_;
    lostPending_ = lastFault_ == DbFault::ConnectionLost && !mayReconnect;
    if (lastFault_ == DbFault::ConnectionLost && mayReconnect)
        connectionLost();
    lastError_ = DbFaultMessage(lastFault_, lastDriverError_);
    qCWarning(lcDb).noquote() << QStringLiteral("statement failed%1: %2")
                                     .arg(lastErrorCode_.isEmpty() ? QString()
                                                                   : QStringLiteral(" (%1 %2)")
                                                                         .arg(isPostgres() ? QStringLiteral("SQLSTATE")
                                                                                           : QStringLiteral("SQLite code"),
                                                                              lastErrorCode_),
                                          lastDriverError_);
    if (lastFault_ == DbFault::ReadOnly && !unwritableJournals_.isEmpty())
        lastError_ += QLatin1Char('\n')
                    + Tr2("数据库文件旁的日志文件不能写入：%1。请在没有工作站使用数据库时删除这些文件，然后重新登录。",
                          "The journal files beside the database file cannot be written: %1. Please delete them "
                          "while no workstation uses the database, then sign in again.")
                          .arg(unwritableJournals_.join(Tr2("、", ", ")));
}

void Connection::settleLostConnection()
{
    if (!std::exchange(lostPending_, false) || lastFault_ != DbFault::ConnectionLost)
        return;
    connectionLost();
    lastError_ = DbFaultMessage(lastFault_, lastDriverError_);
}

void Connection::clearError()
{
    lostPending_ = false;
    lastError_.clear();
    lastErrorCode_.clear();
    lastDriverError_.clear();
    lastFault_ = DbFault::None;
}

void Connection::connectionLost()
{
    // The server rolled back the transaction of the session that is gone. It is
    // over here too; its remaining statements fail until its owner ends it, so
    // none of them runs in the new session.
    if (inTransaction_) {
        inTransaction_ = false;
        abandoned_ = true;
    }
    lastFault_ = reconnect() ? DbFault::ConnectionRestored : DbFault::ConnectionLost;
    abandonedFault_ = lastFault_;
}

bool Connection::reconnect()
{
    if (!isPostgres() || closed_ || !QSqlDatabase::contains(name_))
        return false;
    // The kept statements were prepared in the session that is gone.
    cache_.clear();
    releaseKeptStatements();
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
    if (!db.open())
        return false;
    startPostgresSession(db);
    return true;
}

bool Connection::ensureOpen()
{
    if (abandoned_) {
        lastFault_ = abandonedFault_;
        lastError_ = DbFaultText(lastFault_);
        return false;
    }
    if (isOpen())
        return true;
    if (closed_ || !QSqlDatabase::contains(name_)) {
        lastError_ = DbNotOpenText();
        return false;
    }
    // A server connection that went away before and could not be made again then.
    const bool inTransaction = inTransaction_;
    connectionLost();
    if (!inTransaction && lastFault_ == DbFault::ConnectionRestored) {
        lastFault_ = DbFault::None; // the statement was never sent: it runs now
        return true;
    }
    lastError_ = DbFaultText(lastFault_);
    return false;
}

bool Connection::isOpen() const
{
    if (closed_)
        return false;
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    if (closed_)
        return QSqlDatabase();
    return QSqlDatabase::database(name_, false);
}

void Connection::close()
{
    inTransaction_ = false;
    abandoned_ = false;
    {
        // Closed once: a second close (the destructor after an explicit close or
        // after closeAll) never calls into Qt SQL, which may be gone by then.
        std::lock_guard lock(live().mutex);
        const bool wasOpen = live().open.erase(this) > 0;
        // SQLite does not close a file while a statement of it is kept.
        releaseKeptStatements();
        if (live().sqlGone) {
            // Statements made after Qt SQL went cannot be released through it.
            for (auto& c : cache_)
                (void)c->query.release();
            cache_.clear();
            return;
        }
        cache_.clear();
        if (!wasOpen)
            return;
        closed_ = true;
    }
    QStringList names = std::exchange(retired_, {});
    names << name_;
    for (const QString& name : names) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void Connection::followWriter()
{
    if (!readsAsItStands_ || inTransaction_ || selectDepth_ > 0
        || std::any_of(kept_.begin(), kept_.end(), [](const std::unique_ptr<KeptStatement>& k) { return k->inUse; }))
        return;
    const QStringList journals = journalFilesOf(QFileInfo(settings_.sqliteFile).absoluteFilePath());
    if (!QFileInfo::exists(journals[0]) || !QFileInfo::exists(journals[1]))
        return;
    const QString fresh = QStringLiteral("temvora_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
    bool asItStands = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fresh);
        if (!openSqliteReadOnly(db, settings_, &asItStands) || asItStands)
            db.close();
    }
    if (asItStands) {
        QSqlDatabase::removeDatabase(fresh);
        return;
    }
    // The statements kept were made on the connection given up; one a caller
    // still holds reads on from there until it is done.
    cache_.clear();
    releaseKeptStatements();
    retired_ << name_;
    name_ = fresh;
    readsAsItStands_ = false;
}

bool Connection::prepareAndExec(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    clearError();
    if (!ensureOpen())
        return false;
    ++statementsSent_;
    if (params.isEmpty()) {
        if (!q.exec(sql)) {
            setError(q.lastError());
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        setError(q.lastError());
        return false;
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        setError(q.lastError());
        return false;
    }
    return true;
}

QSqlQuery* Connection::cachedExec(const QString& sql, const QVariantList& params, bool forwardOnly)
{
    clearError();
    if (!ensureOpen() || refusesValues(sql, params))
        return nullptr;
    auto it = std::find_if(cache_.begin(), cache_.end(), [&](const std::unique_ptr<CachedQuery>& c) {
        return c->forwardOnly == forwardOnly && c->sql == sql;
    });
    CachedQuery* entry = nullptr;
    if (it != cache_.end()) {
        std::unique_ptr<CachedQuery> hit = std::move(*it);
        cache_.erase(it);
        cache_.push_back(std::move(hit));
        entry = cache_.back().get();
    } else {
        auto fresh = std::make_unique<CachedQuery>();
        fresh->sql = sql;
        fresh->forwardOnly = forwardOnly;
        fresh->query = std::make_unique<QSqlQuery>(database());
        fresh->query->setForwardOnly(forwardOnly);
        if (!fresh->query->prepare(sql)) {
            const QSqlError e = fresh->query->lastError();
            fresh.reset();
            setError(e);
            return nullptr;
        }
        if (cache_.size() >= kStatementCacheSize)
            cache_.erase(cache_.begin());
        cache_.push_back(std::move(fresh));
        entry = cache_.back().get();
    }
    QSqlQuery* q = entry->query.get();
    ++statementsSent_;
    for (int i = 0; i < params.size(); ++i)
        q->bindValue(i, params[i]);
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        // A failed statement may have left the prepared one unusable (a dropped
        // table, an aborted transaction): prepare it afresh next time.
        cache_.pop_back();
        setError(e);
        return nullptr;
    }
    return q;
}

bool Connection::exec(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    followWriter();
    if (!params.isEmpty()) {
        if (isPostgres())
            if (const RawRead run = execOnServer(sql, params, rowsAffected); run != RawRead::NotHandled)
                return run == RawRead::Done;
        QSqlQuery* q = cachedExec(sql, params, true);
        if (!q)
            return false;
        if (rowsAffected)
            *rowsAffected = q->numRowsAffected();
        q->finish();
        return true;
    }
    QSqlQuery q(database());
    const bool ok = prepareAndExec(q, sql, params);
    if (ok && rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return ok;
}

std::optional<Recordset> Connection::readFromServer(const QString& sql, const QVariantList& params)
{
    if (!directReads_ || !isPostgres() || qtsqlReads_.contains(sql))
        return std::nullopt;
    Recordset::ServerFill fill;
    bool refused = false;
    ServerRowSink sink;
    sink.start = [&](const QStringList& names, const std::vector<quint32>& types) {
        refused = !fill.start(names, types);
        return !refused;
    };
    sink.row = [&](const char* const* values, const int* lengths) { fill.row(values, lengths); };
    QSqlError error;
    bool midRead = false;
    switch (readServerRows(sql, params, sink, &error, &midRead)) {
    case RawRead::Done:
        ++directReadCount_;
        return fill.finish();
    case RawRead::Failed:
        if (error.type() == QSqlError::NoError)
            return Recordset::failed(lastError_, lastErrorCode_);
        setError(error);
        // A read stopped part way tells the driver's words, as one read
        // through QtSql does; a lost connection is told as such.
        if (!midRead || lostOrRestored(lastFault_))
            return Recordset::failed(lastError_, lastErrorCode_);
        return Recordset::failed(error.databaseText().trimmed(), error.nativeErrorCode());
    case RawRead::NotHandled:
        if (refused) {
            if (qtsqlReads_.size() >= 256)
                qtsqlReads_.clear();
            qtsqlReads_.insert(sql);
        }
        break;
    }
    return std::nullopt;
}

Recordset Connection::query(const QString& sql, const QVariantList& params)
{
    followWriter();
    // The values are read from the engine's library (SQLite's values, libpq's
    // text of them) rather than through a QVariant and a UTF-16 copy of every
    // cell. The result, its types and its errors are the ones QtSql gives.
    if (directReads_ && isSqlite()) {
        Recordset::FileFill fill;
        FileRowSink sink;
        sink.start = [&](const QStringList& names) { fill.start(names); };
        sink.row = [&](const FileCell* cells) { fill.row(cells); };
        if (readFileRows(sql, params, sink) == RawRead::Done) {
            ++directReadCount_;
            return fill.finish();
        }
    }
    if (std::optional<Recordset> rs = readFromServer(sql, params))
        return std::move(*rs);
    if (!params.isEmpty()) {
        QSqlQuery* q = cachedExec(sql, params, true);
        if (!q)
            return Recordset::failed(lastError_, lastErrorCode_);
        Recordset rs = Recordset::fromQuery(*q);
        if (!rs.isOpen())
            setError(q->lastError(), false);
        q->finish();
        settleLostConnection();
        if (!rs.isOpen() && lostOrRestored(lastFault_))
            return Recordset::failed(lastError_, lastErrorCode_);
        return rs;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params))
        return Recordset::failed(lastError_, lastErrorCode_);
    Recordset rs = Recordset::fromQuery(q);
    if (!rs.isOpen()) {
        setError(q.lastError()); // the read stopped on an error
        if (lostOrRestored(lastFault_))
            return Recordset::failed(lastError_, lastErrorCode_);
    }
    return rs;
}

bool Connection::select(const QString& sql, const QVariantList& params, const std::function<bool(QSqlQuery&)>& read)
{
    followWriter();
    auto finish = [this](QSqlQuery& q, bool ok) {
        if (!ok) {
            if (q.lastError().type() != QSqlError::NoError)
                setError(q.lastError(), false);
            else if (lastError_.isEmpty())
                lastError_ = QStringLiteral("Reading the rows failed.");
        }
        return ok;
    };
    // A reader may run other statements between its rows: the query it reads
    // stays where it is until it is done.
    auto reading = [this, &read](QSqlQuery& q) {
        ++selectDepth_;
        const bool ok = read(q);
        --selectDepth_;
        return ok;
    };
    if (!params.isEmpty()) {
        // The server's rows are read whole through its own library, the values
        // as parameters, and handed over as a query of them.
        if (std::optional<Recordset> rows = readFromServer(sql, params)) {
            if (!rows->isOpen())
                return false;
            QSqlQuery held(HeldRows(database().driver(), std::move(*rows)));
            return finish(held, reading(held));
        }
        QSqlQuery* q = cachedExec(sql, params, true);
        if (!q)
            return false;
        const bool ok = finish(*q, reading(*q));
        q->finish();
        settleLostConnection();
        return ok;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params))
        return false;
    const bool ok = finish(q, reading(q));
    q.finish();
    settleLostConnection();
    return ok;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    followWriter();
    if (!params.isEmpty()) {
        // The server's values go as parameters through its own library.
        if (isPostgres() && directReads_) {
            const Recordset rs = query(sql, params);
            return rs.isOpen() && rs.recordCount() > 0 && rs.fieldCount() > 0 ? rs.valueAt(0, 0) : QVariant();
        }
        QSqlQuery* q = cachedExec(sql, params, true);
        if (!q)
            return {};
        const bool row = q->next();
        // No row is a plain empty answer; a read that stopped on an error is not.
        if (!row && q->lastError().type() != QSqlError::NoError)
            setError(q->lastError(), false);
        const Recordset::ExactNumerics exact(*q);
        const QVariant v = row ? exact.value(0) : QVariant();
        q->finish();
        settleLostConnection();
        return v;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params))
        return {};
    if (!q.next()) {
        if (q.lastError().type() != QSqlError::NoError)
            setError(q.lastError());
        return {};
    }
    const Recordset::ExactNumerics exact(q);
    return exact.value(0);
}

bool Connection::execRaw(const QString& sql)
{
    followWriter();
    QSqlQuery q(database());
    return prepareAndExec(q, sql, {});
}

bool Connection::begin()
{
    if (!execRaw(QStringLiteral("BEGIN")))
        return false;
    inTransaction_ = true;
    writes_.clear();
    return true;
}

namespace {
// SQLite's "busy" result, with or without its extended part.
bool isBusy(const QString& code)
{
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok && (n & 0xff) == 5;
}
constexpr int kBusyRetries = 3;
} // namespace

bool Connection::beginImmediate()
{
    if (!isSqlite()) {
        if (!execRaw(QStringLiteral("BEGIN")))
            return false;
        inTransaction_ = true;
        writes_.clear();
        return true;
    }
    for (int attempt = 0;; ++attempt) {
        if (execRaw(QStringLiteral("BEGIN IMMEDIATE"))) {
            inTransaction_ = true;
            writes_.clear();
            return true;
        }
        if (!isBusy(lastErrorCode_))
            return false;
        if (attempt == kBusyRetries)
            break;
        // SQLite's own wait sleeps ever longer and can lose to processes that come
        // and go in between; a fresh start after a random pause evens the odds.
        QThread::msleep(5 + QRandomGenerator::global()->bounded(45));
    }
    lastFault_ = DbFault::Busy;
    lastError_ = DbFaultText(lastFault_);
    return false;
}

bool Connection::commit()
{
    // A server session may go away while its COMMIT is under way, after the
    // server committed and before its answer came: only the server knows then
    // whether the work was done. The transaction's number, asked first, lets a
    // new session ask it (nothing to ask when the transaction wrote nothing).
    qint64 xid = 0;
    if (isPostgres() && !abandoned_) {
        const qint64 sent = statementsSent_;
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("SELECT txid_current_if_assigned()")) && q.next() && !q.value(0).isNull())
            xid = q.value(0).toLongLong();
        statementsSent_ = sent;
    }
    if (abandoned_) {
        abandoned_ = false;
        writes_.clear();
        lastFault_ = abandonedFault_;
        lastError_ = DbFaultText(lastFault_);
        return false;
    }
    if (!execRaw(QStringLiteral("COMMIT"))) {
        abandoned_ = false; // lost with the connection right now: it has ended all the same
        writes_.clear();
        if (xid != 0 && (lastFault_ == DbFault::ConnectionLost || lastFault_ == DbFault::ConnectionRestored))
            return committedInLostSession(xid);
        return false;
    }
    inTransaction_ = false;
    refreshWrittenTables();
    return true;
}

bool Connection::committedInLostSession(qint64 xid)
{
    const QString lostError = lastError_;
    const qint64 sent = statementsSent_;
    // A server starting again after a crash answers once its recovery is done
    // (six connection time-outs at the most are waited for, half a minute as
    // shipped); the old session's transaction is "in progress" until the server
    // has seen that session go.
    QElapsedTimer waited;
    waited.start();
    const qint64 patience = qint64(std::max(1, settings_.connectTimeoutSeconds)) * 6000;
    for (int attempt = 0; attempt == 0 || waited.elapsed() < patience; ++attempt) {
        if (attempt > 0)
            QThread::msleep(500);
        if (!database().isOpen() && !reconnect())
            continue;
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("SELECT txid_status(%1)").arg(xid)) || !q.next())
            continue;
        const QString status = q.value(0).toString();
        if (status == QLatin1String("in progress"))
            continue;
        statementsSent_ = sent;
        if (status != QLatin1String("committed")) {
            lastError_ = lostError;
            return false;
        }
        // Done after all: the operator is told the work stands.
        clearError();
        inTransaction_ = false;
        return true;
    }
    statementsSent_ = sent;
    lastFault_ = DbFault::OutcomeUnknown;
    lastError_ = DbFaultMessage(lastFault_, lastDriverError_);
    return false;
}

bool Connection::rollback()
{
    if (abandoned_) {
        // The server ended the transaction with the session that went away.
        abandoned_ = false;
        writes_.clear();
        return true;
    }
    // Keep the error that caused the rollback.
    const QString saved = lastError_;
    const QString savedCode = lastErrorCode_;
    const QString savedDriver = lastDriverError_;
    const DbFault savedFault = lastFault_;
    const bool ok = execRaw(QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
    abandoned_ = false;
    writes_.clear();
    lastError_ = saved;
    lastErrorCode_ = savedCode;
    lastDriverError_ = savedDriver;
    lastFault_ = savedFault;
    return ok;
}

Transaction::Transaction(Connection& conn, Mode mode) : conn_(conn)
{
    active_ = mode == Immediate ? conn_.beginImmediate() : conn_.begin();
}

Transaction::~Transaction()
{
    if (active_)
        conn_.rollback();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    active_ = false;
    if (conn_.commit())
        return true;
    // A transaction that went with a lost server connection has nothing left to roll back.
    if (conn_.inTransaction())
        conn_.rollback();
    return false;
}

void Transaction::rollback()
{
    if (active_)
        conn_.rollback();
    active_ = false;
}

JoinedTransaction::JoinedTransaction(Connection& conn, Transaction::Mode mode) : joined_(conn.inTransaction())
{
    if (!joined_)
        own_ = std::make_unique<Transaction>(conn, mode);
}

bool JoinedTransaction::commit()
{
    if (joined_)
        return true;
    return own_ && own_->commit();
}

} // namespace temvora
