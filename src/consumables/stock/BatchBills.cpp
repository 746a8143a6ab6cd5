// The batch-model bill shapes and postings (see the header).
#include "consumables/stock/BatchBills.h"

#include "core/Fixed.h"
#include "core/BoundStatement.h"
#include "core/DateText.h"
#include "core/Messages.h"
#include "core/Recordset.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <map>
#include <vector>

namespace temvora {

namespace {

// Packs an outcome for the posting methods below. itemNo stays empty unless the caller can name
// the item that stopped the posting.
PostResult batchOutcome(PostOutcome outcome, const QString& message, const QString& itemNo = QString())
{
    PostResult r;
    r.outcome = outcome;
    r.message = message;
    r.itemNo = itemNo;
    return r;
}

// One stock batch as read under lock, kept in a map by its fESID. The quantity is the stock before
// this bill changes anything; PostBatchBill adds up the demand afterwards and compares the two.
struct BatchRow {
    QString itemNo;
    Quantity qty;
    Quantity demand; // the bill's lines on it: issue and scrap summed, count differences summed
};

// One stored bill line. For goods-in its position in the vector matters, because the new batch ids
// are matched to the lines by index.
struct BatchLine {
    QString lineId;
    QString batchId;
    QString itemNo;
    Quantity qty; // goods-in, issue, scrap: the quantity; count: the difference
    QString price;
    QVariant rawQty;
};

// The batches named, locked in batch-id order.
bool lockBatchRows(Connection& conn, const QStringList& ids, std::map<QString, BatchRow>& batches, QString* error)
{
    // Limits the placeholders in one statement: 1200 ids are read as 500, 500 and 200. The caller
    // passes the ids sorted and without duplicates, so the groups also follow one order and two
    // postings that share batches ask for them in the same sequence. An empty list runs no
    // statement and succeeds.
    constexpr int group = 500;
    for (qsizetype start = 0; start < ids.size(); start += group) {
        const QStringList part = ids.mid(start, group);
        QVariantList values;
        for (const QString& id : part)
            values << id;
        const QString sql = QStringLiteral("SELECT fESID, fENo, fEQty FROM tExpendableStockOrder WHERE fESID IN (%1) "
                                           "ORDER BY fESID")
                                .arg(InListMarks(part.size()))
                            + conn.dialect().forUpdate();
        const bool ok = conn.select(sql, values, [&](QSqlQuery& q) {
            const Recordset::ExactNumerics exact(q);
            while (q.next()) {
                // Creates the map entry on first sight. An id without a stock row simply gets no
                // entry and raises no error here; the caller has to look for the gaps.
                BatchRow& b = batches[q.value(0).toString()];
                b.itemNo = q.value(1).toString();
                b.qty = Quantity::fromValue(exact.value(2));
            }
            return true;
        });
        if (!ok) {
            *error = conn.lastError();
            return false;
        }
    }
    return true;
}

// Serves the shortage message only, so a failed query or an unknown item is no error: the item
// number stands in for the name.
QString batchItemName(Connection& conn, const QString& itemNo)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT fEName FROM tExpendableOrder WHERE fENo = ?"), {itemNo});
    return rs.isOpen() && rs.recordCount() > 0 ? rs.textAt(0, 0) : itemNo;
}

// The server's time of day, so every workstation stamps by one clock.
QString serverTimeOfDay(Connection& conn, QString* error)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT %1").arg(conn.dialect().now()), {});
    if (!rs.isOpen() || rs.recordCount() == 0) {
        *error = rs.isOpen() ? QStringLiteral("no time") : rs.error();
        return {};
    }
    const QVariant v = rs.valueAt(0, 0);
    // Depending on the driver the time arrives as a date-time value or as text; both end as a time
    // of day.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    const QString text = v.toString().trimmed();
    // Keeps the last eight characters: "2024-03-05 14:07:09" gives "14:07:09". Nothing is checked
    // here, since BatchStamp rejects a text that is not a time.
    return text.right(8);
}

