// Whole-row reads and inserts.
#include "core/TableRow.h"

#include "core/BoundStatement.h"

#include <algorithm>

namespace temvora {

// Finds the columns of a row by name and moves whole rows between a table and memory. The names
// and values run in parallel, so the position index() finds in one serves for the other, and get,
// text and set all rest on it. ReadTableRows fills both lists, a caller may change values through
// set, and InsertTableRow writes them back in the same order.
int TableRow::index(const QString& name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableRow::get(const QString& name) const
{
    const int i = index(name);
    return i < 0 ? QVariant() : values[size_t(i)];
}

QString TableRow::text(const QString& name) const
{
    const QVariant v = get(name);
    return v.isNull() ? QString() : v.toString();
}

void TableRow::set(const QString& name, const QVariant& value)
{
    const int i = index(name);
    if (i >= 0)
        values[size_t(i)] = value;
}

bool ReadTableRows(Connection& conn, const QString& table, const QString& keyColumn, const QStringList& keys,
                   std::vector<TableRow>* rows, QString* error)
{
    rows->clear();
    const Recordset rs = conn.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                                        .arg(table, keyColumn, InListMarks(keys.size())),
                                    QVariantList(keys.begin(), keys.end()));
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    std::vector<TableRow> found(size_t(rs.recordCount()));
    for (int r = 0; r < rs.recordCount(); ++r) {
        found[size_t(r)].names = rs.fieldNames();
        rs.rowValues(r, found[size_t(r)].values);
    }
    // The database may return the rows in any order, so they are picked again key by key. The
    // comparison is exact, case included, and a key given twice yields its row twice.
    for (const QString& key : keys) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const TableRow& row) { return row.text(keyColumn) == key; });
        if (it == found.end()) {
            if (error)
                *error = QStringLiteral("%1: %2 = %3 not found").arg(table, keyColumn, key);
            return false;
        }
        rows->push_back(*it);
    }
    return true;
}

bool InsertTableRow(Connection& conn, const QString& table, const TableRow& row, QString* error)
{
    // Placeholders can stand only for values, so the table and column names go into the text
    // itself. There must be one value for each name.
    if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, row.names.join(QLatin1Char(',')), InListMarks(qsizetype(row.values.size()))),
                   QVariantList(row.values.begin(), row.values.end()))) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

} // namespace temvora
