// The warranty reminder: the query of the assets whose warranty ends soon, for
// the signed-in user's group (its department and category restrictions applied).
// The start-up builds it once after the login and counts its rows; the reminder
// list shows, prints and exports it.
#pragma once

#include "core/Dialect.h"
#include "core/SystemSettings.h" // WarrantyReminderSql

#include <QDate>
#include <QString>
#include <optional>

namespace temvora {

// Assets not scrapped and not yet confirmed whose warranty ends from today up to
// today + days (a negative count lists nothing). Dates are written as zero-padded
// ISO literals; the restriction clauses are taken without their table qualifier.
QString BuildWarrantyDaysSql(const Dialect& dialect, const QDate& today, int days,
                             const QString& departRestrict, const QString& styleRestrict);
// ... whose warranty ends between the first day of today's month and the last day
// of the month `months` months ahead, both included.
QString BuildWarrantyMonthsSql(const Dialect& dialect, const QDate& today, int months,
                               const QString& departRestrict, const QString& styleRestrict);

// The same from the settings (WarrantyReminderDay / WarrantyReminderYue), the
// database's date, the engine of MainConnection and the restriction clauses of the
// signed-in user. Empty text with *error when the database's date cannot be read.
QString BuildWarrantyDaysSql(QString* error = nullptr);
QString BuildWarrantyMonthsSql(QString* error = nullptr);

// The days query when WarrantyReminderMode is 1, else the months query; stored in
// WarrantyReminderSql as well. False with *error when it could not be built.
bool BuildWarrantyReminderSql(QString* error = nullptr);

// The number of rows of WarrantyReminderSql on MainConnection; nullopt with
// *error when the query failed.
std::optional<int> CountWarrantyReminders(QString* error = nullptr);

} // namespace temvora
