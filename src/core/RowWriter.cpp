// Multi-row INSERT statements for many new rows of one table.
#include "core/RowWriter.h"

#include <algorithm>

namespace temvora {

namespace {
// Below SQLite's (32,766) and PostgreSQL's (65,535) limits on bound values of one
// statement; more rows than this to a statement gain nothing measurable.
constexpr int kMaxValuesPerStatement = 30000;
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
        rowsPerStatement_ = std::clamp(kMaxValuesPerStatement / int(columns.size()), 1, kMaxRowsPerStatement);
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
