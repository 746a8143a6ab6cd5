// The benchmark registers and the raw baselines they are measured against.
#include "BenchRun.h"

#include "TestDb.h"
#include "core/Globals.h"
#include "core/RowWriter.h"

#include "dbsetup/DbSetup.h"

#include <QCryptographicHash>
#include <QSqlDriver>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <set>
#include <unistd.h>

namespace temvora::bench {

// The result is false on every path, so a caller can write "return Fail(...)" or "ok || Fail(...)"
// and report and leave in one step.
bool Fail(benchmark::State& state, const QString& message)
{
    state.SkipWithError(message.toStdString().c_str());
    return false;
}

// A connection that kept no message gets a fixed text, so a skipped benchmark still says
// something.
bool Fail(benchmark::State& state, const Connection& conn)
{
    return Fail(state, conn.lastError().isEmpty() ? QStringLiteral("the database refused") : conn.lastError());
}

namespace {

// One built register, or the record of a failed build: conn is null when building or opening
// failed, and error then holds the reason.
struct Register {
    ConnectionPtr conn;
    QString pgName; // the server database this process made (dropped at the end)
    QString error;
    std::map<std::string, bool> setUps; // the set-ups run on it, and whether each succeeded
};

QTemporaryDir& folder()
{
    // Made at the first call and removed with everything in it when the process ends, so the
    // SQLite registers need no clean-up of their own.
    static QTemporaryDir dir;
    return dir;
}

// Registers by engine and size; the kept server registers under the engine -1.
std::map<std::pair<int, int>, std::unique_ptr<Register>>& registers()
{
    static std::map<std::pair<int, int>, std::unique_ptr<Register>> built;
    // The references handed out by built() point into this map and hold until ReleaseDatabases
    // clears it.
    return built;
}

// Both the builds and keptShape take their options from here, so a changed seed also changes the
// shape a kept register is compared with.
dbsetup::BuildOptions largeOptions(int assetCount)
{
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Large;
    options.assetCount = assetCount;
    return options;
}

// Builds a register at its first request and gives the same one afterwards. The slot is filled
// before the build starts, so a failed build is remembered with its error and is not tried again
// by the next benchmark asking for that engine and size.
Register& built(Engine engine, int assetCount)
{
    auto& slot = registers()[{int(engine), assetCount}];
    if (slot)
        return *slot;
    slot = std::make_unique<Register>();
    ConnectionSettings s;
    if (engine == Engine::Sqlite) {
        s.sqliteFile = folder().filePath(QStringLiteral("large_%1.dat").arg(assetCount));
        if (!dbsetup::BuildSqliteDatabase(s.sqliteFile, largeOptions(assetCount), &slot->error))
            return *slot;
    } else {
        // The process number keeps two runs at once apart: process 4242 with 100000 assets gets
        // tvbench_4242_100000. The name is stored before the database is created, so
        // ReleaseDatabases also drops one whose build failed half way.
        slot->pgName = QStringLiteral("tvbench_%1_%2").arg(getpid()).arg(assetCount);
        if (!dbsetup::CreatePostgresDatabase(test::PostgresServer(), slot->pgName, &slot->error))
            return *slot;
        s = test::PostgresServer();
        s.database = slot->pgName;
        // The builder goes out of scope with this block, before the register's own connection is
        // opened below.
        ConnectionPtr builder = Connection::open(s, &slot->error);
        if (!builder || !dbsetup::BuildDatabase(*builder, largeOptions(assetCount), &slot->error))
            return *slot;
    }
    slot->conn = Connection::open(s, &slot->error);
    return *slot;
}

// On a null result the state already carries the error, so callers just return.
ConnectionPtr opened(benchmark::State& state, Register& r)
{
    if (!r.conn)
        Fail(state, QStringLiteral("building the register failed: ") + r.error);
    return r.conn;
}

// Runs a set-up once for each register and name and remembers how it went. The name alone is the
// key: a second set-up under a name already used is not run, and one that failed is not tried
// again. Statistics are refreshed only after a set-up that succeeded, and a refresh that fails
// counts as a failed set-up.
ConnectionPtr withSetUp(benchmark::State& state, Register& r, const char* name, const SetUp& setUp)
{
    ConnectionPtr conn = opened(state, r);
    if (!conn)
        return nullptr;
    const auto done = r.setUps.find(name);
    // What a set-up filled is analysed before anything is measured on it, so no
    // figure depends on when the server's own analysis last came.
    const bool ok = done != r.setUps.end() ? done->second
                                           : (r.setUps[name] = setUp(*conn) && conn->refreshStatistics());
    if (!ok) {
        Fail(state, QStringLiteral("setting up %1 failed: %2").arg(QLatin1String(name), conn->lastError()));
        return nullptr;
    }
    return conn;
}

// Puts the connection where the program's own code looks for it. IsAccess has to change together
// with MainConnection, since benchmarks move between engines within one process; a null connection
// clears both.
ConnectionPtr asMain(const ConnectionPtr& conn)
{
    MainConnection = conn;
    IsAccess = conn && conn->isSqlite();
    return conn;
}

// --- the kept server registers ---

// What a kept register was built from: the scripts, the generator's count and
// seed, and the month its sample data is dated from. A register of another shape
// is built again.
QString keptShape(int assetCount)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Names go into the hash along with the texts, and in list order, so renaming or reordering
    // scripts changes the shape as surely as editing one.
    for (const QStringList& names : {dbsetup::SchemaScriptNames(), dbsetup::DataScriptNames()})
        for (const QString& name : names)
            hash.addData(name.toUtf8() + '\n' + dbsetup::ScriptText(name).toUtf8());
    const dbsetup::BuildOptions options = largeOptions(assetCount);
    // ensureKept puts this text between single quotes in a COMMENT statement without escaping it,
    // so no part of it may contain a quote. Numbers, a year and month, and 16 hexadecimal digits
    // cannot. A register built in 2024-05 no longer matches in 2024-06.
    return QStringLiteral("temvora register of %1 assets, seed %2, dated %3, scripts %4")
        .arg(assetCount)
        .arg(options.seed)
        .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM")), QString::fromLatin1(hash.result().toHex().left(16)));
}

// The name carries only the size, so the server has one kept register for each size; what it was
// built from is told by the comment on the database.
QString keptName(int assetCount)
{
    return QStringLiteral("tvkept_%1").arg(assetCount);
}

// Connects to the server's "postgres" database, which can be reached whether or not the kept
// register exists yet.
ConnectionPtr serverAdmin(QString* error)
{
    ConnectionSettings s = test::PostgresServer();
    s.database = QStringLiteral("postgres");
    return Connection::open(s, error);
}

// Builds the kept register when the server has none of this shape; false with
// *error when it cannot.
bool ensureKept(int assetCount, QString* error)
{
    ConnectionPtr admin = serverAdmin(error);
    if (!admin)
        return false;
    const QString name = keptName(assetCount), shape = keptShape(assetCount);
    // The shape is stored as the comment on the database itself. A database without one gives
    // NULL, which reads as an empty text and matches no shape, so it is built again.
    const QVariant stored = admin->scalar(
        QStringLiteral("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?"), {name});
    if (stored.toString() == shape)
        return true;
    std::fprintf(stderr, "building the kept register %s (%d assets)...\n", qPrintable(name), assetCount);
    if (!dbsetup::CreatePostgresDatabase(test::PostgresServer(), name, error))
        return false;
    ConnectionSettings s = test::PostgresServer();
    s.database = name;
    {
        ConnectionPtr builder = Connection::open(s, error);
        dbsetup::BuildOptions options = largeOptions(assetCount);
        // Progress goes to stderr, apart from what is printed on stdout.
        options.progress = [](const QString& line) { std::fprintf(stderr, "  %s\n", qPrintable(line)); };
        // A register in use for years has been vacuumed and analysed since its rows came.
        if (!builder || !dbsetup::BuildDatabase(*builder, options, error) || !builder->execRaw(QStringLiteral("VACUUM ANALYZE"))) {
            // A failed VACUUM leaves its message on the connection and not in *error, so it is
            // fetched here; a message the build has already written is kept.
            if (builder && error && error->isEmpty())
                *error = builder->lastError();
            return false;
        }
    }
    // The mark of a finished build comes last: a build cut short is built again.
    if (!admin->execRaw(QStringLiteral("COMMENT ON DATABASE %1 IS '%2'").arg(name, shape))) {
        *error = admin->lastError();
        return false;
    }
    return true;
}

} // namespace

