// Statements with values on the PostgreSQL server, sent through libpq on the
// session of QtSql's connection with every value a parameter of its own. QtSql's
// driver spells each value as a quoted literal into an EXECUTE statement; here
// no value is ever part of a statement's text, so no text can end a statement
// early or change what it does.
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/LibPq.h"
#include "core/Log.h"
#include "core/RawStatement.h"
#include "core/ServerValues.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <memory>
#include <mutex>
#include <vector>

namespace temvora {

namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The most values whose types fit the server's description of a statement as
// libpq reads it (4 bytes each in a message of at most 30,000).
constexpr int kDescribedValues = 7000;

// A failure as QtSql's driver reports it: the session's message with the
// state in brackets, and the state as the error's code.
QSqlError serverError(PGconn* pg, const PGresult* res, const char* what)
{
    const QString state = res ? QString::fromLatin1(pq::PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    QString message = QString::fromUtf8(pq::PQerrorMessage(pg));
    if (res)
        message += QStringLiteral("(%1)").arg(state);
    return QSqlError(QCoreApplication::translate("QPSQLResult", what), message, QSqlError::StatementError, state);
}

} // namespace

namespace {

class HeldRowsResult final : public QSqlResult {
public:
    HeldRowsResult(const QSqlDriver* driver, Recordset rows) : QSqlResult(driver), rows_(std::move(rows))
    {
        setForwardOnly(true);
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        // Each field's type as the driver tells it, from the first value that is
        // not null: a NUMERIC kept as its exact digits is a number all the same,
        // so a reader that asks the field's type takes it as one.
        const int rowCount = rows_.recordCount();
        const int fieldCount = rows_.fieldCount();
        std::vector<QMetaType> types(static_cast<size_t>(fieldCount));
        for (int f = 0; f < fieldCount; ++f)
            types[size_t(f)] = rowCount > 0 ? rows_.valueAt(0, f).metaType() : QMetaType();
        std::vector<char> known(static_cast<size_t>(fieldCount), 0);
        std::vector<Recordset::StoredCell> cells(static_cast<size_t>(fieldCount));
        for (int r = 0, left = fieldCount; r < rowCount && left > 0; ++r) {
            rows_.rowCells(r, cells.data());
            for (int f = 0; f < fieldCount; ++f) {
                if (known[size_t(f)] || cells[size_t(f)].type == Recordset::StoredCell::Null)
                    continue;
                types[size_t(f)] = cells[size_t(f)].type == Recordset::StoredCell::Decimal
                                       ? QMetaType::fromType<double>()
                                       : rows_.valueAt(r, f).metaType();
                known[size_t(f)] = 1;
                --left;
            }
        }
        for (int f = 0; f < fieldCount; ++f)
            fields_.append(QSqlField(rows_.fieldName(f), types[size_t(f)]));
    }

protected:
    QVariant data(int field) override { return rows_.valueAt(at(), field); }
    bool isNull(int field) override { return rows_.valueAt(at(), field).isNull(); }
    bool reset(const QString&) override { return false; }
    bool fetch(int row) override
    {
        if (row < 0 || row >= rows_.recordCount())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(rows_.recordCount() - 1); }
    int size() override { return -1; } // as a forward-only query of the driver's tells
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return fields_; }

private:
    Recordset rows_;
    QSqlRecord fields_;
};

} // namespace

QSqlResult* HeldRows(const QSqlDriver* driver, Recordset rows)
{
    return new HeldRowsResult(driver, std::move(rows));
}

PGconn* ServerSession(const QVariant& handle)
{
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // Without libpq's functions every statement goes through QtSql's driver.
    QString missing;
    if (!pq::Load(&missing)) {
        static std::once_flag told;
        std::call_once(told, [&] { qCWarning(lcDb).noquote() << "libpq cannot be loaded:" << missing; });
        return nullptr;
    }
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    if (!pg || pq::PQstatus(pg) != CONNECTION_OK || pq::PQisBusy(pg) || pq::PQtransactionStatus(pg) == PQTRANS_ACTIVE)
        return nullptr;
    return pg;
}

