// Saving, deleting and reading the state of a stock bill, and the bill search
// condition, for every bill shape. A save checks every cell first (prices and
// quantities decimals >= 0 with at most 2 and 4 places, a counted quantity for
// every count line), then writes the header and all lines in one transaction: a
// bill another workstation posted meanwhile is refused, and a failure leaves the
// database as it was, so the form can stay in its editing mode with everything
// typed.
#pragma once

#include "core/Fixed.h"
#include "consumables/stock/StockBillKinds.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora {

// One line as the form hands it over (the texts of its cells).
struct StockBillLine {
    QString lineId;       // "" for a line not stored yet
    bool removed = false; // hidden in the grid: its stored row goes at the save
    QString itemNo;
    QString itemName;     // for the messages only
    QString price;
    QString qty;          // goods-in, issue and scrap
    QString oldQty;       // count: the book quantity
    QString newQty;       // count: the counted quantity
    QString batchId;      // batch model: the line's batch (shape.batchColumn)
};

struct StockBillDraft {
    QString id;                       // "" for a new bill
    QString date;                     // the date box's text
    QString summary;
    QString userId;                   // the creator
    QHash<QString, QString> people;   // header column -> the picker's id
    std::vector<StockBillLine> lines; // in grid order
};

enum class BillSave { Saved, Refused, NotFound, Posted, Failed };

struct BillSaveResult {
    BillSave outcome = BillSave::Failed;
    QString message;      // what the operator is told when not saved
    int line = -1;        // the index in draft.lines a refusal concerns
    QString id;           // the bill's id after a save
    QStringList lineIds;  // after a save: the id of every line of the draft ("" for removed ones)
    QStringList difQty;   // count, after a save: each line's stored difference
    QStringList difMoney; // count: each line's stored difference money (2 places)
};

BillSaveResult SaveStockBill(Connection& conn, const StockBillShape& shape, const StockBillDraft& draft);

enum class BillState { Missing, Saved, Posted, Failed };
BillState ReadStockBillState(Connection& conn, const StockBillShape& shape, const QString& id,
                             QString* error = nullptr);

enum class BillDelete { Deleted, NotFound, Posted, Failed };
// Deletes an unposted bill and its lines in one transaction.
BillDelete DeleteStockBill(Connection& conn, const StockBillShape& shape, const QString& id, QString* error = nullptr);

// The bill search: bill date on or after from, before the day after to (an
// invalid date adds no bound), in the list's order (StockBillListOrder).
BoundStatement StockBillSearchCondition(const StockBillShape& shape, const QDate& from, const QDate& to);
// The order of a bill list: by bill date, newest first where the shape says so,
// and bills of one day by bill number the same way, so that they keep their
// places from one search to the next on either engine.
QString StockBillListOrder(const StockBillShape& shape);

// A typed price of a shape's places (two, or three in the batch model), held as
// the batch price type holds every such price: nullopt for a text that is no
// price of that many places (or negative where that is not allowed).
std::optional<BatchPrice> ParseStockPrice(const QString& text, int places, bool negative = false);

// A count line's difference and its money: counted - book, and that times the
// price rounded to the cent. False when a text is no number.
bool CountDifference(const QString& oldQty, const QString& newQty, const QString& price, QString* difQty,
                     QString* difMoney, int pricePlaces = Money::places);

// --- writing many rows -------------------------------------------------------------------------
// n numbers of a T_SysNo counter in one draw (inside the caller's transaction
// when there is one); empty with *error on failure.
QStringList DrawSerialBlock(Connection& conn, const QString& key, int n, QString* error);
// Inserts rows into table, one prepared statement reused; every row has a value
// per column. The one place bill lines are written, so a shared many-row writer
// can take its place.
bool InsertBillLines(Connection& conn, const QString& table, const QStringList& columns,
                     const std::vector<QVariantList>& rows, QString* error);

} // namespace temvora
