// Reading rows through the engines' own libraries, on the handle of QtSql's
// connection. The values are given as QtSql's drivers give them (the same
// numbers, the same texts of dates), so a reader sees no difference but the time.
#include "core/Connection.h"
#include "core/RawStatement.h"
#include "core/Fixed.h"
#include "core/LibPq.h"
#include "core/ServerValues.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QScopeGuard>
#include <QSqlError>
#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace temvora {

QString RawCellText(const RawCell& c)
{
    switch (c.type) {
    case RawCell::Null:
        return QString();
    case RawCell::Integer:
        return QString::number(c.integer);
    case RawCell::Real:
        return QString::number(c.real, 'g', QLocale::FloatingPointShortest);
    case RawCell::Text:
        break;
    }
    return c.size > 0 ? QString::fromUtf8(c.text, c.size) : QStringLiteral("");
}

Connection::KeptStatement::~KeptStatement()
{
    sqlite3_finalize(stmt);
}

bool IsValidUtf8(const unsigned char* s, int len)
{
    int i = 0;
    while (i < len) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        quint32 cp;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + more >= len)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char c = s[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

namespace {

// A field name as QtSql's SQLite driver gives it: without a table prefix.
QString sqliteFieldName(const char* name)
{
    const QString n = QString::fromUtf8(name);
    const qsizetype dot = n.lastIndexOf(u'.');
    return dot < 0 ? n : n.mid(dot + 1);
}

// Binds the values as QtSql's SQLite driver does; false for a kind it would
// convert in a way of its own.
bool bindSqlite(sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (BoundAsNull(v)) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QString:
            case QMetaType::QDate: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray utf8 = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
                rc = sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                return false;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether text starts with yyyy-MM-dd (what the server's ISO output gives for
// dates of the common era).
bool isIsoDate(const char* s, int len)
{
    return len >= 10 && isDigit(s[0]) && isDigit(s[3]) && s[4] == '-' && s[7] == '-' && isDigit(s[9])
        && (len == 10 || s[10] == ' ');
}

// A number of the server's text as the driver reads it: whole numbers as
// integers, the others as doubles; not-a-number and infinities as 0. A NUMERIC
// no double stands for exactly stays its text (a number all the same), so an
// amount of eighteen digits is read as it is stored.
void readNumber(Oid type, const char* s, int len, RawCell* c)
{
    c->kind = RawCell::NumberKind;
    if (type == NumericOid && len > 15) {
        if (const std::optional<double> kept = fixed::KeptDouble(QLatin1StringView(s, len))) {
            c->type = RawCell::Real;
            c->real = *kept;
            return;
        }
        double d = 0;
        if (std::from_chars(s, s + len, d).ec == std::errc() && std::isfinite(d))
            return; // the text as set
    }
    const bool whole = type == Int8Oid || type == Int2Oid || type == Int4Oid || type == OidOid;
    if (whole ? std::from_chars(s, s + len, c->integer).ec == std::errc()
              : std::from_chars(s, s + len, c->real).ec == std::errc()) {
        c->type = whole ? RawCell::Integer : RawCell::Real;
    } else if (!whole && len >= 3 && (s[0] == 'N' || s[0] == 'I' || s[1] == 'I')) {
        c->type = RawCell::Integer;
        c->integer = 0;
    }
}

// Whether the statement is a SELECT: a result the fill refuses is read again
// through QtSql, which must change nothing (a write returning rows could run
// twice).
bool isSelect(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u'(' || text[at].isSpace()))
        ++at;
    return text.mid(at, 6).compare(QLatin1StringView("select"), Qt::CaseInsensitive) == 0
        && (text.size() == at + 6 || !text[at + 6].isLetterOrNumber());
}

// Sends the statement with its values to be read row by row, as QtSql's driver
// reads a forward-only query (a large list is never held twice); false, with
// nothing sent, when the values cannot be given. A statement kept on the server
// (name) runs with its values written for the types it was prepared with
// (types); one sent with its text leaves them to the server. With whole, the
// result comes as one instead of a result per row.
bool sendToServer(PGconn* pg, const QString& sql, const QVariantList& params, const QByteArray& name = {},
                  const std::vector<quint32>* types = nullptr, bool whole = false)
{
    ServerParams values;
    if (!values.set(params, types))
        return false;
    const int n = values.count();
    if (name.isEmpty()) {
        int placeholders = 0;
        const std::string statement = NumberedPlaceholders(sql, &placeholders);
        if (placeholders != n
            || !pq::PQsendQueryParams(pg, statement.c_str(), n, nullptr, values.values(), values.lengths(),
                                  values.formats(), 0))
            return false;
    } else if (!pq::PQsendQueryPrepared(pg, name.constData(), n, values.values(), values.lengths(), values.formats(), 0)) {
        return false;
    }
    if (!whole)
        pq::PQsetSingleRowMode(pg);
    return true;
}

// Takes every result of the statement sent, one row at a time: onError gets a
// failed one, onResult the others.
template <class OnError, class OnResult>
void takeResults(PGconn* pg, OnError onError, OnResult onResult)
{
    using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
    for (;;) {
        const Result res(pq::PQgetResult(pg), pq::ClearResult);
        if (!res)
            return;
        const ExecStatusType status = pq::PQresultStatus(res.get());
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            onError(res.get());
        else
            onResult(res.get(), status);
    }
}

// The result's field names, and their types into types.
QStringList fieldsOf(const PGresult* res, std::vector<quint32>* types)
{
    QStringList names;
    for (int f = 0; f < pq::PQnfields(res); ++f) {
        names << QString::fromUtf8(pq::PQfname(res, f));
        types->push_back(pq::PQftype(res, f));
    }
    return names;
}

} // namespace

namespace {

// The SQLite connection under QtSql's; nullptr when there is none.
sqlite3* fileSession(const QVariant& handle)
{
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

namespace {
// As many as QtSql's kept statements (see cachedExec).
constexpr size_t kKeptStatements = 48;

// Compiles the statement on the file (SQLITE_OK with no statement for a text of
// nothing but blanks and comments); *readsRows tells a single statement that
// changes nothing and has rows.
int compileOnFile(sqlite3* db, const QString& sql, sqlite3_stmt** stmt, bool* readsRows)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), stmt, &tail);
    // SQLite counts BEGIN as a statement that reads: it has no rows.
    *readsRows = rc == SQLITE_OK && *stmt && QByteArray(tail).trimmed().isEmpty() && sqlite3_stmt_readonly(*stmt)
        && sqlite3_column_count(*stmt) > 0;
    return rc;
}
} // namespace