// SQLite is always measured; PostgreSQL joins only where a test server is configured, so the
// benchmarks also run on a machine without one.
std::vector<std::pair<Engine, const char*>> Engines()
{
    std::vector<std::pair<Engine, const char*>> engines = {{Engine::Sqlite, "Sqlite"}};
    if (test::PostgresConfigured())
        engines.push_back({Engine::Postgres, "Postgres"});
    return engines;
}

ConnectionPtr Database(benchmark::State& state, Engine engine, int assetCount)
{
    return opened(state, built(engine, assetCount));
}

ConnectionPtr Database(benchmark::State& state, Engine engine, int assetCount, const char* setUpName, const SetUp& setUp)
{
    return withSetUp(state, built(engine, assetCount), setUpName, setUp);
}

ConnectionPtr MainRegister(benchmark::State& state, Engine engine, int assetCount)
{
    return asMain(Database(state, engine, assetCount));
}

ConnectionPtr MainRegister(benchmark::State& state, Engine engine, int assetCount, const char* setUpName,
                           const SetUp& setUp)
{
    return asMain(Database(state, engine, assetCount, setUpName, setUp));
}

// Gives this process its own database made from the kept register, so what a benchmark writes
// stays out of the kept one and the long build is spared on later runs. The key -1 holds these
// slots apart from those built() makes for the same size.
ConnectionPtr KeptServerRegister(benchmark::State& state, int assetCount)
{
    auto& slot = registers()[{-1, assetCount}];
    if (!slot) {
        slot = std::make_unique<Register>();
        if (ensureKept(assetCount, &slot->error)) {
            // Only the run's own database is named in the slot, and only once the kept one is
            // ready. ReleaseDatabases drops whatever pgName holds, so the kept register's name
            // must never be put here.
            slot->pgName = QStringLiteral("%1_run%2").arg(keptName(assetCount)).arg(getpid());
            ConnectionSettings s = test::PostgresServer();
            s.database = slot->pgName;
            if (dbsetup::CreatePostgresDatabase(test::PostgresServer(), slot->pgName, &slot->error, keptName(assetCount)))
                slot->conn = Connection::open(s, &slot->error);
        }
    }
    return opened(state, *slot);
}

