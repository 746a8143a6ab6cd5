// Posting a general-model stock bill in one transaction (see the header).
#include "consumables/stock/StockPosting.h"

#include "core/Fixed.h"
#include "core/Recordset.h"
#include "core/RowWriter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace temvora {

namespace {

struct PostItem {
    QString name;
    Quantity qty;
    Money price;
    Quantity demand; // issue and scrap: the bill's lines summed; count: the differences summed
};

struct PostLine {
    QString itemNo;
    Quantity qty; // goods-in, issue, scrap: the line's quantity; count: its difference
    Money price;
};

PostResult postOutcome(PostOutcome outcome, const QString& message, const QString& itemNo = QString())
{
    PostResult r;
    r.outcome = outcome;
    r.message = message;
    r.itemNo = itemNo;
    return r;
}

// The items the bill's lines name, locked in item-number order. The lines are
// read where they lie: the bill's header is locked already, so no save or
// delete changes them meanwhile.
bool lockPostItems(Connection& conn, const StockBillShape& shape, const QString& billId,
                   std::map<QString, PostItem>& items, QString* error)
{
    const QString sql = QStringLiteral("SELECT fENo, fEName, fEQty, fEPrice FROM tExpendable WHERE fENo IN "
                                       "(SELECT fENo FROM %1 WHERE %2 = ?) ORDER BY fENo")
                            .arg(shape.lineTable, shape.idColumn)
                        + conn.dialect().forUpdate();
    const bool ok = conn.select(sql, {billId}, [&](QSqlQuery& q) {
        const Recordset::ExactNumerics exact(q);
        while (q.next()) {
            PostItem& item = items[q.value(0).toString()];
            item.name = q.value(1).toString();
            item.qty = Quantity::fromValue(exact.value(2));
            item.price = Money::fromValue(exact.value(3));
        }
        return true;
    });
    if (!ok)
        *error = conn.lastError();
    return ok;
}

} // namespace

