// Saving, deleting and searching stock bills (see the header).
#include "consumables/stock/StockBillStore.h"

#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SerialNumbers.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace temvora {

namespace {

// A line of -1 means that the refusal concerns the whole bill; otherwise it is the index into the
// draft's lines, removed ones included.
BillSaveResult billRefusal(BillSave outcome, const QString& message, int line = -1)
{
    BillSaveResult r;
    r.outcome = outcome;
    r.message = message;
    r.line = line;
    return r;
}

// A line without an item name is named by its item number, so that a message still points to
// something.
QString lineItemName(const StockBillLine& line)
{
    return line.itemName.trimmed().isEmpty() ? line.itemNo : line.itemName;
}

// The columns a line of the shape writes, in order.
QStringList billLineColumns(const StockBillShape& shape)
{
    // SaveStockBill builds each row's values in this same order and they are bound by position, so
    // a column added or moved here needs the same change there.
    QStringList columns{shape.lineIdColumn, shape.idColumn, QStringLiteral("fENo"), QStringLiteral("fEPrice")};
    if (shape.isCount())
        columns << QStringLiteral("fEOldQty") << QStringLiteral("fENewQty") << QStringLiteral("fEDifQty")
                << QStringLiteral("fEDifMoney");
    else
        columns << QStringLiteral("fEQty");
    if (!shape.batchColumn.isEmpty())
        columns << shape.batchColumn;
    if (!shape.postedBatchColumn.isEmpty())
        columns << shape.postedBatchColumn;
    return columns;
}

// A text as it is written: an empty one as the empty text, never as a Null, so a
// caller's null string and an empty picker store the same.
QVariant storedText(const QString& text)
{
    // Qt binds a null QString as SQL NULL, so it is exchanged for a string that is empty but not
    // null.
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

} // namespace

std::optional<BatchPrice> ParseStockPrice(const QString& text, int places, bool negative)
{
    // Whole digits up to what a price of three places holds (NUMERIC(18,3)), so
    // a two-place price of sixteen digits is not scaled past 64 bits.
    const std::optional<qint64> units =
        fixed::ParseTyped(text, places, {.negative = negative, .maxWholeDigits = 18 - BatchPrice::places});
    // More than three places cannot be held in a BatchPrice, and the scaling below would need a
    // negative power of ten.
    if (!units || places > BatchPrice::places)
        return std::nullopt;
    // Prices of either model are brought to thousandths: "1.25" read with two places is 125 units
    // and becomes 1250.
    return BatchPrice::fromUnits(*units * fixed::PowerOfTen(BatchPrice::places - places));
}

// The two results are written only on success; on false they keep what they held. The difference
// is counted minus book, so a shortage is negative: book 10, counted 7.5 and price 2 give -2.5 and
// -5.
bool CountDifference(const QString& oldQty, const QString& newQty, const QString& price, QString* difQty,
                     QString* difMoney, int pricePlaces)
{
    const std::optional<Quantity> book = Quantity::parse(oldQty);
    const std::optional<Quantity> counted = Quantity::parse(newQty);
    const std::optional<BatchPrice> p = ParseStockPrice(price, pricePlaces, true);
    if (!book || !counted || !p)
        return false;
    const Quantity dif = *counted - *book;
    *difQty = dif.toPlainString();
    // dif x price to the cent, rounded once, whatever places the price has.
    *difMoney = p->timesTo<Money::places>(dif).toPlainString();
    return true;
}

// The first number comes from the ordinary draw and the rest are reserved by moving the counter
// once. Call it inside a transaction: the row lock has to last until the numbers are used, and a
// failure after the counter has moved is undone only by the caller's rollback. An empty list with
// n above 0 means failure, with the reason in error.
QStringList DrawSerialBlock(Connection& conn, const QString& key, int n, QString* error)
{
    if (n <= 0)
        return {};
    QString drawError;
    const QString first = GetNextSerialNo(conn, key, true, &drawError);
    if (first.isEmpty()) {
        *error = drawError;
        return {};
    }
    QStringList numbers{first};
    if (n == 1)
        return numbers;
    // The counter is read again under the dialect's lock clause, so that another workstation
    // cannot draw between this read and the update below and be given the same numbers.
    const Recordset rs = conn.query(QStringLiteral("SELECT SN_ID, SN_NoHead, sn_long, SN_Index FROM T_SysNo "
                                                   "WHERE lower(SN_TableName) = lower(?)")
                                        + conn.dialect().forUpdate(),
                                    {key.trimmed()});
    // A query that ran but found no row has no database error to report, so the message names the
    // key instead.
    if (!rs.isOpen() || rs.recordCount() == 0) {
        *error = rs.isOpen() ? QStringLiteral("T_SysNo: %1").arg(key) : rs.error();
        return {};
    }
    const QString prefix = rs.text(QStringLiteral("SN_NoHead"));
    int length = int(std::lround(rs.number(QStringLiteral("sn_long"), 0)));
    // A missing or non-positive length falls back to 10.
    if (length <= 0)
        length = 10;
    const qint64 counter = rs.integer(QStringLiteral("SN_Index"), 0);
    // The year digits are cut from the first number, right after the prefix, so the whole block
    // carries the same year even if the year turns while it is being drawn.
    const QString year2 = first.mid(prefix.size(), 2);
    // The counter stands at the first number already drawn, so n - 1 more are taken. With the
    // counter at 41 and n = 3, the loop below gives out 42 and 43 and the row is left at 43.
    if (!conn.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = ? WHERE SN_ID = ?"),
                   {counter + n - 1, rs.value(QStringLiteral("SN_ID"))})) {
        *error = conn.lastError();
        return {};
    }
    for (int i = 1; i < n; ++i) {
        bool fits = false;
        numbers << FormatSerialNo(prefix, length, year2, counter + i, &fits);
        // One number that does not fit gives up the whole block; the caller never gets a shorter
        // list.
        if (!fits) {
            *error = QStringLiteral("T_SysNo: %1").arg(key);
            return {};
        }
    }
    return numbers;
}