// fESID written back onto the goods-in lines, many lines a statement.
bool writeBackBatchIds(Connection& conn, const std::vector<BatchLine>& lines, const QStringList& ids, QString* error)
{
    // Every line takes three placeholders, two in the CASE and one in the IN list, so a full group
    // binds 600 values. 450 lines go out as 200, 200 and 50.
    constexpr int group = 200;
    for (size_t start = 0; start < lines.size(); start += group) {
        const size_t end = std::min(lines.size(), start + group);
        QString cases;
        QVariantList values;
        QVariantList keys;
        for (size_t i = start; i < end; ++i) {
            cases += QStringLiteral(" WHEN ? THEN ?");
            // Line and id are paired by position, so ids must be in the order of lines and at
            // least as long.
            values << lines[i].lineId << ids[int(i)];
            keys << lines[i].lineId;
        }
        // The values are bound by position, and the IN list stands after the CASE. For lines a and
        // b with the new ids 7 and 8 the order is a, 7, b, 8, a, b.
        values << keys;
        const QString sql = QStringLiteral("UPDATE tExpendableRukuDetOrder SET fESID = CASE fERukuDetID%1 END "
                                           "WHERE fERukuDetID IN (%2)")
                                .arg(cases, InListMarks(int(end - start)));
        int changed = 0;
        if (!conn.exec(sql, values, &changed)) {
            *error = conn.lastError();
            return false;
        }
        // Fewer changed rows than lines means that a line has gone since it was read. Its new
        // batch would then belong to no line, so the posting fails.
        if (changed != int(end - start)) {
            *error = QStringLiteral("入库单明细已被修改，请重新登帐！");
            return false;
        }
    }
    return true;
}

} // namespace