Connection::KeptStatement* Connection::keptStatement(const QString& sql, const void* session,
                                                     const std::function<bool(KeptStatement&)>& make)
{
    // Statements made on a handle that is no longer the connection's are of no use.
    std::erase_if(kept_, [session](const std::unique_ptr<KeptStatement>& k) {
        return k->session != session && !k->inUse;
    });
    const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const std::unique_ptr<KeptStatement>& k) {
        return !k->inUse && k->sql == sql;
    });
    if (it != kept_.end()) {
        std::rotate(it, it + 1, kept_.end());
    } else {
        auto fresh = std::make_unique<KeptStatement>(sql, session);
        if (!make(*fresh))
            return nullptr;
        if (kept_.size() >= kKeptStatements) {
            const auto idle = std::find_if(kept_.begin(), kept_.end(),
                                           [](const std::unique_ptr<KeptStatement>& k) { return !k->inUse; });
            if (idle != kept_.end())
                forgetStatement(idle->get());
        }
        kept_.push_back(std::move(fresh));
    }
    KeptStatement* const kept = kept_.back().get();
    kept->inUse = true;
    return kept;
}

void Connection::doneWith(KeptStatement* kept, bool failed)
{
    if (kept->stmt) {
        sqlite3_reset(kept->stmt);
        sqlite3_clear_bindings(kept->stmt);
    }
    kept->inUse = false;
    if (failed)
        forgetStatement(kept);
}