// Rows go in one at a time and the first failure stops the run. Rows written before it stay until
// the caller's transaction is rolled back. No rows at all counts as success.
bool InsertBillLines(Connection& conn, const QString& table, const QStringList& columns,
                     const std::vector<QVariantList>& rows, QString* error)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names cannot be bound as parameters, so they are put into the text and must
    // come from a shape, never from user input. The values themselves are bound.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const QVariantList& row : rows)
        if (!conn.exec(sql, row)) {
            *error = conn.lastError();
            return false;
        }
    return true;
}

// Works in three stages: every cell is checked, then the header is inserted or updated, then the
// lines are written. An empty draft.id makes a new bill, any other id changes a stored one. The
// lists in the result run parallel to draft.lines, so the caller can match them by index.
BillSaveResult SaveStockBill(Connection& conn, const StockBillShape& shape, const StockBillDraft& draft)
{
    // --- the cells, before anything is written --------------------------------------------
    const QString dateText = draft.date.trimmed();
    if (dateText.isEmpty())
        return billRefusal(BillSave::Refused, shape.noDateMessage);
    const QDate date = ParseDateText(dateText);
    if (!date.isValid())
        return billRefusal(BillSave::Refused, QStringLiteral("“%1”不是有效的日期！").arg(dateText));

    // The checked values in their plain written form, one entry per draft line at the same index.
    // Entries of removed lines stay empty and are not read.
    struct CheckedLine {
        QString price, qty, oldQty, newQty, difQty, difMoney;
    };
    std::vector<CheckedLine> checked(draft.lines.size());
    int visible = 0;
    for (size_t i = 0; i < draft.lines.size(); ++i) {
        const StockBillLine& line = draft.lines[i];
        if (line.removed)
            continue;
        ++visible;
        const int at = int(i);
        CheckedLine& c = checked[i];
        const std::optional<BatchPrice> price = ParseStockPrice(line.price, shape.pricePlaces);
        // Read again without the tighter digit limit, a price that now passes was well formed but
        // too large, and so gets a message about its range instead of its form.
        if (!price && fixed::ParseTyped(line.price, shape.pricePlaces, {.negative = false}))
            return billRefusal(BillSave::Refused,
                               (IsEnglish ? QStringLiteral("The price of item \"%1\" has more than 15 digits before the point!")
                                          : QStringLiteral("物品“%1”的单价超出范围，整数部分最多15位！"))
                                   .arg(lineItemName(line)),
                               at);
        if (!price)
            return billRefusal(BillSave::Refused,
                               (shape.pricePlaces > Money::places
                                    ? QStringLiteral("物品“%1”的单价必须是不小于0的数字，最多三位小数！")
                                    : QStringLiteral("物品“%1”的单价必须是不小于0的数字，最多两位小数！"))
                                   .arg(lineItemName(line)),
                               at);
        c.price = price->toPlainString();
        if (shape.isCount()) {
            // A blank count is refused before parsing, so a line nobody has counted cannot be
            // stored as a count of zero.
            if (line.newQty.trimmed().isEmpty())
                return billRefusal(BillSave::Refused, QStringLiteral("物品“%1”的盘点数量不能为空！").arg(lineItemName(line)), at);
            const std::optional<Quantity> counted = Quantity::parse(line.newQty, {.negative = false});
            if (!counted)
                return billRefusal(BillSave::Refused,
                                   QStringLiteral("物品“%1”的盘点数量必须是不小于0的数字，最多四位小数！").arg(lineItemName(line)),
                                   at);
            const std::optional<Quantity> book = Quantity::parse(line.oldQty);
            if (!book)
                return billRefusal(BillSave::Refused,
                                   QStringLiteral("物品“%1”的库存数量不是有效的数字！").arg(lineItemName(line)), at);
            c.oldQty = book->toPlainString();
            c.newQty = counted->toPlainString();
            // The result can be ignored because all three inputs have just been parsed. Working
            // from the checked cells keeps the stored differences in step with the quantities and
            // price written beside them.
            CountDifference(c.oldQty, c.newQty, c.price, &c.difQty, &c.difMoney, shape.pricePlaces);
        } else {
            const std::optional<Quantity> qty = Quantity::parse(line.qty, {.negative = false});
            if (!qty)
                return billRefusal(BillSave::Refused,
                                   QStringLiteral("物品“%1”的数量必须是不小于0的数字，最多四位小数！").arg(lineItemName(line)), at);
            c.qty = qty->toPlainString();
        }
    }

    // The transaction opens only after all cells have passed, so a bill refused for its input
    // takes no locks and draws no numbers.
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return billRefusal(BillSave::Failed, conn.lastError());

    // --- the header ---------------------------------------------------------------------------
    BillSaveResult result;
    QHash<QString, QVariant> postedBatches; // line id -> what posting left on it
    QString id = draft.id.trimmed();
    QStringList headerColumns{shape.dateColumn, QStringLiteral("fESummary"), QStringLiteral("fEUserId")};
    // Columns and values grow side by side and are bound by position. The insert puts the id in
    // front of them, the update puts it behind them for its WHERE.
    QVariantList headerValues{date.toString(QStringLiteral("yyyy-MM-dd")), draft.summary.trimmed(), draft.userId};
    for (const StockBillPerson& p : shape.people) {
        headerColumns << p.column;
        headerValues << storedText(draft.people.value(p.column));
    }
    if (id.isEmpty()) {
        QString error;
        id = GetNextSerialNo(conn, shape.headerTable, true, &error);
        if (id.isEmpty())
            return billRefusal(BillSave::Failed, error);
        QStringList marks;
        // The loop runs one past the header columns, because the id needs a placeholder too; the
        // state is written as a literal.
        for (qsizetype i = 0; i <= headerColumns.size(); ++i)
            marks << QStringLiteral("?");
        QVariantList values{id};
        values += headerValues;
        if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2, %3, fState) VALUES (%4, '0')")
                           .arg(shape.headerTable, shape.idColumn, headerColumns.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))),
                       values))
            return billRefusal(BillSave::Failed, conn.lastError());
    } else {
        // The state is read with the dialect's lock clause before any line is touched, so that a
        // posting started elsewhere has to wait and does not work on half-rewritten lines.
        const Recordset state = conn.query(QStringLiteral("SELECT fState FROM %1 WHERE %2 = ?")
                                                   .arg(shape.headerTable, shape.idColumn)
                                               + conn.dialect().forUpdate(),
                                           {id});
        if (!state.isOpen())
            return billRefusal(BillSave::Failed, state.error());
        if (state.recordCount() == 0)
            return billRefusal(BillSave::NotFound, QString());
        if (state.textAt(0, 0).trimmed() == QLatin1String("1"))
            return billRefusal(BillSave::Posted, QStringLiteral("已登帐，不可修改！"));
        QStringList sets;
        for (const QString& c : headerColumns)
            sets << c + QStringLiteral(" = ?");
        QVariantList values = headerValues;
        values << id;
        int changed = 0;
        // The state is tested once more inside the update itself, so a row changes only while it
        // is still "0". No changed row is answered the same way as a posted bill.
        if (!conn.exec(QStringLiteral("UPDATE %1 SET %2, fState = '0' WHERE %3 = ? AND fState = '0'")
                           .arg(shape.headerTable, sets.join(QStringLiteral(", ")), shape.idColumn),
                       values, &changed))
            return billRefusal(BillSave::Failed, conn.lastError());
        if (changed != 1)
            return billRefusal(BillSave::Posted, QStringLiteral("已登帐，不可修改！"));

        // A stored line of the screen that has gone meanwhile.
        QSet<QString> stored;
        // The stored line ids are collected before the delete below, while they can still be
        // compared with those on the screen.
        const bool ok = conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                        .arg(shape.lineIdColumn, shape.lineTable, shape.idColumn),
                                    {id}, [&](QSqlQuery& q) {
                                        while (q.next())
                                            stored.insert(q.value(0).toString());
                                        return true;
                                    });
        if (!ok)
            return billRefusal(BillSave::Failed, conn.lastError());
        for (size_t i = 0; i < draft.lines.size(); ++i) {
            const StockBillLine& line = draft.lines[i];
            // A line deleted by someone else must stop the save: all lines are written anew, so it
            // would otherwise come back without notice. The index tells the caller which line it
            // was.
            if (!line.removed && !line.lineId.trimmed().isEmpty() && !stored.contains(line.lineId.trimmed()))
                return billRefusal(BillSave::NotFound, QString(), int(i));
        }
        // What posting and its undoing wrote on the lines stays as it is (the
        // empty text while the bill is not posted); a new line starts empty.
        if (!shape.postedBatchColumn.isEmpty()) {
            // This has to run before the delete, which removes the rows holding these values.
            const bool read = conn.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                              .arg(shape.lineIdColumn, shape.postedBatchColumn, shape.lineTable,
                                                   shape.idColumn),
                                          {id}, [&](QSqlQuery& q) {
                                              while (q.next())
                                                  postedBatches.insert(q.value(0).toString(), q.value(1));
                                              return true;
                                          });
            if (!read)
                return billRefusal(BillSave::Failed, conn.lastError());
        }
        // The lines are written anew below: removed ones are simply not written again.
        if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(shape.lineTable, shape.idColumn), {id}))
            return billRefusal(BillSave::Failed, conn.lastError());
    }

    // --- the lines ----------------------------------------------------------------------------
    int fresh = 0;
    // New lines are counted first, so their numbers are drawn as one block with a single move of
    // the counter.
    for (const StockBillLine& line : draft.lines)
        if (!line.removed && line.lineId.trimmed().isEmpty())
            ++fresh;
    QString error;
    const QStringList drawn = DrawSerialBlock(conn, shape.lineTable, fresh, &error);
    // Without new lines the drawn list is rightly empty, so a mismatch counts as an error only
    // when numbers were asked for.
    if (fresh > 0 && drawn.size() != fresh)
        return billRefusal(BillSave::Failed, error);

    std::vector<QVariantList> rows;
    rows.reserve(size_t(visible));
    int next = 0;
    for (size_t i = 0; i < draft.lines.size(); ++i) {
        const StockBillLine& line = draft.lines[i];
        // A removed line still adds empty entries to the result. For three lines with the second
        // removed, lineIds holds the first id, an empty text and the third id.
        if (line.removed) {
            result.lineIds << QString();
            result.difQty << QString();
            result.difMoney << QString();
            continue;
        }
        // Stored lines keep their id through the delete and rewrite, so anything that refers to a
        // line by its id still finds it. New lines take the drawn numbers in draft order.
        const QString lineId = line.lineId.trimmed().isEmpty() ? drawn[next++] : line.lineId.trimmed();
        const CheckedLine& c = checked[i];
        // The values follow the order of billLineColumns: id, bill, item, price, then the
        // quantities and the batch columns.
        QVariantList row{lineId, id, line.itemNo, c.price};
        if (shape.isCount())
            row << c.oldQty << c.newQty << c.difQty << c.difMoney;
        else
            row << c.qty;
        if (!shape.batchColumn.isEmpty())
            row << storedText(line.batchId);
        // Looked up by line id: a stored line gets back exactly what was read before the delete,
        // and a new line has no entry and gets the empty, non-null text.
        if (!shape.postedBatchColumn.isEmpty())
            row << postedBatches.value(lineId, QString(QLatin1String("")));
        rows.push_back(row);
        result.lineIds << lineId;
        result.difQty << c.difQty;
        result.difMoney << c.difMoney;
    }
    if (!InsertBillLines(conn, shape.lineTable, billLineColumns(shape), rows, &error))
        return billRefusal(BillSave::Failed, error);
    if (!tx.commit())
        return billRefusal(BillSave::Failed, conn.lastError());
    // The outcome is set only after the commit has succeeded, so a caller that sees Saved can rely
    // on the id and the line ids.
    result.outcome = BillSave::Saved;
    result.id = id;
    return result;
}

