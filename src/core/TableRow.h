// Whole rows of a table as read (SELECT *), by column name, and written back as
// new rows: copying an asset into a new one keeps every column the table has,
// whatever they are, and changes only those named.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace temvora {

struct TableRow {
    QStringList names;
    std::vector<QVariant> values;

    int index(const QString& name) const;          // case-insensitive; -1 when absent
    QVariant get(const QString& name) const;       // invalid when absent
    QString text(const QString& name) const;       // Null as ""
    void set(const QString& name, const QVariant& value); // ignored when absent
};

// The rows of table whose keyColumn is one of keys, in the order of keys. False
// with *error when the read fails or a key has no row.
bool ReadTableRows(Connection& conn, const QString& table, const QString& keyColumn, const QStringList& keys,
                   std::vector<TableRow>* rows, QString* error);
// INSERT of every column of the row.
bool InsertTableRow(Connection& conn, const QString& table, const TableRow& row, QString* error);

} // namespace temvora
