// Stock movement over a date range for consumable items and categories, in both
// stock models. Nothing records past stock, so each figure is worked back from
// the present stock: closing = present - goods-in after the end + (issue + scrap
// - count differences) after the end, opening = closing - increase + decrease.
// Quantities and money are held on the exact decimal type, summed exactly; money is
// rounded to the cent in the database (per line, or per item and bill day for the
// batch movement of a clicked category).
#pragma once

#include "consumables/stock/StockModel.h"
#include "core/Fixed.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora {

class Connection;

struct StockFigures {
    Quantity openQty;
    Money openMoney;
    Quantity inQty;
    Money inMoney;
    Quantity outQty;
    Money outMoney;
    Quantity closeQty;
    Money closeMoney;
    void add(const StockFigures& o);
    bool operator==(const StockFigures&) const = default;
};

// One report line: an item (key its number) or a category (key its id).
struct StockMovementRow {
    QString key;
    QString name;
    QString unit;
    StockFigures figures;
};

struct StockMovementResult {
    std::vector<StockMovementRow> rows;
    StockFigures total;
    bool ok = false;
    QString error; // the database's message when !ok
};

// What a run reads: the chosen category's stored path (empty for every
// category) and the calendar days of the range (bills dated start and end count
// in it; a start after the end leaves the range empty).
struct StockMovementQuery {
    StockModel model = StockModel::General;
    QString stylePath;
    QDate start;
    QDate end;
};

// Every item of the subtree, one row each in category-number then item-number
// order, with its figures; current stock from the item (general) or the sum of
// its batches (batch).
StockMovementResult ComputeExpendableStockDetail(Connection& conn, const StockMovementQuery& query);
// Batch model, the clicked category: only items with batch rows; a bill line
// counts while its item and the item's category exist; money is rounded per item
// and bill day, and the present stock's money over all the item's batches.
StockMovementResult ComputeBatchStockMovement(Connection& conn, const StockMovementQuery& query);
// Every category of the subtree in category-number order, each counting only the
// items filed directly under it.
StockMovementResult ComputeExpendableStockSummary(Connection& conn, const StockMovementQuery& query);

// The cell texts of a figure: empty for 0, else the plain decimal text.
QString StockQtyText(Quantity qty);
QString StockMoneyText(Money money);
// The eight value cells of a row (opening, increase, decrease, closing; each
// quantity then money).
QStringList StockFigureTexts(const StockFigures& f);

// The future day the range pickers may not hold: a later date becomes today.
QDate ClampToToday(const QDate& chosen, const QDate& today);

} // namespace temvora