// Deletes the balance history of the current month and of later ones. Comparing texts is enough
// because year and month with leading zeros sort in date order: "2024-09" comes before "2024-10".
bool OpenCurrentMonth(Connection& conn)
{
    return conn.exec(QStringLiteral("DELETE FROM tBalanceHistory WHERE fYearMonth >= ?"),
                     {QDate::currentDate().toString(QStringLiteral("yyyy-MM"))});
}

// The order matters: PostgreSQL refuses to drop a database that still has sessions, so the main
// connection, which may share a register's, is let go first, then the register's own, and only
// then is the database dropped. Benchmarks must not hold on to a connection past this call.
void ReleaseDatabases()

{
    MainConnection.reset();
    for (auto& [key, r] : registers()) {
        r->conn.reset();
        if (!r->pgName.isEmpty())
            dbsetup::DropPostgresDatabase(test::PostgresServer(), r->pgName, nullptr);
    }
    registers().clear();
}

// --- raw baselines ---

bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, int expectedRows)
{
    return ReadRawQuery(state, conn, sql, {}, expectedRows);
}

bool ReadRawQuery(benchmark::State& state, Connection& conn, const BoundStatement& statement, int expectedRows)
{
    return ReadRawQuery(state, conn, statement.text, statement.values, expectedRows);
}

