// The writes every bill save shares: drawing row numbers from T_SysNo and
// inserting many rows a statement, both inside the caller's
// transaction, and a bill condition whose values are bound (date bounds as ISO
// texts, the to-date covering its whole day).
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace temvora {

// count numbers of a T_SysNo key, drawn on conn (inside the caller's
// transaction, so a rolled-back save gives them back). False with *error. The
// counter's row stays locked until the commit, and every save of the kind waits
// for it: a save draws its numbers once its claims are made, just before it
// writes its rows, so that the wait lasts no longer than those writes.
bool DrawBillNumbers(Connection& conn, const QString& key, int count, QStringList* out, QString* error);

// Locks the assets a save is about to change, in the order of their ids, before
// it changes any of them: two saves that meet on the same assets then wait one for
// the other instead of each holding some and waiting for the rest, which the server
// ends by failing one of them. A file database needs nothing: the save's write
// lock holds the whole file. False with *error.
bool LockBillAssets(Connection& conn, QStringList assetIds, QString* error);

// Inserts the rows (values in the order of columns, "fID, fFID, ...") into
// table, many rows a statement (core/RowWriter.h). False with *error at the first
// failure; the caller rolls back.
bool InsertBillRows(Connection& conn, const QString& table, const QString& columns,
                    const std::vector<QVariantList>& rows, QString* error);

// The end of a bill save once every row is written: commits tx and gives out
// ok with the bill's number, or failed(the engine's text) when the commit fails.
// out is the save's result (ok, billId), failed the save's own failure path.
template <typename Result, typename Failed>
Result CommitBillSave(JoinedTransaction& tx, Connection& conn, Result& out, const QString& billId, Failed&& failed)
{
    if (!tx.commit())
        return failed(conn.lastError());
    out.ok = true;
    out.billId = billId;
    return out;
}

// Deleting a bill from its list: only a header that no row names, and (with a
// closed flag) only while it is open, both checked inside the delete's transaction.
enum class BillDeleteOutcome { Deleted, Gone, Closed, HasRows, Failed };
struct BillTables {
    const char* header;      // "tAssetQuit"
    const char* rows;        // "tAssetQuitDet"
    const char* rowBill;     // the rows' column naming the bill, "fFID"
    const char* closedFlag;  // the header's closed flag, "" when the bill has none
};
BillDeleteOutcome DeleteEmptyBill(Connection& conn, const BillTables& tables, const QString& billId, QString* error);

// The where part of a bill list, term by term, every value bound.
class BillCondition {
public:
    // column = value, when value is not empty (compared exactly, not trimmed).
    BillCondition& equals(const QString& column, const QString& value);
    // column on or after the day (a text date column "yyyy-MM-dd..."); no term for an invalid date.
    BillCondition& fromDay(const QString& column, const QDate& day);
    // column before the day after, so the whole day counts; no term for an invalid date.
    BillCondition& throughDay(const QString& column, const QDate& day);
    // " where a and b ..." or "" without terms.
    BoundStatement where() const;
    bool isEmpty() const { return terms_.isEmpty(); }

private:
    QStringList terms_;
    QVariantList values_;
};

} // namespace temvora
