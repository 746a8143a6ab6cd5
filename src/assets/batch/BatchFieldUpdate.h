// Setting chosen columns to chosen values over many assets: which changes may be
// added (a real column of tAssetsStock, never the id or the barcode; a name
// resolved to its id column), and the save, one transaction that writes each
// change to every visible asset in list order and keeps the monthly amount
// following value, rate and years.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace temvora::assetbatch {

// One change as the list holds it (the attribute dialog's record).
struct FieldChange {
    QString dispFieldName;    // the attribute's column as chosen
    QString dispChineseName;  // its Chinese name
    QString dispValue;        // the value as the operator sees it
    QString updateFieldName;  // the column of tAssetsStock to set
    QVariant updateValue;     // the value to store
};

// Turns a name column into its id column by looking the value up (fKeeperName ->
// fKeeperId by tKeeper, ...); other columns stay. Then checks the column: the
// barcode is refused with "条码不可以修改！", a name that found no row, a column
// that tAssetsStock does not have (a view column) or the id with a message of
// their own. "" when the change may be added (change is updated in place).
QString ResolveFieldChange(Connection& conn, FieldChange& change);

// Writes every change, in order, to every asset of assetIds (visible rows only,
// in list order), in one transaction. Where value, residual rate or years change,
// fMonths and fMonthDepreciation follow them (accumulated depreciation and net
// value stay). False with *error when nothing was written; no asset or no change
// gives "无数据可供保存！" in the run's language.
bool SaveFieldChanges(Connection& conn, const QStringList& assetIds, const std::vector<FieldChange>& changes,
                      QString* error);

// Recomputes fMonths and fMonthDepreciation of the assets from their stored value,
// rate and years, inside the caller's transaction.
bool RecalculateMonthlyAmounts(Connection& conn, const QStringList& assetIds, QString* error);

} // namespace temvora::assetbatch