namespace {

// QtSql's handle of the engine's own session, or nullptr.
template <class Session>
Session* nativeSession(Connection& conn, std::initializer_list<const char*> typeNames)
{
    const QVariant handle = conn.database().driver()->handle();
    // A driver without a valid handle gives a null type name, which qstrcmp finds equal to none of
    // the names, so that case also ends in nullptr.
    if (std::none_of(typeNames.begin(), typeNames.end(),
                     [&](const char* name) { return qstrcmp(handle.typeName(), name) == 0; }))
        return nullptr;
    // The variant holds the session pointer as its value and constData() gives the address of that
    // value, hence the one dereference. The session stays the driver's: it is used here and never
    // closed.
    return *static_cast<Session* const*>(handle.constData());
}

// A value as text for the engine's own library: dates and times as ISO text, as
// the program's statements give them; isNull for a null.
QByteArray valueText(const QVariant& v, bool* isNull)
{
    *isNull = v.isNull();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toUtf8();
    // Written with a space and whole seconds: 14:07:09.250 on 5 March 2024 becomes "2024-03-05
    // 14:07:09".
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QByteArray: return v.toByteArray();
    default: return v.toString().toUtf8();
    }
}

// The SQLite pass: every row stepped and every value taken as the library holds it.
bool readOnFile(sqlite3* db, const QString& sql, const QVariantList& values, int* rows, QString* error)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // Finalizes the statement on every way out, the error returns included.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> kept(stmt, sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int rc = SQLITE_OK;
        bool isNull = false;
        // Numbers are bound as numbers because SQLite sorts any text after any number: where no
        // column affinity converts it, a bound "5" would not equal a stored 5.
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
            rc = v.isNull() ? sqlite3_bind_null(stmt, i + 1) : sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = v.isNull() ? sqlite3_bind_null(stmt, i + 1) : sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        default: {
            // These bytes are gone at the end of the case, before the statement is stepped, so
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            const QByteArray t = valueText(v, &isNull);
            rc = isNull ? sqlite3_bind_null(stmt, i + 1)
                        : sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    const int cols = sqlite3_column_count(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        for (int c = 0; c < cols; ++c) {
            // Each value is fetched in the type it is stored in, so the fetch converts nothing;
            // DoNotOptimize keeps the compiler from dropping reads whose results go unused.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
            case SQLITE_BLOB: benchmark::DoNotOptimize(sqlite3_column_blob(stmt, c)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
            default: break;
            }
            // Asked after the value, so for texts and blobs it measures the form just fetched; a
            // NULL gives 0.
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
        }
        // Counts upward from what the caller passed in; ReadThroughEngine sets it to 0 first.
        ++*rows;
    }
}

// The statement's "?" placeholders (outside quotes) as libpq's $1, $2, ...
std::string numbered(const QString& sql)
{
    // Copies the statement byte by byte, with quote holding the quote mark that is open, or 0
    // outside. "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". A doubled
    // quote closes and reopens at once, which leaves the state right, and the bytes of a
    // multi-byte UTF-8 character never equal a quote or a question mark.
    std::string out;
    const QByteArray text = sql.toUtf8();
    int n = 0;
    char quote = 0;
    for (const char ch : text) {
        if (quote) {
            quote = ch == quote ? 0 : quote;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?') {
            out += '$' + std::to_string(++n);
            continue;
        }
        out += ch;
    }
    return out;
}

