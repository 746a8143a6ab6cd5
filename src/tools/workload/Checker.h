// The books' consistency after a working day: twelve conditions checked over the
// whole database and the workstations' journals, each with its count of
// violations, each violation naming its rows so the fault can be found.
//
//   1. every save a journal records as acknowledged is in the database whole,
//      and none it records as refused or failed is there even in part;
//   2. no bill without lines and no line without its bill, in every bill kind;
//   3. bill and asset numbers unique in every kind, every T_SysNo counter at or
//      past the largest number drawn from it;
//   4. an asset is lent exactly when it has one open lending, never two;
//   5. no lending, transfer or repair of a scrapped asset begins after its scrapping;
//   6. an asset's department and site are its last transfer's (or where it was);
//   7. no application executed twice, none of its assets passed over silently;
//   8. depreciation: value x (1 - rate) = accumulated + net value, the months left,
//      each posted month's rows equal to the charges its posting made, no month twice;
//   9. consumables: stock and price follow the posted bills in order, never below zero;
//  10. every import left all its rows or none;
//  11. the asset count is the rows entered less those deleted, barcodes unique;
//  12. SQLite: the file's integrity check is "ok"; PostgreSQL: no transaction left
//      open and no lock held once the workstations have stopped.
//
// An operation whose workstation was killed before it was told the outcome is "in
// doubt": either outcome is right, but it must be whole or absent.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::workload {

struct ConditionResult {
    int number = 0;
    QString title;
    qint64 checked = 0;      // what was looked at (rows, saves, assets)
    QStringList violations;  // each one names its rows
    QStringList notes;       // open points that are no violation (operations in doubt)
};

struct CheckReport {
    QString error;           // the check itself could not run
    std::vector<ConditionResult> conditions;
    qint64 violationCount() const;
    bool clean() const { return error.isEmpty() && violationCount() == 0; }
};

// Checks the database against the run folder's baseline and journals. The
// workstations must have stopped; the server is given sessionGraceMs to notice the
// sessions of killed ones gone before a session left open counts.
CheckReport CheckRun(Connection& conn, const QString& folder, int sessionGraceMs = 15000);

// The report as the tool prints it: a line per condition with its count, then up
// to perCondition violations of each.
QString FormatReport(const CheckReport& report, int perCondition = 20);

} // namespace temvora::workload
