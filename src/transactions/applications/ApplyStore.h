// Applications without a window: the four kinds (scrapping, lending, transfer,
// repair) filed in state "0", audited to "1" and executed to "2" into the
// formal bill of their kind through that bill's own save.
//
// Every step is one transaction. Changing and deleting touch an application
// only "WHERE fState='0'", the audit only "WHERE fState='0'", and an execution
// ends with "UPDATE ... SET fState='2' ... WHERE fID=? AND fState='1'": unless
// that one row changed, everything it wrote is rolled back, so one application
// makes one bill, also when two workstations execute it at the same moment.
// Audit and execution ask for operation rights 7 and 8 when they run.
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

enum class ApplyKind { Quit, Lend, Move, Repair };

struct ApplyTables {
    const char* header;    // tAssetQuitApply ...
    const char* rows;      // tAssetQuitApplyDet ...
    const char* rowLink;   // fFID (fFid for transfer)
    const char* rightsKey; // mnuAssetQuitApply ...
};
const ApplyTables& ApplyTablesOf(ApplyKind kind);

// The application's date as typed: "yyyy-MM-dd" (a time after it ignored) or
// "yyyy/M/d"; invalid for anything else.
QDate ApplyDateFromText(const QString& text);

struct ApplyHeader {
    QString id;       // "" for an application not filed yet
    QString userId, userName;
    QString date;     // as typed in the date box
    QString memo;
    QString quitId;   // scrapping: disposal mode
    QString person, departmentName, planDate; // lending (planDate "" for none)
    QString departId, siteId, keeperId, activeUserId; // transfer: where the assets go
    QString shop;     // repair: the shop of rows whose own shop is empty
};

struct ApplyRow {
    QString key;      // the row's fID, "" for a row not filed yet
    QString assetId;
    QString barcode;  // named in messages
    QString cost;     // scrapping: residual value as typed ("" is 0)
    QString shop;     // repair
    QString oldDepartId, oldSiteId, oldKeeperId, oldActiveUserId; // transfer
    bool removed = false;
};

struct ApplySaveOptions {
    std::function<bool(size_t row)> faultHook; // tests: false makes the save fail at that row
};

struct ApplySaveResult {
    bool ok = false;
    QString error;             // in the operator's language
    QString id;
    std::vector<QString> keys; // every row's fID after the save ("" for removed rows)
};

// The kind's checks before a save, in the kind's order; "" when they pass.
QString CheckApplication(ApplyKind kind, const ApplyHeader& header, const std::vector<ApplyRow>& rows);
// Files a new application (state "0") or changes a stored one while it is still
// "0"; removed rows are deleted, the others changed in place or added.
ApplySaveResult SaveApplication(Connection& conn, ApplyKind kind, const ApplyHeader& header,
                                const std::vector<ApplyRow>& rows, const ApplySaveOptions& options = {});

// The stored state ("0", "1", "2"), or "" when the application is gone. *ok
// false when the read failed.
QString ReadApplyState(Connection& conn, ApplyKind kind, const QString& id, bool* ok = nullptr);

enum class ApplyStep { Update, Delete, Check, Execute };
// The list's refusal for a step on an application in this state, "" when the
// step may go on.
QString ApplyGateMessage(ApplyStep step, const QString& state);

// Deletes a submitted application and its rows; *error the refusal otherwise.
bool DeleteApplication(Connection& conn, ApplyKind kind, const QString& id, QString* error);
// Audits a submitted application as the signed-in user (right 7 asked).
bool AuditApplication(Connection& conn, ApplyKind kind, const QString& id, QString* error);

struct ApplyExecuteOptions {
    QDate today;                         // the bills' entry day; the clock's when invalid
    QDateTime now;                       // scrapping: quit date; the database's clock when invalid
    std::function<bool()> beforeMark;    // tests: runs after the bill; false fails the execution
};

struct ApplyExecuteResult {
    bool ok = false;
    QString error;         // in the operator's language
    QString billId;        // "" when no bill was written (repair: the rows hold their records)
    QStringList skipped;   // barcodes of assets that could no longer take the action
    bool executed = false; // false for a repair application without rows (left "1")
};

// Executes an audited application as the signed-in user (right 8 asked).
ApplyExecuteResult ExecuteApplication(Connection& conn, ApplyKind kind, const QString& id,
                                      const ApplyExecuteOptions& options = {});

} // namespace temvora
