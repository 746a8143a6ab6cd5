// Writing many new rows into one table: the way every save, posting or import
// that inserts more than a handful of rows does it (batch saves of assets, the
// bills of scrapping, transfer, lending and consumables, the file imports).
//
// Rows are queued and sent as multi-row INSERT statements (PostgreSQL: up to 250
// rows or 30,000 values a statement; SQLite: up to 999 values), and a statement
// of the same shape is prepared once and reused. Every value is a
// bound parameter. The writer opens no transaction: the caller holds the one the
// rows belong to and commits or rolls back after flush(); a failed statement
// leaves that transaction to be rolled back. Numbers the rows need are drawn
// beforehand in blocks (DrawSerialNos, DrawBarcodes in core/SerialNumbers.h)
// and the clock read once, so the whole write costs a few statements, not a few
// per row.
//
//   Transaction tx(conn, Transaction::Immediate);
//   const QStringList ids = DrawSerialNos(conn, QStringLiteral("tScrapReport"), n, &error);
//   RowWriter rows(conn, QStringLiteral("tScrapList"));
//   for (int i = 0; i < n; ++i)
//       if (!rows.add({QStringLiteral("fId"), QStringLiteral("fAssetId")}, {ids[i], assetIds[i]}))
//           return fail(rows.lastError());
//   if (!rows.flush() || !tx.commit())
//       return fail(conn.lastError());
//
// Rows that follow one another with the same column list go into the same
// statements; a row with another list first sends the rows queued before it, so
// the rows reach the table in the order they were added.
//
// RowUpdater is its counterpart for rows that exist: each found by its key (a
// text column), changed by the same assignments with values of its own, many rows
// a statement, so a posting that moves the stock of a thousand items costs a few
// statements, not one an item.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace temvora {

class RowWriter {
public:
    RowWriter(Connection& conn, const QString& table);
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Queues a row: column names (identifiers written in code) and their values.
    // Sends a statement when enough rows are queued; false with lastError() when
    // that statement failed, or when the counts of columns and values differ.
    bool add(const QStringList& columns, const QVariantList& values);
    // Sends the rows still queued. False with lastError() on failure.
    bool flush();

    QString lastError() const { return error_; }
    // Rows written and INSERT statements sent so far.
    int rowsWritten() const { return rowsWritten_; }
    int statements() const { return statements_; }

private:
    bool send();

    Connection& conn_;
    QString table_;
    QStringList columns_;
    QVariantList pending_; // values of the queued rows, row after row
    int pendingRows_ = 0;
    int rowsPerStatement_ = 1;
    int rowsWritten_ = 0;
    int statements_ = 0;
    QString error_;
};

// Rows are queued and sent as
//   UPDATE table SET <assignments> FROM (VALUES (?, ?, ...), ...) AS v
//   WHERE table.key = v.column1
// (both engines name the columns of a VALUES list column1, column2, ...): a
// row's key is column1 and its values column2 on. The values arrive as text, so
// an assignment casts where it means a number:
//   RowUpdater items(conn, QStringLiteral("tExpendable"), QStringLiteral("fENo"),
//                    QStringLiteral("fEQty = CAST(v.column2 AS NUMERIC)"), 1);
// Each key is queued once: two rows of one statement with the same key would
// leave it to the engine which of them changes the row.
class RowUpdater {
public:
    RowUpdater(Connection& conn, const QString& table, const QString& keyColumn, const QString& assignments,
               int valuesPerRow);
    RowUpdater(const RowUpdater&) = delete;
    RowUpdater& operator=(const RowUpdater&) = delete;

    // Queues the change of the row with this key. Sends a statement when enough
    // rows are queued; false with lastError() when that statement failed, or when
    // the count of values is not the one the assignments take.
    bool add(const QVariant& key, const QVariantList& values);
    // Sends the rows still queued. False with lastError() on failure.
    bool flush();

    QString lastError() const { return error_; }
    // Rows the statements changed, and UPDATE statements sent so far.
    int rowsChanged() const { return rowsChanged_; }
    int statements() const { return statements_; }

private:
    bool send();

    Connection& conn_;
    QString table_;
    QString keyColumn_;
    QString assignments_;
    int valuesPerRow_;
    int rowsPerStatement_;
    QVariantList pending_; // key and values of the queued rows, row after row
    int pendingRows_ = 0;
    int rowsChanged_ = 0;
    int statements_ = 0;
    QString error_;
};

} // namespace temvora
