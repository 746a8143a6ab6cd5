// The present stock of a category or item: one line per general-model item, or
// per batch-model batch still holding stock (oldest first), with its amount to
// the cent and the totals of the lines as written.
#pragma once

#include "consumables/stock/StockModel.h"
#include "core/Fixed.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace temvora {

class Connection;

struct StockQueryLine {
    QString no, name, styleName, model, unit;
    Money price;
    Quantity qty;
    Money money; // qty x price rounded per line
};

struct StockQueryResult {
    std::vector<StockQueryLine> lines;
    Quantity totalQty;
    Money totalMoney;
    bool ok = false;
    QString error;
};

// What is asked for: every category (path and item empty), a category's subtree
// (its stored path) or, in the batch model, one item (its id).
struct StockQueryTarget {
    StockModel model = StockModel::General;
    QString stylePath;
    QString itemId;
};

// The statement of a target's list and its values.
QString StockQuerySql(const StockQueryTarget& target, QVariantList* params);
StockQueryResult ReadStockQuery(Connection& conn, const StockQueryTarget& target);
// The same, handing each line to line as it is read and keeping none: the
// result's lines stay empty, its totals and outcome are set.
StockQueryResult ReadStockQuery(Connection& conn, const StockQueryTarget& target,
                                const std::function<void(const StockQueryLine&)>& line);

} // namespace temvora
