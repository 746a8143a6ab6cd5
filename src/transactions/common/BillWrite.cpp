// Shared writes of the bill saves.
#include "transactions/common/BillWrite.h"

#include "core/RowWriter.h"
#include "core/SerialNumbers.h"

#include <QSqlQuery>

namespace temvora {

// Carries the database steps that bill saves and deletions have in common, on a connection the
// caller supplies. Number drawing, asset locking and row insertion leave commit and rollback to
// the caller, while DeleteEmptyBill opens and commits a transaction of its own. Failures come back
// as a result plus a text in *error. BillCondition stands apart: it gathers terms and values side
// by side for a list query.
bool DrawBillNumbers(Connection& conn, const QString& key, int count, QStringList* out, QString* error)
{
    out->clear();
    if (count <= 0)
        return true;
    // One draw for the whole block: the counter's row is read and stored once.
    *out = DrawSerialNos(conn, key, count, error);
    // A short draw counts as failure, so the caller never numbers its rows from an incomplete
    // block.
    return out->size() == count;
}

bool LockBillAssets(Connection& conn, QStringList assetIds, QString* error)
{
    if (!conn.isPostgres())
        return true;
    // Trimming comes before the blank and duplicate removal, so " A1" and "A1" become one id.
    for (QString& id : assetIds)
        id = id.trimmed();
    assetIds.removeAll(QString());
    // Sorting the whole list before it is cut keeps one order across the statements too: 1200 ids
    // go as 500, 500 and 200, each part following the last.
    assetIds.sort();
    assetIds.removeDuplicates();
    constexpr qsizetype chunk = 500;
    for (qsizetype start = 0; start < assetIds.size(); start += chunk) {
        const QStringList part = assetIds.mid(start, chunk);
        QVariantList values(part.cbegin(), part.cend());
        // The rows are locked as the sort hands them out, in id order.
        if (!conn.select(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fAssetId IN (%1) ORDER BY fAssetId")
                                 .arg(InListMarks(part.size()))
                             + conn.dialect().forUpdate(),
                         values, [](QSqlQuery& q) {
                             // The rows are only stepped through; their values are not needed.
                             while (q.next()) {
                             }
                             return true;
                         })) {
            *error = conn.lastError();
            return false;
        }
    }
    return true;
}

bool InsertBillRows(Connection& conn, const QString& table, const QString& columns,
                    const std::vector<QVariantList>& rows, QString* error)
{
    // Many rows a statement: a bill of many lines costs a few statements.
    QStringList names = columns.split(QLatin1Char(','));
    // Splitting "fID, fFID" at the comma leaves a blank before the second name.
    for (QString& n : names)
        n = n.trimmed();
    RowWriter writer(conn, table);
    for (const QVariantList& row : rows) {
        if (!writer.add(names, row)) {
            *error = writer.lastError();
            return false;
        }
    }
    // Rows may still be waiting in the writer after the last add, so a failure can first show up
    // here.
    if (!writer.flush()) {
        *error = writer.lastError();
        return false;
    }
    return true;
}

// Each refusal returns before the commit, and *error is filled only for Failed. The header is read
// first, so a missing bill gives Gone rather than HasRows.
BillDeleteOutcome DeleteEmptyBill(Connection& conn, const BillTables& t, const QString& billId, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    const auto failed = [&] {
        *error = conn.lastError();
        return BillDeleteOutcome::Failed;
    };
    if (!tx.isActive())
        return failed();
    const QString flag = QString::fromLatin1(t.closedFlag);
    // A bill without a closed flag selects fID instead, so the same query still tells whether the
    // header exists.
    const Recordset head = conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE fID = ?")
                                          .arg(flag.isEmpty() ? QStringLiteral("fID") : flag, QLatin1String(t.header)),
                                      {billId});
    if (!head.isOpen()) {
        *error = head.error();
        return BillDeleteOutcome::Failed;
    }
    if (head.recordCount() == 0)
        return BillDeleteOutcome::Gone;
    if (!flag.isEmpty() && head.number(flag, 0) != 0)
        return BillDeleteOutcome::Closed;
    const QVariant rows = conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(t.rows), QLatin1String(t.rowBill)), {billId});
    if (!rows.isValid())
        return failed();
    if (rows.toLongLong() > 0)
        return BillDeleteOutcome::HasRows;
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE fID = ?").arg(QLatin1String(t.header)), {billId}) || !tx.commit())
        return failed();
    return BillDeleteOutcome::Deleted;
}

// Each term adds one mark and one value together, which keeps the positional values matched to
// their marks.
BillCondition& BillCondition::equals(const QString& column, const QString& value)
{
    if (!value.isEmpty()) {
        terms_ << column + QStringLiteral(" = ?");
        values_ << value;
    }
    return *this;
}

BillCondition& BillCondition::fromDay(const QString& column, const QDate& day)
{
    if (day.isValid()) {
        terms_ << column + QStringLiteral(" >= ?");
        // ISO texts sort as dates do, and "2024-03-31 08:00" is greater than the bare
        // "2024-03-31", so times on the first day are included.
        values_ << day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *this;
}

BillCondition& BillCondition::throughDay(const QString& column, const QDate& day)
{
    if (day.isValid()) {
        terms_ << column + QStringLiteral(" < ?");
        // For 2024-03-31 the bound is "2024-04-01", so "2024-03-31 18:05" still passes.
        values_ << day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *this;
}

BoundStatement BillCondition::where() const
{
    if (terms_.isEmpty())
        return BoundStatement();
    // The leading blank lets the text follow directly after a table name.
    return BoundStatement(QStringLiteral(" where ") + terms_.join(QStringLiteral(" and ")), values_);
}

} // namespace temvora
