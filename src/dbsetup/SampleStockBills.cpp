// The demonstration stock bills of the general model: a year of goods-in, issue,
// scrap and stock-count bills, saved and posted through the bills' own store and
// posting, so the items' stock and moving-average prices are exactly what the
// bills made of them; and one unposted goods-in and one unposted issue bill of
// today.
#include "dbsetup/DbSetup.h"

#include "core/Fixed.h"
#include "consumables/stock/StockBillStore.h"
#include "consumables/stock/StockPosting.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace temvora::dbsetup {

namespace {

// An item as the bills need it. basePrice is made up here and not read from the database; goods-in
// prices vary around it.
struct SampleStockItem {
    QString no;
    QString name;
    Money basePrice;
};

// A small fixed sequence, so every build of the demonstration set is the same.
class SampleBillDice {
public:
    // Returns 0 to n - 1; n must be above zero, as it is used as a divisor. The upper half of the
    // state is used because the low bits of such a sequence repeat after a few steps.
    int below(int n)
    {
        // Unsigned arithmetic wraps round on overflow by definition, which the sequence depends
        // on.
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % unsigned(n));
    }

private:
    // Each draw moves the state on, so an added, removed or reordered call to below() changes all
    // the bills after it.
    unsigned state_ = 20261217u;
};

// Collects the first column of each row as text.
QStringList sampleIds(Connection& conn, const QString& sql)
{
    QStringList ids;
    conn.select(sql, {}, [&](QSqlQuery& q) {
        while (q.next())
            ids << q.value(0).toString();
        return true;
    });
    return ids;
}

// Read afresh at each call, because every posted bill may have changed the stock.
QString sampleStockOf(Connection& conn, const QString& no)
{
    return Quantity::fromValue(conn.scalar(QStringLiteral("SELECT fEQty FROM tExpendable WHERE fENo = ?"), {no}))
        .toPlainString();
}

// The item's price at this moment, as the bills posted so far have left it.
QString samplePriceOf(Connection& conn, const QString& no)
{
    return Money::fromValue(conn.scalar(QStringLiteral("SELECT fEPrice FROM tExpendable WHERE fENo = ?"), {no}))
        .toPlainString();
}

} // namespace

