// The present stock of a category or item: one line per general-model item, or
// per batch-model batch still holding stock (oldest first), with its amount to
// the cent and the totals of the lines as written.
#pragma once

#include "consumables/stock/StockModel.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace temvora {

class Connection;

struct StockQueryLine {
    QString no, name, styleName, model, unit;
    qint64 price = 0; // cents
    qint64 qty = 0;   // 1/10000
    qint64 money = 0; // cents, qty x price rounded per line
};

struct StockQueryResult {
    std::vector<StockQueryLine> lines;
    qint64 totalQty = 0;
    qint64 totalMoney = 0;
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