// The PostgreSQL pass: the whole result taken at once by libpq (the cheapest
// read it offers), and every value's text and length read.
bool readOnServer(PGconn* pg, const QString& sql, const QVariantList& values, int* rows, QString* error)
{
    // texts owns the bytes and params only points into them. Both have their full size from the
    // start and live until the query has run, so no pointer is left dangling.
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<const char*> params(size_t(values.size()), nullptr);
    for (int i = 0; i < values.size(); ++i) {
        bool isNull = false;
        texts[size_t(i)] = valueText(values[i], &isNull);
        // libpq takes a null pointer as NULL; an empty text is a valid pointer to a zero byte, so
        // the two stay distinct.
        params[size_t(i)] = isNull ? nullptr : texts[size_t(i)].constData();
    }
    const std::unique_ptr<PGresult, void (*)(PGresult*)> res(
        PQexecParams(pg, numbered(sql).c_str(), int(values.size()), nullptr, params.data(), nullptr, nullptr, 0),
        PQclear);
    // Only a statement that returns rows passes; one that completes without a result set is
    // reported as an error. When there is no result at all, the message comes from the session.
    if (!res || PQresultStatus(res.get()) != PGRES_TUPLES_OK) {
        *error = QString::fromUtf8(res ? PQresultErrorMessage(res.get()) : PQerrorMessage(pg));
        return false;
    }
    const int cols = PQnfields(res.get());
    *rows = PQntuples(res.get());
    for (int r = 0; r < *rows; ++r)
        for (int c = 0; c < cols; ++c) {
            benchmark::DoNotOptimize(PQgetvalue(res.get(), r, c));
            benchmark::DoNotOptimize(PQgetlength(res.get(), r, c));
        }
    return true;
}

// The SQLite floor of a write: one INSERT compiled once and stepped for each
// row, each value bound as the type it has.
bool writeOnFile(sqlite3* db, const QString& sql, const std::vector<QVariantList>& rows, QString* error)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> kept(stmt, sqlite3_finalize);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            const QVariant& v = row[i];
            int rc = SQLITE_OK;
            // Nulls are settled before the type is looked at, so a typed but null variant is not
            // stored as 0 or an empty text.
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double: rc = sqlite3_bind_double(stmt, i + 1, v.toDouble()); break;
                case QMetaType::QByteArray: {
                    const QByteArray b = v.toByteArray();
                    rc = sqlite3_bind_blob(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    bool isNull = false;
                    const QByteArray t = valueText(v, &isNull);
                    rc = sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK) {
                *error = QString::fromUtf8(sqlite3_errmsg(db));
                return false;
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        // Makes the compiled statement ready for the next row. A reset keeps the old bindings, so
        // every row has to supply all the columns: a shorter one would repeat the previous row's
        // values in the places it leaves out.
        sqlite3_reset(stmt);
    }
    return true;
}

// A value in COPY's text form: \N for a null, the escapes of its tab, newline,
// carriage return and backslash, a byte string in bytea's hex form.
void appendCopyValue(QByteArray* line, const QVariant& v)
{
    if (v.isNull()) {
        line->append("\\N");
        return;
    }
    if (v.typeId() == QMetaType::QByteArray) {
        // The stream receives two backslashes and an x. COPY turns the pair into one, and bytea
        // then reads the rest as hexadecimal: the bytes 0A FF travel as \\x0aff.
        line->append("\\\\x").append(v.toByteArray().toHex());
        return;
    }
    bool isNull = false;
    const QByteArray text = valueText(v, &isNull);
    // A bare tab would end the column and a bare newline the row. A bare backslash would begin an
    // escape, so that a text consisting of \N would arrive as a null.
    for (const char ch : text) {
        switch (ch) {
        case '\\': line->append("\\\\"); break;
        case '\t': line->append("\\t"); break;
        case '\n': line->append("\\n"); break;
        case '\r': line->append("\\r"); break;
        default: line->append(ch);
        }
    }
}