// Works through the year in date order and posts each bill before drawing up the next, since the
// outgoing bills choose their items and quantities from the stock the earlier ones left. error
// must point to a string, as save and post write to it directly. The first failure ends the run
// with false.
bool AddSampleStockBills(Connection& conn, const QDate& today, QString* error)
{
    std::vector<SampleStockItem> items;
    conn.select(QStringLiteral("SELECT fENo, fEName FROM tExpendable ORDER BY fENo"), {}, [&](QSqlQuery& q) {
        while (q.next()) {
            SampleStockItem item;
            item.no = q.value(0).toString();
            item.name = q.value(1).toString();
            // Depends on the item's position alone and lies between 1.50 and 92.65. Position 0
            // gives 1.50; position 8 gives 150 + 8 * 85 + 1 * 1250 = 2080 cents, or 20.80.
            item.basePrice = Money::fromCents(150 + qint64(items.size() % 20) * 85 + qint64(items.size() % 7) * 1250);
            items.push_back(item);
        }
        return true;
    });
    // Also keeps dice.below() from being called with zero further down.
    if (items.empty())
        return true;
    const QStringList keepers = sampleIds(conn, QStringLiteral("SELECT fKeepID FROM tKeeper ORDER BY fKeepID"));
    const QStringList departments =
        sampleIds(conn, QStringLiteral("SELECT fDepartID FROM tDepartment ORDER BY fDepartID"));
    // The firms the goods-in window offers as suppliers: agents and firms of no kind.
    const QStringList suppliers = sampleIds(
        conn, QStringLiteral("SELECT fManufId FROM tManufacturer WHERE fManufType = '代理商' OR fManufType = '' "
                             "OR fManufType IS NULL ORDER BY fManufId"));
    // Wraps round a list shorter than the number drawn; an empty list gives an empty ID.
    const auto pick = [](const QStringList& ids, int i) { return ids.isEmpty() ? QString() : ids[i % ids.size()]; };
    SampleBillDice dice;

    const auto save = [&](StockBillKind kind, const QDate& date, const QString& summary,
                          const std::vector<StockBillLine>& lines, QString* id) {
        const StockBillShape& shape = StockBillShapeOf(kind);
        StockBillDraft draft;
        draft.date = date.toString(QStringLiteral("yyyy-MM-dd"));
        draft.summary = summary;
        draft.userId = QStringLiteral("admin");
        // The kind of bill decides which people it names. Each takes exactly one draw whatever the
        // length of the list, so more keepers or firms do not shift the later quantities and
        // prices.
        for (const StockBillPerson& p : shape.people) {
            const int n = dice.below(97);
            draft.people[p.column] = p.picker == StockBillPerson::Picker::Supplier   ? pick(suppliers, n)
                                     : p.picker == StockBillPerson::Picker::Department ? pick(departments, n)
                                                                                      : pick(keepers, n);
        }
        draft.lines = lines;
        const BillSaveResult r = SaveStockBill(conn, shape, draft);
        if (r.outcome != BillSave::Saved) {
            *error = r.message.isEmpty() ? conn.lastError() : r.message;
            return false;
        }
        *id = r.id;
        return true;
    };
    // Posted on the bill's own day.
    const auto post = [&](StockBillKind kind, const QString& id, const QDate& date) {
        const StockBillShape& shape = StockBillShapeOf(kind);
        const PostResult r = PostStockBill(conn, shape, id, QStringLiteral("admin"));
        if (r.outcome != PostOutcome::Posted) {
            *error = r.message;
            return false;
        }
        // Table and column names come from the bill's shape, so one statement serves all four
        // kinds.
        if (!conn.exec(QStringLiteral("UPDATE %1 SET fECheckInDate = ? WHERE %2 = ?").arg(shape.headerTable, shape.idColumn),
                       {conn.dialect().dateParam(date), id})) {
            *error = conn.lastError();
            return false;
        }
        return true;
    };
    const auto goodsInLines = [&](int count) {
        std::vector<StockBillLine> lines;
        const int first = dice.below(int(items.size()));
        for (int i = 0; i < count; ++i) {
            // Steps through the items by sevens and wraps at the end: with 50 items and a start at
            // 45 the lines take 45, 2, 9 and so on.
            const SampleStockItem& item = items[size_t((first + i * 7) % int(items.size()))];
            StockBillLine line;
            line.itemNo = item.no;
            line.itemName = item.name;
            // 90 to 110 per cent of the base price, the fraction of a cent dropped.
            line.price = Money::fromCents(item.basePrice.cents() * (90 + dice.below(21)) / 100).toPlainString();
            // 10 to 100 in steps of five. The third line gets half a unit more, so that the bills
            // contain a fractional quantity.
            line.qty = QString::number(10 + 5 * dice.below(19));
            if (i == 2)
                line.qty += QStringLiteral(".5");
            lines.push_back(line);
        }
        return lines;
    };
    // Returns fewer lines than asked for, possibly none, when too few items have stock; the search
    // ends after as many steps as there are items.
    const auto outLines = [&](int count) {
        std::vector<StockBillLine> lines;
        const int first = dice.below(int(items.size()));
        for (int i = 0; i < int(items.size()) && int(lines.size()) < count; ++i) {
            const SampleStockItem& item = items[size_t((first + i * 5) % int(items.size()))];
            const Quantity stock = Quantity::fromText(sampleStockOf(conn, item.no));
            const Quantity two = Quantity::fromText(u"2");
            // At least two units in stock make the quotient below at least 1, which below() needs.
            if (stock < two)
                continue;
            StockBillLine line;
            line.itemNo = item.no;
            line.itemName = item.name;
            line.price = samplePriceOf(conn, item.no);
            // At most half the stock, so a line cannot overdraw its item: 37.5 in stock gives 18
            // as the limit and a quantity from 1 to 18.
            line.qty = QString::number(1 + dice.below(int(stock.units() / two.units())));
            lines.push_back(line);
        }
        return lines;
    };

    // The last round starts one month before today and its latest bill is 27 days later, so no
    // posted bill is dated after today.
    const QDate start = today.addMonths(-12);
    for (int month = 0; month < 12; ++month) {
        const QDate base = start.addMonths(month);
        QString id;
        const QDate inDate = base.addDays(2);
        if (!save(StockBillKind::GoodsIn, inDate, QStringLiteral("%1月采购").arg(inDate.month()), goodsInLines(8), &id)
            || !post(StockBillKind::GoodsIn, id, inDate))
            return false;
        // Issued after the goods-in of the same round is posted, so its goods can be drawn on.
        const QDate outDate = base.addDays(12);
        if (!save(StockBillKind::Issue, outDate, QStringLiteral("部门领用"), outLines(6), &id)
            || !post(StockBillKind::Issue, id, outDate))
            return false;
        // Rounds 2, 5, 8 and 11: four scrap bills in the year.
        if (month % 3 == 2) {
            const QDate scrapDate = base.addDays(20);
            if (!save(StockBillKind::Scrap, scrapDate, QStringLiteral("过期或损坏"), outLines(2), &id)
                || !post(StockBillKind::Scrap, id, scrapDate))
                return false;
        }
        // Rounds 5 and 11, after the scrap bill of the same round.
        if (month % 6 == 5) {
            std::vector<StockBillLine> lines = outLines(3);
            for (size_t i = 0; i < lines.size(); ++i) {
                lines[i].oldQty = sampleStockOf(conn, lines[i].itemNo);
                const Quantity book = Quantity::fromText(lines[i].oldQty);
                const Quantity one = Quantity::fromText(u"1");
                // The first item is counted one over the book, the others one short. outLines()
                // offers just items with two or more, so no count falls below 1.
                lines[i].newQty = (book + (i == 0 ? one : -one)).toPlainString();
            }
            const QDate countDate = base.addDays(27);
            if (!save(StockBillKind::Count, countDate, QStringLiteral("半年盘点"), lines, &id)
                || !post(StockBillKind::Count, id, countDate))
                return false;
        }
    }
    // Two bills of today, saved and not posted.
    QString id;
    // The issue bill is saved only if the goods-in bill was. Its lines rest on posted stock, which
    // the goods-in bill beside it has not changed.
    return save(StockBillKind::GoodsIn, today, QStringLiteral("待登帐采购"), goodsInLines(3), &id)
           && save(StockBillKind::Issue, today, QStringLiteral("待登帐领用"), outLines(2), &id);
}

} // namespace temvora::dbsetup