// Joins the bill's own date to a separate time of day: "2024-03-05" and "9:5:7" become "2024-03-05
// 09:05:07". An empty result means that either part was not valid, and callers must test for it.
QString BatchStamp(const QString& billDate, const QString& timeOfDay)
{
    const QDate date = ParseDateText(billDate.trimmed());
    QTime time = QTime::fromString(timeOfDay.trimmed(), QStringLiteral("H:m:s"));
    if (!date.isValid() || !time.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

// Starts from the general model's shape and changes only what differs, so whatever is not set here
// follows the general bill. The form, header table, header view and line table take the same
// "Order" suffix.
StockBillShape BatchBillShape(StockBillKind kind)
{
    StockBillShape s = StockBillShapeOf(kind, StockModel::General);
    s.model = StockModel::Batch;
    s.formName += QStringLiteral("Order");
    s.headerTable += QStringLiteral("Order");
    s.headerView += QStringLiteral("Order");
    s.lineTable = s.lineTable + QStringLiteral("Order");
    // Holds for issue, scrap and count, whose lines name an existing batch; the goods-in case
    // below takes it back.
    s.batchColumn = QStringLiteral("fESID");
    // Taken from BatchPrice, the type through which PostBatchBill reads the line prices, so the
    // shape and the posting agree on the number of places.
    s.pricePlaces = BatchPrice::places;
    // A kind without a case here would keep the list keys of the general model.
    switch (kind) {
    case StockBillKind::GoodsIn:
        s.batchColumn = QString(); // only the posting names a goods-in line's batch
        s.postedBatchColumn = QStringLiteral("fESID");
        s.listKey = QStringLiteral("RS05000067");
        s.linesKey = QString();
        s.printShownAtStart = true;
        break;
    case StockBillKind::Issue:
        s.listKey = QStringLiteral("RS05000069");
        s.linesKey = QString();
        s.printShownAtStart = true;
        break;
    case StockBillKind::Scrap:
        s.listKey = QStringLiteral("RS05000071");
        s.linesKey = QStringLiteral("RS05000072");
        break;
    case StockBillKind::Count:
        s.listKey = QStringLiteral("RS05000073");
        s.linesKey = QStringLiteral("RS05000074");
        break;
    }
    return s;
}

void AddBatchBillShapes()
{
    // A new bill kind needs an entry in this list as well as its case in BatchBillShape.
    for (StockBillKind kind : {StockBillKind::GoodsIn, StockBillKind::Issue, StockBillKind::Scrap, StockBillKind::Count})
        AddStockBillShape(BatchBillShape(kind));
}

// Posts one bill in a single transaction. Goods-in creates a new stock batch for each line; issue,
// scrap and count change batches that already exist, after checking the whole bill against them.
// The early returns leave before tx.commit(), so stock, lines and bill state change together or
// not at all.
PostResult PostBatchBill(Connection& conn, const StockBillShape& shape, const QString& billId, const QString& userId)
{
    const QString id = billId.trimmed();
    if (id.isEmpty())
        return batchOutcome(PostOutcome::NoBill, QStringLiteral("无数据可供登帐！"));

    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return batchOutcome(PostOutcome::Failed, conn.lastError());

    // The header is read with the dialect's locking clause before anything else, so that two
    // workstations posting the same bill meet here and not halfway through the stock changes.
    const Recordset header = conn.query(QStringLiteral("SELECT fState, %1 FROM %2 WHERE %3 = ?")
                                                .arg(shape.dateColumn, shape.headerTable, shape.idColumn)
                                            + conn.dialect().forUpdate(),
                                        {id});
    if (!header.isOpen())
        return batchOutcome(PostOutcome::Failed, header.error());
    if (header.recordCount() == 0)
        return batchOutcome(PostOutcome::NotFound, QString());
    const bool posted = header.textAt(0, 0).trimmed() == QLatin1String("1");
    const QString postedText = QStringLiteral("已登帐，不可重复登帐！");
    const bool goodsIn = shape.kind == StockBillKind::GoodsIn;
    // Only goods-in is turned away this early; the other kinds report a posted bill after their
    // stock checks.
    if (goodsIn && posted)
        return batchOutcome(PostOutcome::AlreadyPosted, postedText);

    // The stored lines, in the order they were stored.
    const QString qtyColumn = shape.isCount() ? QStringLiteral("fEDifQty") : QStringLiteral("fEQty");
    std::vector<BatchLine> lines;
    QStringList batchIds;
    // The callback reads by position: line id, batch, item, quantity, price. For a count the
    // quantity column holds the difference, which may be negative.
    const bool read = conn.select(
        QStringLiteral("SELECT %1, fESID, fENo, %2, fEPrice FROM %3 WHERE %4 = ? ORDER BY %1")
            .arg(shape.lineIdColumn, qtyColumn, shape.lineTable, shape.idColumn),
        {id}, [&](QSqlQuery& q) {
            const Recordset::ExactNumerics exact(q);
            while (q.next()) {
                BatchLine line;
                line.lineId = q.value(0).toString();
                line.batchId = q.value(1).toString().trimmed();
                line.itemNo = q.value(2).toString();
                line.qty = Quantity::fromValue(exact.value(3));
                line.rawQty = exact.value(3);
                line.price = BatchPrice::fromValue(exact.value(4)).toPlainString();
                lines.push_back(line);
                batchIds << line.batchId;
            }
            return true;
        });
    if (!read)
        return batchOutcome(PostOutcome::Failed, conn.lastError());

    QString error;
    if (goodsIn) {
        // The state is tested again inside the UPDATE. Only a bill still at '0' is flipped, so a
        // row count other than 1 stops the posting before any batch is created.
        int flipped = 0;
        if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '1', fECheckInDate = %2, fECheckInUserId = ? "
                                      "WHERE %3 = ? AND fState = '0'")
                           .arg(shape.headerTable, conn.dialect().today(), shape.idColumn),
                       {userId, id}, &flipped))
            return batchOutcome(PostOutcome::Failed, conn.lastError());
        if (flipped != 1)
            return batchOutcome(PostOutcome::AlreadyPosted, postedText);
        // A goods-in bill without lines is still marked as posted; it needs neither a time nor
        // batch ids.
        if (lines.empty())
            return tx.commit() ? batchOutcome(PostOutcome::Posted, QStringLiteral("登帐完毕！"))
                               : batchOutcome(PostOutcome::Failed, conn.lastError());
        const QString time = serverTimeOfDay(conn, &error);
        if (time.isEmpty())
            return batchOutcome(PostOutcome::Failed, error);
        // All batches of the bill share this stamp, made of the bill's date and the server's time
        // and not of the posting date.
        const QString stamp = BatchStamp(header.textAt(0, 1), time);
        if (stamp.isEmpty())
            return batchOutcome(PostOutcome::Failed,
                                QStringLiteral("“%1”不是有效的日期！").arg(header.textAt(0, 1)));
        // One id for each line, even when two lines carry the same item, because every receipt
        // line becomes its own batch. A short list counts as a failure, since the ids are used by
        // line index below.
        const QStringList ids = DrawSerialNos(conn, QStringLiteral("tExpendableStockOrder"), int(lines.size()), &error);
        if (ids.size() != qsizetype(lines.size()))
            return batchOutcome(PostOutcome::Failed, error.isEmpty() ? conn.lastError() : error);
        RowWriter rows(conn, QStringLiteral("tExpendableStockOrder"));
        const QStringList columns{QStringLiteral("fESID"), QStringLiteral("fENo"), QStringLiteral("fEPrice"),
                                  QStringLiteral("fEQty"), QStringLiteral("fEDate")};
        for (size_t i = 0; i < lines.size(); ++i)
            if (!rows.add(columns, {ids[int(i)], lines[i].itemNo, lines[i].price,
                                    lines[i].qty.toPlainString(), stamp}))
                return batchOutcome(PostOutcome::Failed, rows.lastError());
        // Rows may still be waiting in the writer after the last add(), so its errors can surface
        // as late as here; a commit without this call could miss them.
        if (!rows.flush())
            return batchOutcome(PostOutcome::Failed, rows.lastError());
        // Records on each line which batch it created. UnpostBatchReceipt depends on it to find
        // the batches it has to remove.
        if (!writeBackBatchIds(conn, lines, ids, &error))
            return batchOutcome(PostOutcome::Failed, error);
        if (!tx.commit())
            return batchOutcome(PostOutcome::Failed, conn.lastError());
        return batchOutcome(PostOutcome::Posted, QStringLiteral("登帐完毕！"));
    }

    // Issue, scrap, count: the lines of each batch summed against the locked batch.
    QStringList sorted = batchIds;
    // Lines on B2, B1, B2 become B1, B2: each batch is asked for once, and in the fixed order that
    // lockBatchRows expects.
    sorted.sort();
    sorted.removeDuplicates();
    std::map<QString, BatchRow> batches;
    if (!lockBatchRows(conn, sorted, batches, &error))
        return batchOutcome(PostOutcome::Failed, error);
    // Must come before the summing below, where the map's index operator would silently create an
    // empty batch for an id that was not found.
    for (const BatchLine& line : lines)
        if (batches.find(line.batchId) == batches.end())
            return batchOutcome(PostOutcome::UnknownItem,
                                QStringLiteral("库存批次“%1”（物品编号“%2”）不存在，不能登帐！").arg(line.batchId, line.itemNo),
                                line.itemNo);
    // The whole bill is summed before anything is compared. With 10 in stock, lines of 6 and 5
    // each fit alone, but together they ask for 11 and are refused.
    for (const BatchLine& line : lines)
        batches[line.batchId].demand += line.qty;
    for (const BatchLine& line : lines) {
        const BatchRow& b = batches[line.batchId];
        // Taking a batch down to exactly zero is allowed in both cases. For a count with 3 in
        // stock, differences of -2 and -2 would leave -1 and are refused, while -2 and -1 pass.
        const bool over = shape.isCount() ? b.qty + b.demand < Quantity() : b.demand > b.qty;
        // The first line in stored order whose batch falls short is the one reported; later ones
        // are not listed.
        if (over)
            return batchOutcome(PostOutcome::Shortage, batchItemName(conn, b.itemNo) + shape.overStockMessage,
                                b.itemNo);
    }
    // Reached only when the stock checks have passed, so a posted bill whose batches are missing
    // or too small gets that message instead.
    if (posted)
        return batchOutcome(PostOutcome::AlreadyPosted, postedText);

    // Same guarded flip as for goods-in, placed after the checks and before the stock changes. A
    // bill without lines gets this far too, and only its state changes.
    int flipped = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '1', fECheckInDate = %2, fECheckInUserId = ? "
                                  "WHERE %3 = ? AND fState = '0'")
                       .arg(shape.headerTable, conn.dialect().today(), shape.idColumn),
                   {userId, id}, &flipped))
        return batchOutcome(PostOutcome::Failed, conn.lastError());
    if (flipped != 1)
        return batchOutcome(PostOutcome::AlreadyPosted, postedText);

    // Issue and scrap subtract the quantity; a count adds its signed difference, so a negative one
    // lowers the stock. A NULL quantity counts as zero, and the result is kept to four places.
    const QString sql = shape.isCount()
                            ? QStringLiteral("UPDATE tExpendableStockOrder SET fEQty = ROUND(COALESCE(fEQty, 0) + ?, 4) "
                                             "WHERE fESID = ?")
                            : QStringLiteral("UPDATE tExpendableStockOrder SET fEQty = ROUND(COALESCE(fEQty, 0) - ?, 4) "
                                             "WHERE fESID = ?");
    // Updates line by line and not by the summed demand. Each statement works on the stored value,
    // so two lines of 3 and 2 on a batch of 10 leave 7 and then 5.
    for (const BatchLine& line : lines) {
        int changed = 0;
        if (!conn.exec(sql, {line.qty.toPlainString(), line.batchId}, &changed))
            return batchOutcome(PostOutcome::Failed, conn.lastError());
        if (changed != 1)
            return batchOutcome(PostOutcome::Failed, QStringLiteral("库存批次“%1”不存在，不能登帐！").arg(line.batchId));
    }
    if (!tx.commit())
        return batchOutcome(PostOutcome::Failed, conn.lastError());
    return batchOutcome(PostOutcome::Posted, QStringLiteral("登帐完毕！"));
}

