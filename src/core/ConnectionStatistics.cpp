// Keeping the planner's figures of the tables a bulk write fills up to date
// (see Connection::noteRowsAdded).
#include "core/Connection.h"

#include <QtGlobal>
#include <algorithm>

namespace temvora {

namespace {
// Writes below this many rows to a table in one transaction cost nothing: not
// even a look at the table's figures.
constexpr qint64 kCountedFrom = 50;
// A table grown inside the transaction is analysed there once the rows added
// reach what its figures count, and at least this many: below it a scan of the
// table costs no more than the look-ups by the index would.
constexpr qint64 kGrownFrom = 1000;
// The statistics target of an analysis inside the transaction (the server's
// default is 100: 30,000 rows sampled).
constexpr int kGrowingSample = 10;

// After the commit, as the server's own analysis would after its default
// threshold: fifty rows and a tenth of the table.
bool fellBehind(qint64 written, qint64 counted)
{
    return written >= kCountedFrom + std::max<qint64>(counted, 0) / 10;
}
} // namespace

void Connection::noteRowsAdded(const QString& table, qint64 rows)
{
    noteWrites(table, rows, 0);
}

void Connection::noteRowsChanged(const QString& table, qint64 rows, const QStringList& columns)
{
    TableWrites* w = noteWrites(table, 0, rows);
    if (!w || w->everyColumn)
        return;
    if (columns.isEmpty()) {
        w->everyColumn = true;
        w->columns.clear();
        return;
    }
    for (const QString& c : columns)
        if (!w->columns.contains(c, Qt::CaseInsensitive))
            w->columns << c;
}

Connection::TableWrites* Connection::noteWrites(const QString& table, qint64 added, qint64 changed)
{
    if (!isPostgres() || !inTransaction_ || abandoned_ || added + changed <= 0)
        return nullptr;
    TableWrites& w = writes_[table.toLower()];
    w.added += added;
    w.written += added + changed;
    if (added > 0) {
        w.everyColumn = true;
        w.columns.clear();
    }
    if (w.written < kCountedFrom)
        return &w;
    if (w.counted < 0) {
        // The figures as the last analysis left them (-1: never analysed).
        const QString saved = lastError_, savedCode = lastErrorCode_, savedDriver = lastDriverError_;
        const DbFault savedFault = lastFault_;
        const qint64 sent = statementsSent_;
        const QVariant counted =
            scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)"), {table.toLower()});
        statementsSent_ = sent;
        lastError_ = saved;
        lastErrorCode_ = savedCode;
        lastDriverError_ = savedDriver;
        lastFault_ = savedFault;
        w.counted = counted.isValid() && !counted.isNull() ? std::max<qint64>(qint64(counted.toDouble()), 0) : 0;
    }
    if (w.added == 0 || w.added < std::max(kGrownFrom, w.counted))
        return &w;
    QString failure;
    if (analyseQuietly({table}, true, &failure)) {
        w.counted += w.added;
        w.added = 0;
        w.written = 0;
        w.everyColumn = false;
    } else {
        // The look-ups go on with the old plans, which is slower, not wrong; the
        // next rows try again only once the table has doubled once more.
        w.counted += w.added;
        w.added = 0;
        qWarning("Analysing %s inside the transaction failed: %s", qPrintable(table), qPrintable(failure));
    }
    return &w;
}

bool Connection::analyseQuietly(const QStringList& tables, bool inTransaction, QString* failure)
{
    const QString saved = lastError_, savedCode = lastErrorCode_, savedDriver = lastDriverError_;
    const DbFault savedFault = lastFault_;
    const qint64 sent = statementsSent_;
    // SKIP_LOCKED: a table another session is analysing (the server's own
    // analysis, another workstation's import) is left out rather than waited for.
    const QString analyse = QStringLiteral("ANALYZE (SKIP_LOCKED) ") + tables.join(QStringLiteral(", "));
    bool ok = false;
    if (!inTransaction) {
        ok = execRaw(analyse);
    } else if (execRaw(QStringLiteral("SAVEPOINT tv_statistics"))) {
        // A failed analysis must not take the caller's transaction with it. The
        // plans of a growing table need its size and the spread of its values,
        // which a sample of a tenth the usual size gives at a tenth of the cost;
        // the analysis after the commit takes the full sample.
        ok = execRaw(QStringLiteral("SET LOCAL default_statistics_target = %1").arg(kGrowingSample)) &&
             execRaw(analyse) && execRaw(QStringLiteral("SET LOCAL default_statistics_target TO DEFAULT")) &&
             execRaw(QStringLiteral("RELEASE SAVEPOINT tv_statistics"));
        if (!ok && !abandoned_) {
            const QString why = lastError_;
            execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT tv_statistics"));
            execRaw(QStringLiteral("RELEASE SAVEPOINT tv_statistics"));
            lastError_ = why;
        }
    }
    if (!ok && failure)
        *failure = lastError_;
    statementsSent_ = sent;
    // A session lost meanwhile is the caller's to find: its next statement
    // reports it.
    if (!abandoned_) {
        lastError_ = saved;
        lastErrorCode_ = savedCode;
        lastDriverError_ = savedDriver;
        lastFault_ = savedFault;
    }
    return ok;
}

void Connection::refreshWrittenTables()
{
    QStringList behind;
    for (auto it = writes_.cbegin(); it != writes_.cend(); ++it)
        if (fellBehind(it->written, it->counted))
            behind << (it->everyColumn || it->columns.isEmpty()
                           ? it.key()
                           : it.key() + QStringLiteral(" (") + it->columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    writes_.clear();
    if (behind.isEmpty())
        return;
    std::sort(behind.begin(), behind.end());
    QString failure;
    // The write itself is committed; figures that could not be brought up to
    // date now are the server's own analysis's to bring.
    if (!analyseQuietly(behind, false, &failure))
        qWarning("Analysing %s after the commit failed: %s", qPrintable(behind.join(QStringLiteral(", "))),
                 qPrintable(failure));
}

bool Connection::withIndexScans(const std::function<bool()>& read)
{
    if (!isPostgres() || !inTransaction_)
        return read();
    // SET LOCAL lasts to the end of the transaction: it is put back at once, so
    // no other statement of the caller's is planned without its scans.
    if (!execRaw(QStringLiteral("SET LOCAL enable_seqscan = off")))
        return false;
    const bool ok = read();
    const QString why = lastError_, whyCode = lastErrorCode_, whyDriver = lastDriverError_;
    const DbFault whyFault = lastFault_;
    const bool reset = execRaw(QStringLiteral("SET LOCAL enable_seqscan TO DEFAULT"));
    if (!ok) {
        lastError_ = why;
        lastErrorCode_ = whyCode;
        lastDriverError_ = whyDriver;
        lastFault_ = whyFault;
    }
    return ok && reset;
}

bool Connection::refreshStatistics(const QStringList& tables)
{
    if (!isPostgres())
        return true;
    const QString analyse = tables.isEmpty() ? QStringLiteral("ANALYZE")
                                             : QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", "));
    return execRaw(analyse);
}

} // namespace temvora
