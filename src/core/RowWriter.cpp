// Multi-row INSERT statements for many new rows of one table, and multi-row
// UPDATE statements for many existing rows found by key.
#include "core/RowWriter.h"

#include <algorithm>

namespace temvora {

namespace {
// PostgreSQL: one round trip per statement, so many rows to a statement (below
// its limit of 65,535 bound values). SQLite has no round trips, and a statement
// of tens of thousands of values costs far more per row than small ones
// measured: a few rows a statement, within the 999 values every SQLite accepts.
constexpr int kMaxValuesPostgres = 30000;
constexpr int kMaxValuesSqlite = 999;
constexpr int kMaxRowsPerStatement = 250;

int rowsPerStatement(const Connection& conn, int valuesPerRow)
{
    const int maxValues = conn.isSqlite() ? kMaxValuesSqlite : kMaxValuesPostgres;
    return std::clamp(maxValues / std::max(valuesPerRow, 1), 1, kMaxRowsPerStatement);
}
} // namespace

RowWriter::RowWriter(Connection& conn, const QString& table) : conn_(conn), table_(table) {}

bool RowWriter::add(const QStringList& columns, const QVariantList& values)
{
    if (columns.isEmpty() || columns.size() != values.size()) {
        error_ = QStringLiteral("A row for %1 has %2 columns and %3 values.").arg(table_).arg(columns.size()).arg(values.size());
        return false;
    }
    if (columns != columns_) {
        if (!flush())
            return false;
        columns_ = columns;
        rowsPerStatement_ = rowsPerStatement(conn_, int(columns.size()));
    }
    pending_ += values;
    ++pendingRows_;
    return pendingRows_ < rowsPerStatement_ || send();
}

bool RowWriter::flush()
{
    return pendingRows_ == 0 || send();
}

bool RowWriter::send()
{
    const QString row = QLatin1Char('(') + QStringList(columns_.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(table_, columns_.join(QLatin1Char(',')),
                                 QStringList(pendingRows_, row).join(QLatin1Char(',')));
    const int rows = pendingRows_;
    QVariantList values;
    values.swap(pending_);
    pendingRows_ = 0;
    ++statements_;
    // A full statement's text repeats, so the connection's kept statement serves it.
    if (!conn_.exec(sql, values)) {
        error_ = conn_.lastError();
        return false;
    }
    rowsWritten_ += rows;
    conn_.noteRowsAdded(table_, rows);
    return true;
}

RowUpdater::RowUpdater(Connection& conn, const QString& table, const QString& keyColumn, const QString& assignments,
                       int valuesPerRow)
    : conn_(conn), table_(table), keyColumn_(keyColumn), assignments_(assignments), valuesPerRow_(valuesPerRow),
      rowsPerStatement_(rowsPerStatement(conn, valuesPerRow + 1))
{
}

bool RowUpdater::add(const QVariant& key, const QVariantList& values)
{
    if (values.size() != valuesPerRow_) {
        error_ = QStringLiteral("A change of %1 has %2 values instead of %3.").arg(table_).arg(values.size()).arg(valuesPerRow_);
        return false;
    }
    pending_ << key;
    pending_ += values;
    ++pendingRows_;
    return pendingRows_ < rowsPerStatement_ || send();
}

bool RowUpdater::flush()
{
    return pendingRows_ == 0 || send();
}

bool RowUpdater::send()
{
    const QString row = QLatin1Char('(') + QStringList(valuesPerRow_ + 1, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const QString sql = QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %1.%4 = v.column1")
                            .arg(table_, assignments_, QStringList(pendingRows_, row).join(QLatin1Char(',')), keyColumn_);
    QVariantList values;
    values.swap(pending_);
    pendingRows_ = 0;
    ++statements_;
    int changed = 0;
    if (!conn_.exec(sql, values, &changed)) {
        error_ = conn_.lastError();
        return false;
    }
    rowsChanged_ += changed;
    conn_.noteRowsChanged(table_, changed);
    return true;
}

} // namespace temvora