PostResult PostStockBill(Connection& conn, const StockBillShape& shape, const QString& billId, const QString& userId)
{
    const QString id = billId.trimmed();
    if (id.isEmpty())
        return postOutcome(PostOutcome::NoBill, QStringLiteral("无数据可供登帐！"));

    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return postOutcome(PostOutcome::Failed, conn.lastError());

    const Recordset header = conn.query(QStringLiteral("SELECT fState FROM %1 WHERE %2 = ?")
                                                .arg(shape.headerTable, shape.idColumn)
                                            + conn.dialect().forUpdate(),
                                        {id});
    if (!header.isOpen())
        return postOutcome(PostOutcome::Failed, header.error());
    if (header.recordCount() == 0)
        return postOutcome(PostOutcome::NotFound, QString());
    const bool posted = header.textAt(0, 0).trimmed() == QLatin1String("1");
    const QString postedText = QStringLiteral("已登帐，不可重复登帐！");
    if (shape.kind == StockBillKind::GoodsIn && posted)
        return postOutcome(PostOutcome::AlreadyPosted, postedText);

    // The stored lines, in the order they were stored.
    const QString qtyColumn = shape.isCount() ? QStringLiteral("fEDifQty") : QStringLiteral("fEQty");
    std::vector<PostLine> lines;
    const bool read = conn.select(QStringLiteral("SELECT fENo, %1, fEPrice FROM %2 WHERE %3 = ? ORDER BY %4")
                                      .arg(qtyColumn, shape.lineTable, shape.idColumn, shape.lineIdColumn),
                                  {id}, [&](QSqlQuery& q) {
                                      const Recordset::ExactNumerics exact(q);
                                      while (q.next()) {
                                          PostLine line;
                                          line.itemNo = q.value(0).toString();
                                          line.qty = Quantity::fromValue(exact.value(1));
                                          line.price = Money::fromValue(exact.value(2));
                                          lines.push_back(line);
                                      }
                                      return true;
                                  });
    if (!read)
        return postOutcome(PostOutcome::Failed, conn.lastError());

    // The locked items by number (every item a line names), and each line's item.
    std::map<QString, PostItem> items;
    QString error;
    if (!lockPostItems(conn, shape, id, items, &error))
        return postOutcome(PostOutcome::Failed, error);
    std::vector<PostItem*> itemOf;
    itemOf.reserve(lines.size());
    for (const PostLine& line : lines) {
        const auto it = items.find(line.itemNo);
        if (it == items.end())
            return postOutcome(PostOutcome::UnknownItem,
                               QStringLiteral("物品编号“%1”在物品清单中不存在，不能登帐！").arg(line.itemNo),
                               line.itemNo);
        itemOf.push_back(&it->second);
    }

    if (shape.kind != StockBillKind::GoodsIn) {
        for (size_t i = 0; i < lines.size(); ++i)
            itemOf[i]->demand += lines[i].qty;
        // The first line, in stored order, whose item the bill overdraws.
        for (size_t i = 0; i < lines.size(); ++i) {
            const PostLine& line = lines[i];
            const PostItem& item = *itemOf[i];
            const bool over = shape.isCount() ? item.qty + item.demand < Quantity() : item.demand > item.qty;
            if (over)
                return postOutcome(PostOutcome::Shortage, item.name + shape.overStockMessage, line.itemNo);
        }
        if (posted)
            return postOutcome(PostOutcome::AlreadyPosted, postedText);
    }

    int flipped = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '1', fECheckInDate = %2, fECheckInUserId = ? "
                                  "WHERE %3 = ? AND fState = '0'")
                       .arg(shape.headerTable, conn.dialect().today(), shape.idColumn),
                   {userId, id}, &flipped))
        return postOutcome(PostOutcome::Failed, conn.lastError());
    if (flipped != 1)
        return postOutcome(PostOutcome::AlreadyPosted, postedText);

    // Each item's row is written once, many rows a statement.
    if (shape.kind == StockBillKind::GoodsIn) {
        // Each line is priced against the row as the previous line left it.
        for (size_t i = 0; i < lines.size(); ++i) {
            PostItem& item = *itemOf[i];
            item.price = Money::weightedAverage(item.price, item.qty, lines[i].price, lines[i].qty);
            item.qty += lines[i].qty;
        }
        RowUpdater rows(conn, QStringLiteral("tExpendable"), QStringLiteral("fENo"),
                        QStringLiteral("fEPrice = CAST(v.column2 AS NUMERIC), fEQty = CAST(v.column3 AS NUMERIC)"), 2);
        for (const auto& [no, item] : items)
            if (!rows.add(no, {item.price.toPlainString(), item.qty.toPlainString()}))
                return postOutcome(PostOutcome::Failed, rows.lastError());
        if (!rows.flush())
            return postOutcome(PostOutcome::Failed, rows.lastError());
    } else {
        // The item's lines summed, relative to the row as it stands; the rounding
        // keeps SQLite's stored numbers at the four places the quantities have.
        const QString assignment = shape.isCount()
                                       ? QStringLiteral("fEQty = ROUND(COALESCE(fEQty, 0) + CAST(v.column2 AS NUMERIC), 4)")
                                       : QStringLiteral("fEQty = ROUND(COALESCE(fEQty, 0) - CAST(v.column2 AS NUMERIC), 4)");
        RowUpdater rows(conn, QStringLiteral("tExpendable"), QStringLiteral("fENo"), assignment, 1);
        for (const auto& [no, item] : items)
            if (!rows.add(no, {item.demand.toPlainString()}))
                return postOutcome(PostOutcome::Failed, rows.lastError());
        if (!rows.flush())
            return postOutcome(PostOutcome::Failed, rows.lastError());
    }

    if (!tx.commit())
        return postOutcome(PostOutcome::Failed, conn.lastError());
    return postOutcome(PostOutcome::Posted, QStringLiteral("登帐完毕！"));
}

} // namespace temvora