void Connection::forgetStatement(KeptStatement* kept)
{
    const auto it = std::find_if(kept_.begin(), kept_.end(),
                                 [kept](const std::unique_ptr<KeptStatement>& k) { return k.get() == kept; });
    if (it == kept_.end())
        return;
    if (!kept->name.isEmpty() && isPostgres())
        if (PGconn* pg = ServerSession(database().driver()->handle()))
            pq::PQclear(pq::PQexec(pg, (QByteArrayLiteral("DEALLOCATE ") + kept->name).constData()));
    kept_.erase(it);
}

void Connection::releaseKeptStatements()
{
    kept_.clear();
}

RawRead Connection::readFileRows(const QString& sql, const QVariantList& params, const FileRowSink& sink)
{
    if (!isSqlite() || !isOpen())
        return RawRead::NotHandled;
    sqlite3* db = fileSession(database().driver()->handle());
    if (!db)
        return RawRead::NotHandled;
    // Only a single statement that reads rows, so that reading it again through
    // QtSql after a failure changes nothing (one kept by selectRaw may not).
    KeptStatement* kept = keptStatement(sql, db, [db](KeptStatement& k) {
        return compileOnFile(db, k.sql, &k.stmt, &k.readsRows) == SQLITE_OK && k.readsRows;
    });
    if (!kept)
        return RawRead::NotHandled;
    bool failed = false;
    const auto done = qScopeGuard([&] { doneWith(kept, failed); });
    if (!kept->readsRows)
        return RawRead::NotHandled;
    sqlite3_stmt* const stmt = kept->stmt;
    if (sqlite3_bind_parameter_count(stmt) != int(params.size()) || !bindSqlite(stmt, params))
        return RawRead::NotHandled;
    // The fields are taken after the first step: a kept statement is compiled
    // again there when the tables changed.
    int fields = 0;
    QStringList names;
    std::vector<FileCell> cells;
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(stmt);
        if (first) {
            fields = sqlite3_column_count(stmt);
            if (fields == 0)
                return RawRead::NotHandled;
            for (int f = 0; f < fields; ++f)
                names << QString::fromUtf8(sqlite3_column_name(stmt, f)).remove(u'"'); // as the driver names them
            cells.resize(size_t(fields));
            sink.start(names);
        }
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            failed = true;
            return RawRead::NotHandled;
        }
        FileCell* const row = cells.data();
        for (int f = 0; f < fields; ++f) {
            FileCell& c = row[f];
            switch (sqlite3_column_type(stmt, f)) {
            case SQLITE_NULL:
                c.type = FileCell::Null;
                break;
            case SQLITE_INTEGER:
                c.type = FileCell::Integer;
                c.integer = sqlite3_column_int64(stmt, f);
                break;
            case SQLITE_FLOAT:
                c.type = FileCell::Real;
                c.real = sqlite3_column_double(stmt, f);
                break;
            case SQLITE_BLOB:
                c.type = FileCell::Blob;
                c.data = sqlite3_column_blob(stmt, f);
                c.size = sqlite3_column_bytes(stmt, f);
                break;
            default: {
                const unsigned char* t = sqlite3_column_text(stmt, f);
                const int n = sqlite3_column_bytes(stmt, f);
                if (IsValidUtf8(t, n)) {
                    c.type = FileCell::Utf8;
                    c.data = t;
                    c.size = n;
                } else {
                    // As the driver reads it: SQLite's UTF-16 of the bytes.
                    c.type = FileCell::Utf16;
                    c.data = sqlite3_column_text16(stmt, f);
                    c.size = sqlite3_column_bytes16(stmt, f) / 2;
                }
                break;
            }
            }
        }
        sink.row(row);
    }
    clearError();
    ++statementsSent_;
    return RawRead::Done;
}