// The PostgreSQL floor of a write: the rows streamed by COPY, the server's bulk
// load, in buffers of about a megabyte.
bool writeOnServer(PGconn* pg, const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                   QString* error)
{
    const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))).toUtf8();
    {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> res(PQexec(pg, copy.constData()), PQclear);
        // From this answer on the session is in copy mode and takes no other command until the
        // copy is ended and its results are read, which is why no path below returns early.
        if (!res || PQresultStatus(res.get()) != PGRES_COPY_IN) {
            *error = QString::fromUtf8(res ? PQresultErrorMessage(res.get()) : PQerrorMessage(pg));
            return false;
        }
    }
    QByteArray buffer;
    buffer.reserve(1 << 20);
    bool sent = true;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                buffer.append('\t');
            appendCopyValue(&buffer, row[i]);
        }
        buffer.append('\n');
        // The size is checked after a whole row, so a buffer may pass 1,048,576 bytes by part of
        // its last row, and each one sent ends at a row's end.
        if (buffer.size() >= (1 << 20)) {
            sent = PQputCopyData(pg, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
            if (!sent)
                break;
        }
    }
    if (sent && !buffer.isEmpty())
        sent = PQputCopyData(pg, buffer.constData(), int(buffer.size())) == 1;
    // An error text in place of nullptr makes the server abandon the COPY, so rows already sent
    // are not kept when a later buffer fails.
    const bool ended = PQputCopyEnd(pg, sent ? nullptr : "the rows could not be sent") == 1;
    bool ok = sent && ended;
    // Results are read until there are none left; otherwise the session would not be free for the
    // commit that follows. A row the server rejects is reported here and not when it was sent.
    while (PGresult* res = PQgetResult(pg)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            ok = false;
            *error = QString::fromUtf8(PQresultErrorMessage(res));
        }
        PQclear(res);
    }
    // When sending itself failed and no result explained it, the session's message is the one left
    // to report.
    if (!ok && error->isEmpty())
        *error = QString::fromUtf8(PQerrorMessage(pg));
    return ok;
}

} // namespace

// Chooses the reader by which native session the connection's driver has, and sets the count to 0
// before either one runs.
bool ReadThroughEngine(Connection& conn, const QString& sql, const QVariantList& values, int* rows, QString* error)
{
    *rows = 0;
    if (sqlite3* db = nativeSession<sqlite3>(conn, {"sqlite3*"}))
        return readOnFile(db, sql, values, rows, error);
    if (PGconn* pg = nativeSession<PGconn>(conn, {"PGconn*", "pg_conn*"}))
        return readOnServer(pg, sql, values, rows, error);
    *error = QStringLiteral("the engine's own session is not at hand");
    return false;
}

// The raw side reads through the engine's own library, as the program's lists
// now do, so a list's ratio is against the cheapest read of its rows there is.
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, const QVariantList& values,
                  int expectedRows)
{
    int rows = 0;
    QString error;
    if (!ReadThroughEngine(conn, sql, values, &rows, &error))
        return Fail(state, QStringLiteral("the query failed: ") + error);
    // A baseline that read another number of rows would make the ratio meaningless, so it ends the
    // benchmark.
    if (rows != expectedRows)
        return Fail(state, QStringLiteral("the query gave %1 rows, not %2").arg(rows).arg(expectedRows));
    return true;
}

// Gives -1 for a query that failed, to tell it from 0 for one that found nothing.
int RowCount(Connection& conn, const BoundStatement& statement)
{
    const Recordset rs = conn.query(statement.text, statement.values);
    return rs.isOpen() ? rs.recordCount() : -1;
}

QStringList ColumnTexts(Connection& conn, const QString& sql, const QVariantList& values)
{
    const Recordset rs = conn.query(sql, values);
    QStringList texts;
    for (int r = 0; r < rs.recordCount(); ++r)
        texts << rs.textAt(r, 0);
    return texts;
}

// Asks row for the values of 0 to count - 1 in turn and stops at the first one refused. The result
// of flush decides the outcome, so it must not be left out.
bool InsertRows(Connection& conn, const QString& table, const QStringList& columns, int count,
                const std::function<QVariantList(int)>& row)
{
    RowWriter writer(conn, table);
    for (int i = 0; i < count; ++i)
        if (!writer.add(columns, row(i)))
            return false;
    return writer.flush();
}

