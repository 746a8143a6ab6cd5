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
// "SELECT * FROM v_rpt_repair" with the condition, by repair date and then by
// number, so that records of one day keep their places from one query to the next.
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

// Per asset (grouped by category, department and site names and the asset's
// fModSpec, fSpecMod, fMoney, fAssetId, fBarCode, fAccountDate, fFixYears), in
// the totals grid's order: fBarCode, fStyleName, fModSpec, fSpecMod, fMoney,
// fDepartName, fAccountDate ("yyyy-mm-dd"), fIDCount, fMoneyTotal (NULL when
// every cost is empty). The group's data scope applies; records whose asset is
// gone form one group with empty asset columns (and fall out of any scope).
BoundStatement RepairTotalsStatement(const Dialect& dialect, const RepairTotalTerms& terms);

} // namespace temvora