RawRead Connection::readServerRows(const QString& sql, const QVariantList& params, const ServerRowSink& sink,
                                   QSqlError* error, bool* midRead)
{
    *midRead = false;
    clearError();
    if (!ensureOpen())
        return RawRead::Failed;
    if (!isPostgres())
        return RawRead::NotHandled;
    if (refusesValues(sql, params))
        return RawRead::Failed;
    PGconn* pg = ServerSession(database().driver()->handle());
    // A SELECT whose result the fill refuses is read again through QtSql: that
    // changes nothing. Any other statement is read here only with values, which
    // go as parameters (a write returning rows, never run twice): its fields
    // are known before it runs, so one whose result the fill refuses is handed
    // to QtSql without having run.
    const bool select = isSelect(sql);
    if (!pg || (!select && params.isEmpty()))
        return RawRead::NotHandled;
    // A statement with values is kept prepared, as QtSql keeps it (see
    // cachedExec): a lookup repeated in a loop is planned once.
    KeptStatement* kept = nullptr;
    if (!params.isEmpty()) {
        QSqlError failure;
        kept = keptStatement(sql, pg, [&](KeptStatement& k) {
            return prepareOnServer(pg, k, int(params.size()), &failure);
        });
        if (!kept) {
            if (failure.type() == QSqlError::NoError)
                return RawRead::NotHandled;
            *error = failure;
            return RawRead::Failed;
        }
    }
    // One that failed is prepared afresh next time (the tables may have
    // changed under it).
    bool failed = false;
    const auto done = qScopeGuard([&] {
        if (kept)
            doneWith(kept, failed);
    });
    bool started = false; // the fields were handed over
    bool wanted = true;
    // Fields not known before it runs would be refused after it ran.
    if (kept && !select && !kept->fieldsKnown)
        return RawRead::NotHandled;
    if (kept && !select) {
        started = true;
        wanted = sink.start(kept->resultNames, kept->resultTypes);
        if (!wanted)
            return RawRead::NotHandled;
    }
    if (!sendToServer(pg, sql, params, kept ? kept->name : QByteArray(), kept ? &kept->paramTypes : nullptr))
        return RawRead::NotHandled;
    ++statementsSent_;
    bool rows = false; // its rows began to come
    QString message;
    QString code;
    std::vector<const char*> values(started ? kept->resultTypes.size() : 0);
    std::vector<int> lengths(values.size());
    auto onError = [&](const PGresult* res) {
        if (failed)
            return;
        // As the driver words it: the session's message and the state.
        failed = true;
        code = QString::fromLatin1(pq::PQresultErrorField(res, PG_DIAG_SQLSTATE));
        message = QString::fromUtf8(pq::PQerrorMessage(pg)) + QStringLiteral("(%1)").arg(code);
    };
    auto onResult = [&](const PGresult* res, ExecStatusType status) {
        if (status != PGRES_COMMAND_OK && !failed)
            rows = true;
        if (!started && !failed && status != PGRES_COMMAND_OK) {
            started = true;
            std::vector<quint32> types;
            const QStringList names = fieldsOf(res, &types);
            values.resize(types.size());
            lengths.resize(types.size());
            wanted = sink.start(names, types);
        }
        if (status != PGRES_SINGLE_TUPLE || failed || !wanted)
            return;
        for (size_t f = 0; f < values.size(); ++f) {
            const bool null = pq::PQgetisnull(res, 0, int(f));
            values[f] = null ? nullptr : pq::PQgetvalue(res, 0, int(f));
            lengths[f] = null ? 0 : pq::PQgetlength(res, 0, int(f));
        }
        sink.row(values.data(), lengths.data());
    };
    takeResults(pg, onError, onResult);
    if (!wanted)
        return RawRead::NotHandled;
    if (failed) {
        // A statement refused before its first row fails to run; one that fails
        // after it stops the read.
        *midRead = rows;
        *error = QSqlError(rows ? QCoreApplication::translate("QPSQLResult", "Unable to get result")
                                : QCoreApplication::translate("QPSQLResult", "Unable to create query"),
                           message, QSqlError::StatementError, code);
        // A statement kept from before its tables changed their columns is
        // refused as it stands ("cached plan must not change result type"): it
        // is prepared afresh and read again, once, where that changes nothing
        // (a read before its first row, outside a transaction). The one refused
        // stays taken until then, so the read again prepares its own.
        if (!rows && select && kept && code == QLatin1String("0A000") && !readingAgain_
            && pq::PQtransactionStatus(pg) == PQTRANS_IDLE) {
            readingAgain_ = true;
            const RawRead again = readServerRows(sql, params, sink, error, midRead);
            readingAgain_ = false;
            return again;
        }
        return RawRead::Failed;
    }
    if (!started)
        sink.start({}, {});
    return RawRead::Done;
}

