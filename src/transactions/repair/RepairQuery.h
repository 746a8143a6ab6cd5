// The repair query's and the cost totals' statements without a window: the
// conditions of the search panels with every value bound (the repair-date range
// as date-time bounds, the last day covered whole, the same under any locale),
// the shop count that guards the printed bill, the bill's row statement, and the
// per-asset totals grouped in SQL with their total row.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace temvora {

struct RepairQueryTerms {
    QString styleName;  // each compared exactly; "" adds no term
    QString barcode;
    QString shop;
    int result = 0;     // 0 not repaired, 1 repaired, 2 any
    bool useDates = false;
    QDate from, to;
};

// " where ..." over v_rpt_repair (trimmed texts), or "" for every record.
BoundStatement RepairQueryCondition(const Dialect& dialect, const RepairQueryTerms& terms);
// "SELECT * FROM v_rpt_repair" with the condition.
BoundStatement RepairQueryStatement(const Dialect& dialect, const RepairQueryTerms& terms);
// How many repair shops the condition's records name (an empty shop counts as one).
std::optional<qint64> RepairShopCount(Connection& conn, const BoundStatement& condition, QString* error);
// The printed bill's rows: the records with the asset's fOrderDate, fNumber and
// value as fAssetMoney (records of assets gone from the register are left out).
BoundStatement RepairBillStatement(const BoundStatement& condition);

// --- cost totals ----------------------------------------------------------------------------
struct RepairTotalTerms {
    QString styleName;   // compared exactly as typed (not trimmed)
    QString departName;
    QString barcode;
    QString shop;
    bool useDates = false;
    QDate from, to;
};

// Per asset: fAssetId, fBarCode, fStyleName, fModSpec, fSpecMod, fMoney,
// fDepartName, fStoreSiteName, fAccountDate, fFixYears, fIDCount, fMoneyTotal;
// the group's data scope applies.
BoundStatement RepairTotalsStatement(const Dialect& dialect, const RepairTotalTerms& terms);

struct RepairTotalLine {
    QString barcode, styleName, modSpec, specMod, money, departName, accountDate;
    qint64 count = 0;
    std::optional<double> cost;   // nullopt: every cost empty
};
struct RepairTotals {
    std::vector<RepairTotalLine> lines;
    qint64 count = 0;
    double cost = 0;             // empty sums add 0
    QString error;
};
RepairTotals ReadRepairTotals(Connection& conn, const RepairTotalTerms& terms);

} // namespace temvora