bool RawWriteRows(benchmark::State& state, Connection& conn, const QString& sql, const std::vector<QVariantList>& rows)
{
    // One transaction around all the rows, so the figure holds a single commit and not one for
    // each row.
    Transaction tx(conn, Transaction::Immediate);
    QSqlQuery q(conn.database());
    if (!q.prepare(sql))
        return Fail(state, q.lastError().text());
    for (const QVariantList& row : rows) {
        // QtSql counts placeholders from 0, unlike the SQLite and libpq calls above, which count
        // from 1.
        for (int c = 0; c < row.size(); ++c)
            q.bindValue(c, row[c]);
        if (!q.exec())
            return Fail(state, q.lastError().text());
    }
    return tx.commit() || Fail(state, conn);
}

// Both engines write inside one transaction through the connection's own session, so the commit
// covers what the native library wrote. The two floors differ in kind: SQLite steps one prepared
// INSERT, PostgreSQL receives a COPY stream and needs no INSERT text.
bool WriteRowsThroughEngine(benchmark::State& state, Connection& conn, const QString& table, const QStringList& columns,
                            const std::vector<QVariantList>& rows)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return Fail(state, conn);
    QString error;
    bool ok = false;
    if (sqlite3* db = nativeSession<sqlite3>(conn, {"sqlite3*"}))
        ok = writeOnFile(db, InsertStatement(table, columns), rows, &error);
    else if (PGconn* pg = nativeSession<PGconn>(conn, {"PGconn*", "pg_conn*"}))
        ok = writeOnServer(pg, table, columns, rows, &error);
    else
        error = QStringLiteral("the engine's own session is not at hand");
    if (!ok)
        return Fail(state, QStringLiteral("the raw write failed: ") + error);
    return tx.commit() || Fail(state, conn);
}

// The condition is set into the statement after WHERE, so it cannot be empty. Each row lists its
// values in the order of columns, the form the write functions take their rows in.
std::vector<QVariantList> ReadRows(Connection& conn, const QString& table, const QStringList& columns, const QString& where)
{
    std::vector<QVariantList> rows;
    conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QLatin1Char(',')), table, where), {},
                [&](QSqlQuery& q) {
                    while (q.next()) {
                        QVariantList v;
                        for (int c = 0; c < columns.size(); ++c)
                            v << q.value(c);
                        rows.push_back(v);
                    }
                    return true;
                });
    return rows;
}

// One placeholder for each column: table T with columns a and b gives "INSERT INTO T (a,b) VALUES
// (?,?)".
QString InsertStatement(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

bool RawCounterDraw(Connection& conn, const QString& key)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT SN_ID, SN_Index FROM T_SysNo WHERE lower(SN_TableName) = lower(?)")
                                        + conn.dialect().forUpdate(),
                                    {key});
    // Exactly one row must match: a missing key fails, and so do two keys that differ only in
    // case. The database adds the 1 itself, so the index read above is not written back. Nothing
    // is committed here; that is left to the caller.
    return rs.isOpen() && rs.recordCount() == 1
           && conn.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = SN_Index + 1 WHERE SN_ID = ?"),
                        {rs.value(QStringLiteral("SN_ID"))});
}

// The rollback follows whether work succeeded or not, so each run finds the data as the one before
// found it. The outcome is taken first and reported after. When the transaction cannot begin, work
// is not run.
bool InRolledBack(benchmark::State& state, Connection& conn, const std::function<bool(QString*)>& work)
{
    if (!conn.begin())
        return Fail(state, conn);
    QString error;
    const bool ok = work(&error);
    conn.rollback();
    return ok || Fail(state, error.isEmpty() ? conn.lastError() : error);
}

// Keeps preparation out of the measured time; it belongs inside the loop over state, where the
// timer is running. The clock is started again before a failure is reported.
bool Untimed(benchmark::State& state, const std::function<bool()>& work, const char* what)
{
    state.PauseTiming();
    const bool ok = work();
    state.ResumeTiming();
    return ok || Fail(state, QString::fromUtf8(what));
}

} // namespace temvora::bench