bool Connection::prepareOnServer(PGconn* pg, KeptStatement& k, int values, QSqlError* failure)
{
    int placeholders = 0;
    const std::string statement = NumberedPlaceholders(k.sql, &placeholders);
    if (placeholders != values)
        return false;
    k.name = QByteArrayLiteral("temvora_") + QByteArray::number(++keptNames_);
    const Result made(pq::PQprepare(pg, k.name.constData(), statement.c_str(), placeholders, nullptr), pq::ClearResult);
    if (pq::PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        *failure = serverError(pg, made.get(), "Unable to prepare statement");
        return false;
    }
    // What the server made of the placeholders: each value is written for its
    // parameter's type, as the literal QtSql's driver writes would have been
    // taken for it. libpq reads the server's description of them in one message
    // of at most 30,000 bytes (and loses the session over a longer one), so the
    // types of more values than that holds come from the session's own list of
    // its statements, and the result's fields stay unknown.
    auto refused = [&](const PGresult* res) {
        *failure = serverError(pg, res, "Unable to prepare statement");
        pq::PQclear(pq::PQexec(pg, (QByteArrayLiteral("DEALLOCATE ") + k.name).constData()));
        return false;
    };
    if (placeholders > kDescribedValues) {
        const char* name = k.name.constData();
        const Result listed(pq::PQexecParams(pg, "SELECT parameter_types::oid[]::text FROM pg_prepared_statements WHERE name = $1",
                                         1, nullptr, &name, nullptr, nullptr, 0),
                            pq::ClearResult);
        if (pq::PQresultStatus(listed.get()) != PGRES_TUPLES_OK || pq::PQntuples(listed.get()) != 1)
            return refused(listed.get());
        // "{23,1043,...}"
        const QByteArray types = QByteArray(pq::PQgetvalue(listed.get(), 0, 0)).mid(1).chopped(1);
        for (const QByteArray& type : types.split(','))
            k.paramTypes.push_back(type.toUInt());
        k.fieldsKnown = false;
        return int(k.paramTypes.size()) == placeholders;
    }
    const Result described(pq::PQdescribePrepared(pg, k.name.constData()), pq::ClearResult);
    if (pq::PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        return refused(described.get());
    for (int i = 0; i < pq::PQnparams(described.get()); ++i)
        k.paramTypes.push_back(pq::PQparamtype(described.get(), i));
    for (int f = 0; f < pq::PQnfields(described.get()); ++f) {
        k.resultNames << QString::fromUtf8(pq::PQfname(described.get(), f));
        k.resultTypes.push_back(pq::PQftype(described.get(), f));
    }
    return true;
}

bool Connection::refusesValues(const QString& sql, const QVariantList& params)
{
    if (!isPostgres())
        return false;
    const int at = FirstTextWithNul(params);
    if (at < 0)
        return false;
    const QString column = PlaceholderColumn(sql, at);
    const QString field = column.isEmpty() ? Tr2("第 %1 个值", "value %1").arg(at + 1) : column;
    lastFault_ = DbFault::Refused;
    lastErrorCode_ = QStringLiteral("22021"); // the server's state for a character its texts cannot hold
    lastDriverError_.clear();
    lastError_ = Tr2("“%1”的文字中有空字符（U+0000），数据库服务器不能保存这样的文字，本次操作未能进行。请删去这个字符后再试。",
                     "The text for %1 holds a null character (U+0000), which the database server cannot store; "
                     "the work was not done. Please remove the character and try again.")
                     .arg(field);
    return true;
}

RawRead Connection::execOnServer(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    clearError();
    if (!ensureOpen())
        return RawRead::Failed;
    if (refusesValues(sql, params))
        return RawRead::Failed;
    PGconn* pg = ServerSession(database().driver()->handle());
    if (!pg)
        return RawRead::NotHandled;
    QSqlError failure;
    KeptStatement* kept = keptStatement(sql, pg, [&](KeptStatement& k) {
        return prepareOnServer(pg, k, int(params.size()), &failure);
    });
    if (!kept) {
        if (failure.type() == QSqlError::NoError)
            return RawRead::NotHandled;
        setError(failure);
        return RawRead::Failed;
    }
    ServerParams values;
    if (!values.set(params, &kept->paramTypes)) {
        doneWith(kept, false);
        return RawRead::NotHandled;
    }
    ++statementsSent_;
    const Result res(pq::PQexecPrepared(pg, kept->name.constData(), values.count(), values.values(), values.lengths(),
                                    values.formats(), 0),
                     pq::ClearResult);
    const ExecStatusType status = pq::PQresultStatus(res.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (rowsAffected)
            *rowsAffected = QByteArray(pq::PQcmdTuples(res.get())).toInt();
        doneWith(kept, false);
        return RawRead::Done;
    }
    failure = serverError(pg, res.get(), "Unable to create query");
    // One that failed is prepared afresh next time: the tables may have changed
    // under it.
    doneWith(kept, true);
    setError(failure);
    return RawRead::Failed;
}

} // namespace temvora
