// Set-based stock movement: one statement over the four bill kinds grouped by item
// (for the batch movement of a clicked category, one per kind grouped by
// item and bill day), the sums after the end and within the range side by side,
// merged here into each line's figures. A run reads one snapshot, so a bill
// posted meanwhile counts wholly or not at all.
#include "consumables/reports/stock/StockMovement.h"

#include "basedata/CodeTree.h"
#include "core/Connection.h"
#include "core/Recordset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace temvora {

// Works opening, increase, decrease and closing figures back from the present stock. Each Compute
// function opens a snapshot, reads its list of items or categories, gathers bill sums in a hash
// keyed by item number and joins the two in memory, so an item without bills still gets its line.
// smvFigures turns stock and sums into one line, and smvAppend adds that line to the total as it
// stores it. A failed read returns at once with the database's message and no rows. The item and
// category reports share smvItemSums and smvBatchStock, while the batch movement runs its own
// statements because it rounds money differently.
void StockFigures::add(const StockFigures& o)
{
    openQty += o.openQty;
    openMoney += o.openMoney;
    inQty += o.inQty;
    inMoney += o.inMoney;
    outQty += o.outQty;
    outMoney += o.outMoney;
    closeQty += o.closeQty;
    closeMoney += o.closeMoney;
}

namespace {

// The names go into the SQL as plain text, so they must stay constants. idColumn has to exist
// under the same name in both the line and the header table, because the joins use it on both
// sides.
struct SmvBillKind {
    const char* lines;
    const char* header;
    const char* idColumn;
    const char* dateColumn;
    const char* qtyColumn;
    bool inflow;  // goods-in raises the stock
    int outSign;  // issue and scrap add to the outflow, a count difference takes from it
};

// A count difference is booked as negative outflow. A difference of +3 after the end gives an
// outflow of -3, and adding that to a present stock of 100 makes the closing 97, the stock before
// the count raised it.
constexpr SmvBillKind kSmvKinds[] = {
    {"tExpendableRukuDet", "tExpendableRuku", "fERukuID", "fERukuDate", "fEQty", true, 0},
    {"tExpendableChukuDet", "tExpendableChuku", "fEChukuID", "fEChukuDate", "fEQty", false, 1},
    {"tExpendableBaofeiDet", "tExpendableBaofei", "fEBaofeiID", "fEBaofeiDate", "fEQty", false, 1},
    {"tExpendablePandianDet", "tExpendablePandian", "fEPandianID", "fEPandianDate", "fEDifQty", false, -1},
};

// The table list holds only the general model's names; the batch model's differ by the suffix
// alone, so tExpendableRukuDet becomes tExpendableRukuDetOrder. A new bill kind needs both tables
// named by this pattern.
QString smvTable(const char* name, StockModel model)
{
    return model == StockModel::Batch ? QString::fromLatin1(name) + QStringLiteral("Order") : QString::fromLatin1(name);
}

QString smvItemTable(StockModel model)
{
    return model == StockModel::Batch ? QStringLiteral("tExpendableOrder") : QStringLiteral("tExpendable");
}

// Zero-padded year-month-day text sorts in calendar order, which lets the SQL and the row handlers
// compare days as strings.
QString smvDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Sums of one item: goods-in and outflow (issue + scrap - count), after the end
// and within the range.
struct SmvSums {
    // gaQ and oaQ hold what lies after the end, giQ and orQ what lies within the range; in each
    // pair the first is goods-in and the second is outflow. The money fields follow the same
    // split.
    Quantity gaQ, giQ, oaQ, orQ;
    Money gaM, giM, oaM, orM;
    // Serves the batch movement, whose statements return count differences with their stored sign,
    // so the sign is turned here. smvItemSums applies it in SQL already and fills the fields
    // directly; booking its rows through here would turn the sign twice.
    void book(const SmvBillKind& kind, bool after, Quantity q, Money m)
    {
        if (kind.inflow) {
            (after ? gaQ : giQ) += q;
            (after ? gaM : giM) += m;
        } else {
            (after ? oaQ : orQ) += kind.outSign < 0 ? -q : q;
            (after ? oaM : orM) += kind.outSign < 0 ? -m : m;
        }
    }
};

// Undoes the bills after the end to reach the closing, then those of the range to reach the
// opening. With 100 in stock, 20 received and 5 issued after the end, the closing is 100 - 20 + 5
// = 85; with 30 in and 10 out during the range, the opening is 85 - 30 + 10 = 65.
StockFigures smvFigures(Quantity q0, Money m0, const SmvSums& s)
{
    StockFigures f;
    f.closeQty = q0 - s.gaQ + s.oaQ;
    // Money is carried from its own rounded sums and not recomputed as quantity times price, so
    // opening + increase - decrease = closing holds to the cent.
    f.closeMoney = m0 - s.gaM + s.oaM;
    f.inQty = s.giQ;
    f.inMoney = s.giM;
    f.outQty = s.orQ;
    f.outMoney = s.orM;
    // Needs the closing, increase and decrease set above, so the opening comes last.
    f.openQty = f.closeQty - f.inQty + f.outQty;
    f.openMoney = f.closeMoney - f.inMoney + f.outMoney;
    return f;
}

// Reads every statement of a run in one snapshot and ends it without writing.
class SmvSnapshot {
public:
    // Must be constructed before the first read of a run. Inside a caller's transaction it starts
    // nothing and leaves both the isolation level and the ending to that caller.
    explicit SmvSnapshot(Connection& conn) : conn_(conn)
    {
        if (conn_.inTransaction())
            return;
        own_ = conn_.begin();
        // PostgreSQL accepts the isolation level only before the transaction's first query. Under
        // its default level each statement would see its own state, and a bill posted between the
        // stock read and the bill read would shift the figures.
        if (own_ && conn_.isPostgres())
            conn_.execRaw(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    ~SmvSnapshot()
    {
        // Runs on every way out of a Compute function, early error returns included. The run only
        // reads, so a rollback loses nothing.
        if (own_)
            conn_.rollback();
    }
    // A copy would roll the same transaction back a second time.
    SmvSnapshot(const SmvSnapshot&) = delete;
    SmvSnapshot& operator=(const SmvSnapshot&) = delete;

private:
    Connection& conn_;
    // True only when this object began the transaction, which is what entitles it to end it.
    bool own_ = false;
};

// " AND <path column in the subtree>" and its values; nothing for every category.
QString smvSubtree(const QString& column, const QString& path, QVariantList& params)
{
    // The values are appended to params at the moment of the call, so calls must follow the order
    // in which their placeholders stand in the finished statement.
    if (path.isEmpty())
        return {};
    const SubtreeCondition c = SubtreeMatch(column, path);
    params += c.params;
    return QStringLiteral(" AND ") + c.sql;
}

// The earliest bill day a run needs: the range's start, or the day after the
// end when the range is empty or later.
QString smvFirstDay(const StockMovementQuery& q)
{
    // With a start on the 20th and an end on the 10th this gives the 11th: nothing falls in the
    // range, yet the bills from the 11th on are still needed to work the closing back.
    return smvDay(std::min(q.start, q.end.addDays(1)));
}

// Runs a query and hands each of its rows to row.
bool smvEachRow(Connection& conn, const QString& sql, const QVariantList& params,
                const std::function<void(const QSqlQuery&)>& row)
{
    return conn.select(sql, params, [&](QSqlQuery& q) {
        // Every amount and quantity of these rows is taken through Fixed, which
        // reads the server's exact text of a NUMERIC where a double would round it.
        const Recordset::ExactNumerics exact(q);
        while (q.next())
            row(q);
        // next() returns false both at the end of the rows and on a read error; the error check
        // keeps a broken read from passing as a short but complete one.
        return q.lastError().type() == QSqlError::NoError;
    });
}

bool smvFail(StockMovementResult& r, const QString& error)
{
    r.ok = false;
    r.error = error;
    return false;
}

// Per item number, the after-end and in-range sums of every posted bill line of
// the model, money rounded per line; only items of the subtree when a path is set.
bool smvItemSums(Connection& conn, const StockMovementQuery& q, QHash<QString, SmvSums>& sums, QString* error)
{
    const QString end = smvDay(q.end);
    const QString start = smvDay(q.start);
    // One pass over the four line tables: each line after the end or within the
    // range, goods-in as inflow and the others as signed outflow, its money
    // rounded per line; summed per item, flow and side of the end.
    QVariantList params;
    QStringList parts;
    for (const SmvBillKind& kind : kSmvKinds) {
        // Cuts off a time of day. Otherwise a bill on the last day at 14:00 would compare as
        // greater than the bare end day and count as after the range.
        const QString day = QStringLiteral("SUBSTR(b.%1, 1, 10)").arg(QLatin1String(kind.dateColumn));
        // The sign sits inside the quantity expression, so the money built from it turns too: a
        // count difference of 4 at 2.50 gives -4 and -10.00.
        const QString qty = QStringLiteral("%1COALESCE(a.%2, 0)")
                                .arg(kind.outSign < 0 ? QStringLiteral("-") : QString(), QLatin1String(kind.qtyColumn));
        // The order follows the placeholders: the end for the side column, then end, start and end
        // for the day condition. The subtree's values are appended after these because the filter
        // stands last in the statement.
        params << end << end << start << end;
        QString filter;
        // Without a path no item filter is needed: sums of numbers missing from the caller's item
        // list are never looked up.
        if (!q.stylePath.isEmpty())
            filter = QStringLiteral(" AND a.fENo IN (SELECT e.fENo FROM %1 e INNER JOIN tExpendableStyle s "
                                    "ON s.fEStyleID = e.fEStyleID WHERE 1 = 1%2)")
                         .arg(smvItemTable(q.model), smvSubtree(QStringLiteral("s.fParentIDPath"), q.stylePath, params));
        // Column g is 1 for goods-in and 0 for outflow, p is 1 after the end and 0 within the
        // range. Only bills whose fState is '1' count. The test for days after the end stands
        // apart from the range test, so it still works when the start is later than the end.
        parts << QStringLiteral("SELECT a.fENo AS no, %1 AS g, CASE WHEN %2 > ? THEN 1 ELSE 0 END AS p, %3 AS q, "
                                "ROUND(COALESCE(a.fEPrice, 0) * %3, 2) AS m FROM %4 a INNER JOIN %5 b ON b.%6 = a.%6 "
                                "WHERE b.fState = '1' AND (%2 > ? OR (%2 >= ? AND %2 <= ?))%7")
                     .arg(kind.inflow ? QStringLiteral("1") : QStringLiteral("0"), day, qty,
                          smvTable(kind.lines, q.model), smvTable(kind.header, q.model), QLatin1String(kind.idColumn),
                          filter);
    }
    // UNION ALL keeps lines that are equal in every column; a plain UNION would merge two
    // identical bill lines into one. An item yields up to four rows, one per flow and side.
    const QString sql = QStringLiteral("SELECT no, g, p, SUM(q), SUM(m) FROM (%1) t GROUP BY no, g, p")
                            .arg(parts.join(QStringLiteral(" UNION ALL ")));
    const bool ok = smvEachRow(conn, sql, params, [&](const QSqlQuery& r) {
        // A line without an item number belongs to no report line and would otherwise be gathered
        // under an empty key.
        if (r.isNull(0))
            return;
        // The first row of an item creates its entry with zero sums; its other rows add to the
        // same entry.
        SmvSums& s = sums[r.value(0).toString()];
        const bool inflow = r.value(1).toInt() == 1;
        const bool after = r.value(2).toInt() == 1;
        const Quantity qty = Quantity::fromValue(r.value(3));
        const Money money = Money::fromValue(r.value(4));
        (inflow ? (after ? s.gaQ : s.giQ) : (after ? s.oaQ : s.orQ)) += qty;
        (inflow ? (after ? s.gaM : s.giM) : (after ? s.oaM : s.orM)) += money;
    });
    if (!ok)
        *error = conn.lastError();
    return ok;
}

// Present stock of the batch model per item: the sum of its batches, each
// batch's money rounded to the cent.
bool smvBatchStock(Connection& conn, const StockMovementQuery& q, QHash<QString, std::pair<Quantity, Money>>& stock,
                   QString* error)
{
    // An item without batches gets no entry, which the callers take as zero stock. Rounding per
    // batch matters: two batches of 1 at 0.126 give 0.13 + 0.13 = 0.26, while rounding their sum
    // would give 0.25.
    QVariantList params;
    QString filter;
    if (!q.stylePath.isEmpty())
        filter = QStringLiteral(" WHERE k.fENo IN (SELECT e.fENo FROM tExpendableOrder e INNER JOIN tExpendableStyle s "
                                "ON s.fEStyleID = e.fEStyleID WHERE 1 = 1%1)")
                     .arg(smvSubtree(QStringLiteral("s.fParentIDPath"), q.stylePath, params));
    const bool ok = smvEachRow(conn, 
        QStringLiteral("SELECT k.fENo, SUM(COALESCE(k.fEQty, 0)), SUM(ROUND(COALESCE(k.fEPrice, 0) * "
                       "COALESCE(k.fEQty, 0), 2)) FROM tExpendableStockOrder k%1 GROUP BY k.fENo")
            .arg(filter),
        params, [&](const QSqlQuery& r) {
            stock[r.value(0).toString()] = {Quantity::fromValue(r.value(1)), Money::fromValue(r.value(2))};
        });
    if (!ok)
        *error = conn.lastError();
    return ok;
}

void smvAppend(StockMovementResult& r, StockMovementRow row)
{
    // The total reads the figures before the row is moved from.
    r.total.add(row.figures);
    r.rows.push_back(std::move(row));
}

} // namespace

// Lists every item that has a category path, with or without stock or bills. The general model's
// present stock comes in the item query itself, the batch model's from smvBatchStock.
StockMovementResult ComputeExpendableStockDetail(Connection& conn, const StockMovementQuery& q)
{
    StockMovementResult result;
    SmvSnapshot snapshot(conn);
    const bool general = q.model == StockModel::General;
    QVariantList params;
    const QString cond = smvSubtree(QStringLiteral("fEStyleIDPath"), q.stylePath, params);
    const Recordset items = conn.query(
        QStringLiteral("SELECT fENo, fEName, fEUnit%1 FROM %2 WHERE fEStyleIDPath IS NOT NULL%3 ORDER BY fEStyleNo, fENo")
            .arg(general ? QStringLiteral(", COALESCE(fEQty, 0) AS q0, ROUND(COALESCE(fEPrice, 0) * COALESCE(fEQty, 0), 2) AS m0")
                         : QString(),
                 general ? QStringLiteral("v_Expendable") : QStringLiteral("v_ExpendableOrder"), cond),
        params);
    if (!items.isOpen()) {
        smvFail(result, items.error());
        return result;
    }
    QHash<QString, std::pair<Quantity, Money>> batches;
    QHash<QString, SmvSums> sums;
    QString error;
    // The general model skips the batch read through the short circuit. Whichever read fails has
    // filled error, and the second is not tried after a failed first.
    if ((!general && !smvBatchStock(conn, q, batches, &error)) || !smvItemSums(conn, q, sums, &error)) {
        smvFail(result, error);
        return result;
    }
    result.rows.reserve(size_t(items.recordCount()));
    for (int i = 0; i < items.recordCount(); ++i) {
        const QString no = items.textAt(i, 0);
        Quantity q0;
        Money m0;
        if (general) {
            // Columns 3 and 4 are selected in the general model only; the batch statement ends
            // after the unit.
            q0 = Quantity::fromValue(items.valueAt(i, 3));
            m0 = Money::fromValue(items.valueAt(i, 4));
        } else if (const auto it = batches.constFind(no); it != batches.cend()) {
            q0 = it->first;
            m0 = it->second;
        }
        // An item without bills gets zero sums here, so its opening and closing both equal its
        // present stock.
        smvAppend(result, {no, items.textAt(i, 1), items.textAt(i, 2), smvFigures(q0, m0, sums.value(no))});
    }
    result.ok = true;
    return result;
}

// Starts from the batch rows, with stock and bill money rounded after summing. Two lines of 1 at
// 0.126 on one day give 0.25 here and 0.26 in the item report, so the two can differ by cents.
StockMovementResult ComputeBatchStockMovement(Connection& conn, const StockMovementQuery& q)
{
    StockMovementResult result;
    SmvSnapshot snapshot(conn);
    QVariantList params;
    const QString cond = smvSubtree(QStringLiteral("s.fParentIDPath"), q.stylePath, params);
    const QString joins = QStringLiteral("INNER JOIN tExpendableOrder e ON e.fENo = a.fENo "
                                         "INNER JOIN tExpendableStyle s ON s.fEStyleID = e.fEStyleID");
    const Recordset items = conn.query(
        QStringLiteral("SELECT e.fENo, e.fEName, e.fEUnit, SUM(COALESCE(a.fEQty, 0)), "
                       "ROUND(SUM(COALESCE(a.fEPrice, 0) * COALESCE(a.fEQty, 0)), 2) "
                       "FROM tExpendableStockOrder a %1 WHERE s.fParentIDPath IS NOT NULL%2 "
                       "GROUP BY s.fEStyleNo, e.fENo, e.fEName, e.fEUnit ORDER BY s.fEStyleNo, e.fENo")
            .arg(joins, cond),
        params);
    if (!items.isOpen()) {
        smvFail(result, items.error());
        return result;
    }
    const QString start = smvDay(q.start);
    const QString end = smvDay(q.end);
    QHash<QString, SmvSums> sums;
    for (const SmvBillKind& kind : kSmvKinds) {
        const QString day = QStringLiteral("SUBSTR(b.%1, 1, 10)").arg(QLatin1String(kind.dateColumn));
        const QString qty = QStringLiteral("COALESCE(a.%1, 0)").arg(QLatin1String(kind.qtyColumn));
        // The first-day placeholder stands before the subtree condition in the statement, so its
        // value must lead the list. The subtree values are copied in afresh for each bill kind.
        QVariantList p{smvFirstDay(q)};
        p += params;
        const bool ok = smvEachRow(conn, 
            QStringLiteral("SELECT a.fENo, %1, SUM(%2), ROUND(SUM(COALESCE(a.fEPrice, 0) * %2), 2) "
                           "FROM %3 a INNER JOIN %4 b ON b.%5 = a.%5 %6 "
                           "WHERE b.fState = '1' AND %1 >= ?%7 GROUP BY a.fENo, %1")
                .arg(day, qty, smvTable(kind.lines, StockModel::Batch), smvTable(kind.header, StockModel::Batch),
                     QLatin1String(kind.idColumn), joins, cond),
            p, [&](const QSqlQuery& r) {
                const QString d = r.value(1).toString();
                // One statement brings both the days of the range and those after it; the day text
                // decides which side a group is booked on.
                const bool after = d > end;
                if (!after && (d < start || d > end))
                    return;
                sums[r.value(0).toString()].book(kind, after, Quantity::fromValue(r.value(2)),
                                                 Money::fromValue(r.value(3)));
            });
        if (!ok) {
            smvFail(result, conn.lastError());
            return result;
        }
    }
    result.rows.reserve(size_t(items.recordCount()));
    for (int i = 0; i < items.recordCount(); ++i) {
        const QString no = items.textAt(i, 0);
        smvAppend(result, {no, items.textAt(i, 1), items.textAt(i, 2),
                           smvFigures(Quantity::fromValue(items.valueAt(i, 3)),
                                      Money::fromValue(items.valueAt(i, 4)), sums.value(no))});
    }
    result.ok = true;
    return result;
}

// Works out figures per item first, then adds them up by the category each item is filed under.
// Nothing is passed up to parent categories, so the grand total counts an item once.
StockMovementResult ComputeExpendableStockSummary(Connection& conn, const StockMovementQuery& q)
{
    StockMovementResult result;
    SmvSnapshot snapshot(conn);
    const bool general = q.model == StockModel::General;
    QVariantList params;
    const QString cond = smvSubtree(QStringLiteral("fParentIDPath"), q.stylePath, params);
    const Recordset styles = conn.query(
        QStringLiteral("SELECT fEStyleID, fEStyleName FROM tExpendableStyle WHERE fParentIDPath IS NOT NULL%1 "
                       "ORDER BY fEStyleNo, fEStyleID")
            .arg(cond),
        params);
    if (!styles.isOpen()) {
        smvFail(result, styles.error());
        return result;
    }
    // Each item with its category and, in the general model, its present stock.
    QVariantList itemParams;
    // The same path is matched again with the alias this statement needs, and its values go into a
    // list of their own.
    const QString itemCond = smvSubtree(QStringLiteral("s.fParentIDPath"), q.stylePath, itemParams);
    const Recordset items = conn.query(
        QStringLiteral("SELECT e.fENo, e.fEStyleID%1 FROM %2 e INNER JOIN tExpendableStyle s "
                       "ON s.fEStyleID = e.fEStyleID WHERE 1 = 1%3")
            .arg(general ? QStringLiteral(", COALESCE(e.fEQty, 0), ROUND(COALESCE(e.fEPrice, 0) * COALESCE(e.fEQty, 0), 2)")
                         : QString(),
                 smvItemTable(q.model), itemCond),
        itemParams);
    if (!items.isOpen()) {
        smvFail(result, items.error());
        return result;
    }
    QHash<QString, std::pair<Quantity, Money>> batches;
    QHash<QString, SmvSums> sums;
    QString error;
    if ((!general && !smvBatchStock(conn, q, batches, &error)) || !smvItemSums(conn, q, sums, &error)) {
        smvFail(result, error);
        return result;
    }
    QHash<QString, StockFigures> byStyle;
    for (int i = 0; i < items.recordCount(); ++i) {
        const QString no = items.textAt(i, 0);
        std::pair<Quantity, Money> now;
        if (general)
            now = {Quantity::fromValue(items.valueAt(i, 2)), Money::fromValue(items.valueAt(i, 3))};
        else
            now = batches.value(no, now);
        // An item whose category is not in the category list is summed here but gets no line and
        // does not enter the total.
        byStyle[items.textAt(i, 1)].add(smvFigures(now.first, now.second, sums.value(no)));
    }
    result.rows.reserve(size_t(styles.recordCount()));
    for (int i = 0; i < styles.recordCount(); ++i) {
        const QString id = styles.textAt(i, 0);
        // A category without items keeps its line, with zero figures.
        smvAppend(result, {id, styles.textAt(i, 1), QString(), byStyle.value(id)});
    }
    result.ok = true;
    return result;
}

// Only an exact zero is left blank; a negative figure is shown.
QString StockQtyText(Quantity qty) { return qty == Quantity() ? QString() : qty.toPlainString(); }
QString StockMoneyText(Money money) { return money == Money() ? QString() : money.toPlainString(); }

QStringList StockFigureTexts(const StockFigures& f)
{
    return {StockQtyText(f.openQty), StockMoneyText(f.openMoney), StockQtyText(f.inQty),  StockMoneyText(f.inMoney),
            StockQtyText(f.outQty),  StockMoneyText(f.outMoney),  StockQtyText(f.closeQty), StockMoneyText(f.closeMoney)};
}

// Today and earlier days pass unchanged.
QDate ClampToToday(const QDate& chosen, const QDate& today) { return chosen > today ? today : chosen; }

} // namespace temvora