// A plain read without a lock, so the answer may be out of date by the time it is used; saving and
// deleting test the state again in their own statements. Any state other than "1" counts as Saved.
BillState ReadStockBillState(Connection& conn, const StockBillShape& shape, const QString& id, QString* error)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fState FROM %1 WHERE %2 = ?").arg(shape.headerTable, shape.idColumn), {id.trimmed()});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return BillState::Failed;
    }
    if (rs.recordCount() == 0)
        return BillState::Missing;
    return rs.textAt(0, 0).trimmed() == QLatin1String("1") ? BillState::Posted : BillState::Saved;
}

// The header goes first, with the state test in its WHERE, and that one statement decides whether
// the bill may go. The lines follow only when exactly one header was removed, so a posted bill
// keeps all its lines.
BillDelete DeleteStockBill(Connection& conn, const StockBillShape& shape, const QString& id, QString* error)
{
    // Only a failure fills in error; for the other outcomes the returned value says enough.
    auto fail = [&](BillDelete outcome) {
        if (error && outcome == BillDelete::Failed)
            *error = conn.lastError();
        return outcome;
    };
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(BillDelete::Failed);
    int gone = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND fState = '0'").arg(shape.headerTable, shape.idColumn),
                   {id.trimmed()}, &gone))
        return fail(BillDelete::Failed);
    if (gone != 1) {
        // No header was removed, so the state is read to tell the caller why. If that read fails
        // it has already put its own message into error, so fail() is not used here.
        const BillState state = ReadStockBillState(conn, shape, id, error);
        return state == BillState::Posted ? BillDelete::Posted
               : state == BillState::Failed ? BillDelete::Failed
                                            : BillDelete::NotFound;
    }
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(shape.lineTable, shape.idColumn), {id.trimmed()}))
        return fail(BillDelete::Failed);
    if (!tx.commit())
        return fail(BillDelete::Failed);
    return BillDelete::Deleted;
}