// Takes a posted goods-in bill back: its batches are deleted, its lines lose their batch ids and
// the bill returns to state '0'. All lines are checked before the first is touched. The outcome
// values are shared with posting, so Posted means that the reversal succeeded, AlreadyPosted that
// the bill is not posted, and Shortage that a batch is in use.
PostResult UnpostBatchReceipt(Connection& conn, const QString& billId)
{
    const QString id = billId.trimmed();
    if (id.isEmpty())
        return batchOutcome(PostOutcome::NoBill, QStringLiteral("无数据可供反登帐！"));
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return batchOutcome(PostOutcome::Failed, conn.lastError());
    const Recordset header = conn.query(QStringLiteral("SELECT fState FROM tExpendableRukuOrder WHERE fERukuID = ?")
                                            + conn.dialect().forUpdate(),
                                        {id});
    if (!header.isOpen())
        return batchOutcome(PostOutcome::Failed, header.error());
    if (header.recordCount() == 0)
        return batchOutcome(PostOutcome::NotFound, QString());
    if (header.textAt(0, 0).trimmed() != QLatin1String("1"))
        return batchOutcome(PostOutcome::AlreadyPosted, QStringLiteral("未登帐，不可反登帐！"));

    // The lines are locked along with the header, as the batch ids read here decide what the
    // second loop deletes.
    const Recordset lines = conn.query(QStringLiteral("SELECT fERukuDetID, fESID, fENo FROM tExpendableRukuDetOrder "
                                                      "WHERE fERukuID = ? ORDER BY fERukuDetID")
                                           + conn.dialect().forUpdate(),
                                       {id});
    if (!lines.isOpen())
        return batchOutcome(PostOutcome::Failed, lines.error());
    for (int i = 0; i < lines.recordCount(); ++i) {
        const QString batch = lines.textAt(i, 1).trimmed();
        // Without a batch id there is no telling which stock row the line created, so one such
        // line blocks the whole bill.
        if (batch.isEmpty())
            return batchOutcome(PostOutcome::Failed, QStringLiteral("该入库单为旧版本生成，不可反登帐！"));
        // Any issue, scrap or count line that names the batch blocks the reversal, whether or not
        // its own bill is posted: the state is not asked for. Deleting the batch would leave those
        // lines pointing at nothing.
        const Recordset used = conn.query(
            QStringLiteral("SELECT 1 FROM tExpendableChukuDetOrder WHERE fESID = ? UNION ALL "
                           "SELECT 1 FROM tExpendableBaofeiDetOrder WHERE fESID = ? UNION ALL "
                           "SELECT 1 FROM tExpendablePandianDetOrder WHERE fESID = ?"),
            {batch, batch, batch});
        if (!used.isOpen())
            return batchOutcome(PostOutcome::Failed, used.error());
        if (used.recordCount() > 0)
            return batchOutcome(PostOutcome::Shortage,
                                lines.textAt(i, 2) + QStringLiteral("已有出库（或报废、盘点）记录，不可反登帐！"),
                                lines.textAt(i, 2));
    }
    // Runs only after every line has passed. The batch row is removed whole, and the emptied fESID
    // lets the line receive a new batch id when the bill is posted again.
    for (int i = 0; i < lines.recordCount(); ++i) {
        if (!conn.exec(QStringLiteral("DELETE FROM tExpendableStockOrder WHERE fESID = ?"), {lines.textAt(i, 1).trimmed()})
            || !conn.exec(QStringLiteral("UPDATE tExpendableRukuDetOrder SET fESID = '' WHERE fERukuDetID = ?"),
                          {lines.textAt(i, 0)}))
            return batchOutcome(PostOutcome::Failed, conn.lastError());
    }
    int changed = 0;
    // Sets the state back to the '0' that PostBatchBill's guarded update looks for, so the bill
    // can be posted again.
    if (!conn.exec(QStringLiteral("UPDATE tExpendableRukuOrder SET fState = '0', fECheckInDate = NULL, "
                                  "fECheckInUserId = '' WHERE fERukuID = ? AND fState = '1'"),
                   {id}, &changed))
        return batchOutcome(PostOutcome::Failed, conn.lastError());
    // The commit is tried only when exactly one header changed; otherwise the deletions above are
    // not committed either.
    if (changed != 1 || !tx.commit())
        return batchOutcome(PostOutcome::Failed, conn.lastError());
    return batchOutcome(PostOutcome::Posted, QStringLiteral("反登帐完毕！"));
}

} // namespace temvora
