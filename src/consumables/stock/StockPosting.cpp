// Posting a general-model stock bill in one transaction (see the header).
#include "consumables/stock/StockPosting.h"

#include "consumables/stock/StockAmounts.h"
#include "core/BoundStatement.h"

#include <algorithm>
#include <map>
#include <vector>

namespace temvora {

namespace {

struct PostItem {
    QString name;
    qint64 qty = 0;     // 1/10000
    qint64 price = 0;   // cents
    qint64 demand = 0;  // issue and scrap: the bill's lines summed; count: the differences summed
    bool found = false;
};

struct PostLine {
    QString itemNo;
    qint64 qty = 0;     // goods-in, issue, scrap: the line's quantity; count: its difference
    qint64 price = 0;
};

PostResult postOutcome(PostOutcome outcome, const QString& message, const QString& itemNo = QString())
{
    PostResult r;
    r.outcome = outcome;
    r.message = message;
    r.itemNo = itemNo;
    return r;
}

// The items of the bill, locked in item-number order (groups stay under every
// engine's limit of bound values).
bool lockPostItems(Connection& conn, const QStringList& numbers, std::map<QString, PostItem>& items, QString* error)
{
    constexpr int group = 500;
    for (qsizetype start = 0; start < numbers.size(); start += group) {
        const QStringList part = numbers.mid(start, group);
        QVariantList values;
        for (const QString& n : part)
            values << n;
        const QString sql = QStringLiteral("SELECT fENo, fEName, fEQty, fEPrice FROM tExpendable WHERE fENo IN (%1) "
                                           "ORDER BY fENo")
                                .arg(InListMarks(part.size()))
                            + conn.dialect().forUpdate();
        const bool ok = conn.select(sql, values, [&](QSqlQuery& q) {
            while (q.next()) {
                PostItem& item = items[q.value(0).toString()];
                item.name = q.value(1).toString();
                item.qty = StoredScaled(q.value(2), QtyPlaces);
                item.price = StoredScaled(q.value(3), PricePlaces);
                item.found = true;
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
    QStringList numbers;
    const bool read = conn.select(QStringLiteral("SELECT fENo, %1, fEPrice FROM %2 WHERE %3 = ? ORDER BY %4")
                                      .arg(qtyColumn, shape.lineTable, shape.idColumn, shape.lineIdColumn),
                                  {id}, [&](QSqlQuery& q) {
                                      while (q.next()) {
                                          PostLine line;
                                          line.itemNo = q.value(0).toString();
                                          line.qty = StoredScaled(q.value(1), QtyPlaces);
                                          line.price = StoredScaled(q.value(2), PricePlaces);
                                          lines.push_back(line);
                                          numbers << line.itemNo;
                                      }
                                      return true;
                                  });
    if (!read)
        return postOutcome(PostOutcome::Failed, conn.lastError());
    numbers.sort();
    numbers.removeDuplicates();

    std::map<QString, PostItem> items;
    QString error;
    if (!lockPostItems(conn, numbers, items, &error))
        return postOutcome(PostOutcome::Failed, error);
    for (const PostLine& line : lines)
        if (!items[line.itemNo].found)
            return postOutcome(PostOutcome::UnknownItem,
                               QStringLiteral("物品编号“%1”在物品清单中不存在，不能登帐！").arg(line.itemNo),
                               line.itemNo);

    if (shape.kind != StockBillKind::GoodsIn) {
        for (const PostLine& line : lines)
            items[line.itemNo].demand += line.qty;
        // The first line, in stored order, whose item the bill overdraws.
        for (const PostLine& line : lines) {
            const PostItem& item = items[line.itemNo];
            const bool over = shape.isCount() ? item.qty + item.demand < 0 : item.demand > item.qty;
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

    if (shape.kind == StockBillKind::GoodsIn) {
        // Each line is priced against the row as the previous line left it.
        for (const PostLine& line : lines) {
            PostItem& item = items[line.itemNo];
            item.price = MovingAveragePrice(item.qty, item.price, line.qty, line.price);
            item.qty += line.qty;
        }
        for (const QString& no : numbers) {
            const PostItem& item = items[no];
            if (!conn.exec(QStringLiteral("UPDATE tExpendable SET fEPrice = ?, fEQty = ? WHERE fENo = ?"),
                           {ScaledText(item.price, PricePlaces), ScaledText(item.qty, QtyPlaces), no}))
                return postOutcome(PostOutcome::Failed, conn.lastError());
        }
    } else {
        // One relative update per line; the rounding keeps SQLite's stored
        // numbers at the four places the quantities have.
        const QString sql = shape.isCount()
                                ? QStringLiteral("UPDATE tExpendable SET fEQty = ROUND(COALESCE(fEQty, 0) + ?, 4) "
                                                 "WHERE fENo = ?")
                                : QStringLiteral("UPDATE tExpendable SET fEQty = ROUND(COALESCE(fEQty, 0) - ?, 4) "
                                                 "WHERE fENo = ?");
        for (const PostLine& line : lines)
            if (!conn.exec(sql, {ScaledText(line.qty, QtyPlaces), line.itemNo}))
                return postOutcome(PostOutcome::Failed, conn.lastError());
    }

    if (!tx.commit())
        return postOutcome(PostOutcome::Failed, conn.lastError());
    return postOutcome(PostOutcome::Posted, QStringLiteral("登帐完毕！"));
}

} // namespace temvora
