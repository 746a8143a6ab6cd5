// The demonstration batch stock: eight months of batch-model goods-in bills
// (several batches per item at different prices), issue bills that empty the
// oldest batches first, a scrap bill and a stock count, all saved and posted
// through the batch bills' own store and postings; and one unposted issue bill
// of today.
#include "dbsetup/DbSetup.h"

#include "consumables/stock/BatchBills.h"
#include "core/Fixed.h"
#include "consumables/stock/StockBillStore.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace temvora::dbsetup {

namespace {

// The price is kept as plain text because a bill line takes it that way. The quantity stays a
// Quantity, so callers can compare it and do arithmetic on it before it becomes text.
struct SampleBatch {
    QString id;
    QString itemNo;
    QString price;
    Quantity qty;
};

// The item's batches with stock, oldest first.
std::vector<SampleBatch> sampleBatchesOf(Connection& conn, const QString& itemNo)
{
    std::vector<SampleBatch> batches;
    // Emptied batches drop out through fEQty > 0, and fESID settles the order of batches with
    // equal fEDate, so index 0 is the next batch to draw from. The list is a snapshot: read it
    // again after a posting.
    conn.select(QStringLiteral("SELECT fESID, fEPrice, fEQty FROM tExpendableStockOrder WHERE fENo = ? AND fEQty > 0 "
                               "ORDER BY fEDate, fESID"),
                {itemNo}, [&](QSqlQuery& q) {
                    while (q.next()) {
                        SampleBatch b;
                        b.id = q.value(0).toString();
                        b.itemNo = itemNo;
                        b.price = BatchPrice::fromValue(q.value(1)).toPlainString();
                        b.qty = Quantity::fromValue(q.value(2));
                        batches.push_back(b);
                    }
                    return true;
                });
    return batches;
}

// Ties the line to one existing batch through batchId and repeats that batch's own price. Goods-in
// lines are built by hand instead, as they have no batch to name yet. The item number doubles as
// the name.
StockBillLine sampleBatchLine(const SampleBatch& b, Quantity qty)
{
    StockBillLine line;
    line.itemNo = b.itemNo;
    line.itemName = b.itemNo;
    line.batchId = b.id;
    line.price = b.price;
    line.qty = qty.toPlainString();
    return line;
}

} // namespace

