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

} // namespace temvora