RawRead Connection::selectRaw(const QString& sql, const QVariantList& params, const RawRowSink& sink)
{
    followWriter();
    clearError();
    if (!ensureOpen())
        return RawRead::Failed;
    if (refusesValues(sql, params))
        return RawRead::Failed;
    const QVariant handle = database().driver()->handle();
    // The file's statement is still kept when it fails; the server's read keeps
    // nothing, so a lost server connection is made again at once.
    auto fail = [this](const QString& text, const QString& code) {
        setError(QSqlError(QString(), text, QSqlError::StatementError, code), isPostgres());
        return RawRead::Failed;
    };

    if (isSqlite()) {
        sqlite3* db = fileSession(handle);
        if (!db)
            return RawRead::NotHandled;
        int compiled = SQLITE_OK;
        KeptStatement* const entry = keptStatement(sql, db, [&](KeptStatement& k) {
            compiled = compileOnFile(db, k.sql, &k.stmt, &k.readsRows);
            return compiled == SQLITE_OK && k.stmt;
        });
        if (!entry) {
            if (compiled == SQLITE_OK) // nothing but blanks or comments
                return RawRead::NotHandled;
            return fail(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db)));
        }
        sqlite3_stmt* const stmt = entry->stmt;
        // Reset at every way out: a statement left part way through holds its
        // read lock. One that failed is compiled afresh next time.
        bool failed = false;
        const auto done = qScopeGuard([&] { doneWith(entry, failed); });
        if (sqlite3_bind_parameter_count(stmt) != int(params.size()) || !bindSqlite(stmt, params))
            return RawRead::NotHandled;
        ++statementsSent_;
        // The first step compiles a kept statement again when the schema changed
        // since (a table made anew with other fields by another workstation):
        // the fields are those after it.
        int rc = sqlite3_step(stmt);
        const int fields = sqlite3_column_count(stmt);
        QStringList names;
        for (int f = 0; f < fields; ++f)
            names << sqliteFieldName(sqlite3_column_name(stmt, f));
        sink.start(names);
        std::vector<RawCell> cells(static_cast<size_t>(fields));
        RawCell* const row = cells.data();
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            for (int f = 0; f < fields; ++f) {
                RawCell& c = row[f];
                // The column's value taken once and read as it is held, without
                // the statement's checks on every call for its type, bytes and size.
                sqlite3_value* const value = sqlite3_column_value(stmt, f);
                switch (sqlite3_value_type(value)) {
                case SQLITE_NULL:
                    c.type = RawCell::Null;
                    break;
                case SQLITE_INTEGER:
                    c.type = RawCell::Integer;
                    c.kind = RawCell::NumberKind;
                    c.integer = sqlite3_value_int64(value);
                    break;
                case SQLITE_FLOAT:
                    c.type = RawCell::Real;
                    c.kind = RawCell::NumberKind;
                    c.real = sqlite3_value_double(value);
                    break;
                default: // texts, and blobs read as UTF-8 as the driver's text of them
                    c.type = RawCell::Text;
                    c.kind = RawCell::TextKind;
                    c.text = reinterpret_cast<const char*>(sqlite3_value_blob(value));
                    c.size = sqlite3_value_bytes(value);
                    break;
                }
            }
            sink.row(row);
        }
        if (rc == SQLITE_DONE)
            return RawRead::Done;
        failed = true;
        return fail(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db)));
    }

    PGconn* pg = ServerSession(handle);
    // Row by row libpq makes a result of its own for every row, which costs more
    // than reading the row: a statement whose last result was small is read as
    // one result. One not read before, or whose last result was large, is read
    // row by row, so a large list is never held twice.
    const auto last = resultBytes_.constFind(sql);
    const bool whole = last != resultBytes_.cend() && *last <= kWholeResultBytes;
    if (!pg || !sendToServer(pg, sql, params, {}, nullptr, whole))
        return RawRead::NotHandled;
    ++statementsSent_;
    QString error;
    QString errorCode;
    bool started = false;
    int fields = 0;
    std::vector<quint32> types;
    std::vector<RawCell> cells;
    std::vector<std::string> converted; // values read another way (bytea, times with a zone)
    qint64 held = 0;                    // what libpq holds of the result read whole
    auto onError = [&](const PGresult* res) {
        if (error.isEmpty()) {
            error = QString::fromUtf8(pq::PQresultErrorMessage(res)).trimmed();
            errorCode = QString::fromUtf8(pq::PQresultErrorField(res, PG_DIAG_SQLSTATE));
        }
    };
    auto onResult = [&](const PGresult* res, ExecStatusType status) {
        if (!started && status != PGRES_COMMAND_OK) {
            started = true;
            const QStringList names = fieldsOf(res, &types);
            fields = int(types.size());
            cells.resize(size_t(fields));
            converted.resize(size_t(fields));
            sink.start(names);
        }
        if (!error.isEmpty())
            return;
        // A result of one row, or (read whole) of them all.
        const int rows = status == PGRES_COMMAND_OK ? 0 : pq::PQntuples(res);
        held += qint64(rows) * fields * qint64(2 * sizeof(void*) + 1);
        RawCell* const row = cells.data();
        for (int r = 0; r < rows; ++r) {
            for (int f = 0; f < fields; ++f) {
                RawCell& c = row[f];
                if (pq::PQgetisnull(res, r, f)) {
                    c.type = RawCell::Null;
                    continue;
                }
                const char* s = pq::PQgetvalue(res, r, f);
                const int len = pq::PQgetlength(res, r, f);
                held += len;
                c.type = RawCell::Text;
                c.kind = RawCell::TextKind;
                c.text = s;
                c.size = len;
                switch (types[size_t(f)]) {
                case Int8Oid:
                case Int2Oid:
                case Int4Oid:
                case OidOid:
                case Float4Oid:
                case Float8Oid:
                case NumericOid:
                    readNumber(types[size_t(f)], s, len, &c);
                    break;
                case BoolOid:
                    c.type = RawCell::Integer;
                    c.integer = s[0] == 't' ? 1 : 0;
                    break;
                case DateOid:
                    c.kind = RawCell::DateKind;
                    if (!isIsoDate(s, len))
                        c.type = RawCell::Null; // infinity, dates before the common era: no date to the driver either
                    break;
                case TimestampOid:
                    c.kind = RawCell::DateTimeKind;
                    if (!isIsoDate(s, len))
                        c.type = RawCell::Null;
                    else
                        c.size = std::min(len, 19);
                    break;
                case TimeOid:
                    c.size = std::min(len, 8);
                    break;
                case TimestampTzOid:
                case TimeTzOid: {
                    // The driver gives these in the workstation's time zone.
                    c.kind = types[size_t(f)] == TimestampTzOid ? RawCell::DateTimeKind : RawCell::TextKind;
                    const QString value = QString::fromUtf8(s, len);
                    QString local;
                    if (types[size_t(f)] == TimestampTzOid) {
                        QString iso = value;
                        if (iso.size() > 10 && iso[10] == u' ')
                            iso[10] = u'T';
                        if (iso.size() >= 3 && (iso.at(iso.size() - 3) == u'+' || iso.at(iso.size() - 3) == u'-'))
                            iso += QStringLiteral(":00");
                        const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
                        local = t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
                    } else {
                        local = value.left(8);
                    }
                    converted[size_t(f)] = local.toStdString();
                    c.text = converted[size_t(f)].data();
                    c.size = qint32(converted[size_t(f)].size());
                    if (local.isEmpty())
                        c.type = RawCell::Null;
                    break;
                }
                case ByteaOid: {
                    size_t n = 0;
                    unsigned char* bytes = pq::PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
                    converted[size_t(f)].assign(reinterpret_cast<const char*>(bytes), n);
                    pq::PQfreemem(bytes);
                    c.text = converted[size_t(f)].data();
                    c.size = qint32(n);
                    break;
                }
                default:
                    break;
                }
            }
            sink.row(row);
        }
    };
    takeResults(pg, onError, onResult);
    if (!error.isEmpty())
        return fail(error, errorCode);
    if (!started)
        sink.start({});
    if (resultBytes_.size() >= 256 && !resultBytes_.contains(sql))
        resultBytes_.clear();
    resultBytes_.insert(sql, held);
    return RawRead::Done;
}

} // namespace temvora