// Bills are saved and posted one after another, and later ones draw on the stock the earlier ones
// left, so their order matters. The first failure stops the run with its reason in error, which
// must not be null; bills already written are not undone here.
bool AddSampleBatchStock(Connection& conn, const QDate& today, QString* error)
{
    QStringList items;
    conn.select(QStringLiteral("SELECT fENo FROM tExpendableOrder ORDER BY fENo"), {}, [&](QSqlQuery& q) {
        while (q.next() && items.size() < 12)
            items << q.value(0).toString();
        return true;
    });
    if (items.isEmpty())
        return true;
    QStringList keepers;
    conn.select(QStringLiteral("SELECT fKeepID FROM tKeeper ORDER BY fKeepID"), {}, [&](QSqlQuery& q) {
        while (q.next())
            keepers << q.value(0).toString();
        return true;
    });
    // Wraps round the keeper list, so any non-negative index works. Without keepers the bill's
    // person stays empty.
    const auto keeper = [&](int i) { return keepers.isEmpty() ? QString() : keepers[i % keepers.size()]; };

    // Saves one bill through the shape of its kind and, if postIt is set, posts it under the id
    // the save returned. Lines must be built from current batches before the call.
    const auto saveAndPost = [&](StockBillKind kind, const QDate& date, const QString& summary,
                                 const std::vector<StockBillLine>& lines, bool postIt) {
        const StockBillShape shape = BatchBillShape(kind);
        StockBillDraft draft;
        draft.date = date.toString(QStringLiteral("yyyy-MM-dd"));
        draft.summary = summary;
        draft.userId = QStringLiteral("admin");
        // Only people chosen from the keepers get a value; others are left empty. The month shifts
        // the choice: with three keepers, the person at i = 1 on a March bill gets keeper (3 + 1)
        // % 3 = 1.
        for (int i = 0; i < shape.people.size(); ++i)
            draft.people[shape.people[i].column] =
                shape.people[i].picker == StockBillPerson::Picker::Keeper ? keeper(date.month() + i) : QString();
        draft.lines = lines;
        const BillSaveResult saved = SaveStockBill(conn, shape, draft);
        if (saved.outcome != BillSave::Saved) {
            *error = saved.message.isEmpty() ? conn.lastError() : saved.message;
            return false;
        }
        if (!postIt)
            return true;
        const PostResult posted = PostBatchBill(conn, shape, saved.id, QStringLiteral("admin"));
        if (posted.outcome != PostOutcome::Posted) {
            *error = posted.message;
            return false;
        }
        // Posted on the bill's own day.
        if (!conn.exec(QStringLiteral("UPDATE %1 SET fECheckInDate = ? WHERE %2 = ?").arg(shape.headerTable, shape.idColumn),
                       {conn.dialect().dateParam(date), saved.id})) {
            *error = conn.lastError();
            return false;
        }
        return true;
    };

    // Each month is counted from start, not from the previous base, so a short month cannot shift
    // the later ones. With today on 20 September the bases run from 20 January to 20 August.
    const QDate start = today.addMonths(-8);
    for (int month = 0; month < 8; ++month) {
        const QDate base = start.addMonths(month);
        // Goods-in: four items a month, each bought again every three months at another price.
        std::vector<StockBillLine> in;
        for (int i = 0; i < 4; ++i) {
            // With twelve items, month 0 buys items 0 to 3, month 1 items 4 to 7, and month 3
            // returns to item 0. A shorter list wraps sooner.
            const int n = (month * 4 + i) % int(items.size());
            StockBillLine line;
            line.itemNo = items[n];
            line.itemName = items[n];
            // Item 0 costs 1500 units in month 0, 1875 in month 3 and 2250 in month 6, so its
            // batches differ in price.
            line.price = BatchPrice::fromUnits(1500 + n * 375 + month * 125).toPlainString(); // 1.5, 1.875, ...
            // Gives 20, 30, 40 or 50; item 0 gets 20 in month 0 and 50 in month 3.
            line.qty = QString::number(20 + 10 * ((n + month) % 4));
            in.push_back(line);
        }
        if (!saveAndPost(StockBillKind::GoodsIn, base.addDays(1), QStringLiteral("%1月批次采购").arg(base.month()), in, true))
            return false;
        if (month == 0)
            continue;
        // Issue: the oldest batch of two items emptied, and a part of the next one.
        std::vector<StockBillLine> out;
        for (int i = 0; i < 2; ++i) {
            // Read after this month's goods-in is posted, so the new batches count too. With
            // twelve items, month 4 picks items 0 and 1, bought in months 0 and 3.
            const std::vector<SampleBatch> batches = sampleBatchesOf(conn, items[(month * 3 + i) % int(items.size())]);
            if (batches.empty())
                continue;
            out.push_back(sampleBatchLine(batches[0], batches[0].qty));
            // The minimum keeps the line from issuing more than the second batch holds.
            if (batches.size() > 1)
                out.push_back(sampleBatchLine(batches[1], std::min(batches[1].qty, Quantity::fromText(u"5"))));
        }
        if (!out.empty()
            && !saveAndPost(StockBillKind::Issue, base.addDays(15), QStringLiteral("按批次领用"), out, true))
            return false;
    }
    // A scrap of one unit and a count that finds one batch short and another over.
    const std::vector<SampleBatch> first = sampleBatchesOf(conn, items.last());
    if (!first.empty()) {
        if (!saveAndPost(StockBillKind::Scrap, today.addDays(-20), QStringLiteral("破损报废"),
                         {sampleBatchLine(first[0], Quantity::fromText(u"1"))}, true))
            return false;
    }
    std::vector<StockBillLine> counted;
    // value(1) gives an empty string rather than failing when there is only one item.
    for (const QString& no : {items.first(), items.value(1)}) {
        const std::vector<SampleBatch> batches = sampleBatchesOf(conn, no);
        if (batches.empty())
            continue;
        StockBillLine line = sampleBatchLine(batches[0], Quantity());
        // A count line carries the book and counted quantities in oldQty and newQty, so the plain
        // quantity is blanked.
        line.qty.clear();
        const Quantity one = Quantity::fromText(u"1");
        line.oldQty = batches[0].qty.toPlainString();
        // The first line counted is one short and the next one over: 20 becomes 19, then 30
        // becomes 31. The maximum stops a batch holding less than one from going negative.
        line.newQty = std::max(Quantity(), batches[0].qty + (counted.empty() ? -one : one)).toPlainString();
        counted.push_back(line);
    }
    if (!counted.empty() && !saveAndPost(StockBillKind::Count, today.addDays(-10), QStringLiteral("月末盘点"), counted, true))
        return false;
    // An issue bill of today, saved and not posted.
    const std::vector<SampleBatch> open = sampleBatchesOf(conn, items.value(2));
    // No stock for the third item is no error; the open bill is then left out.
    return open.empty()
           || saveAndPost(StockBillKind::Issue, today, QStringLiteral("待登帐领用"), {sampleBatchLine(open[0], Quantity::fromText(u"1"))},
                          false);
}

} // namespace temvora::dbsetup
