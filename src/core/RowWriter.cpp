// Multi-row INSERT statements for many new rows of one table.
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
        const int maxValues = conn_.isSqlite() ? kMaxValuesSqlite : kMaxValuesPostgres;
        rowsPerStatement_ = std::clamp(maxValues / int(columns.size()), 1, kMaxRowsPerStatement);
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
    return true;
}

} // namespace temvora
