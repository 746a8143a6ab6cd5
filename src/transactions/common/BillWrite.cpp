// Shared writes of the bill saves.
#include "transactions/common/BillWrite.h"

#include "core/SerialNumbers.h"

namespace temvora {

bool DrawBillNumbers(Connection& conn, const QString& key, int count, QStringList* out, QString* error)
{
    out->clear();
    out->reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString number = GetNextSerialNo(conn, key, true, error);
        if (number.isEmpty())
            return false;
        out->append(number);
    }
    return true;
}

bool InsertBillRows(Connection& conn, const QString& table, const QString& columns,
                    const std::vector<QVariantList>& rows, QString* error)
{
    QStringList marks;
    for (qsizetype i = 0, n = columns.count(QLatin1Char(',')) + 1; i < n; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QStringLiteral(", ")));
    for (const QVariantList& row : rows) {
        if (!conn.exec(sql, row)) {
            *error = conn.lastError();
            return false;
        }
    }
    conn.noteRowsAdded(table, qint64(rows.size()));
    return true;
}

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
        values_ << day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *this;
}

BillCondition& BillCondition::throughDay(const QString& column, const QDate& day)
{
    if (day.isValid()) {
        terms_ << column + QStringLiteral(" < ?");
        values_ << day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *this;
}

BoundStatement BillCondition::where() const
{
    if (terms_.isEmpty())
        return BoundStatement();
    return BoundStatement(QStringLiteral(" where ") + terms_.join(QStringLiteral(" and ")), values_);
}

} // namespace temvora