// An invalid date leaves its side of the range open, and with both invalid only the order clause
// is returned.
BoundStatement StockBillSearchCondition(const StockBillShape& shape, const QDate& from, const QDate& to)
{
    BoundStatement where;
    QStringList parts;
    QVariantList values;
    if (from.isValid()) {
        parts << shape.dateColumn + QStringLiteral(" >= ?");
        values << from.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (to.isValid()) {
        parts << shape.dateColumn + QStringLiteral(" < ?");
        // The upper bound is the following day, exclusive, so bills dated within the last day are
        // found even with a time of day: a search up to 2024-03-31 asks for dates below
        // 2024-04-01.
        values << to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!parts.isEmpty())
        where = BoundStatement(QStringLiteral(" where ") + parts.join(QStringLiteral(" and ")), values);
    return where.append(StockBillListOrder(shape));
}

// The bill number follows the date in the same direction, so bills of one day keep a fixed order.
// Goods-in gives " order by fERukuDate desc, fERukuID desc", scrap gives the same form without
// "desc".
QString StockBillListOrder(const StockBillShape& shape)
{
    const QString way = shape.listNewestFirst ? QStringLiteral(" desc") : QString();
    return QStringLiteral(" order by ") + shape.dateColumn + way + QStringLiteral(", ") + shape.idColumn + way;
}

} // namespace temvora
