// The stored side of a stock check: saving a plan, saving a counted check,
// the test for counting results, clearing the counting, and the disposal of the
// differences into the register, tMoveList and the scrapping bill tables.
//
// Every save is one transaction. The disposal is one transaction per row: a row
// is transferred or scrapped together with its mark as processed, or not at all,
// and the mark is read again inside the transaction, so a second run (or a
// second workstation with an older grid) never transfers or scraps twice. The
// scrapping bill of a run is created inside the first row that scraps an asset.
#pragma once

#include "core/Connection.h"
#include "terminal/StockCheckCompare.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

struct StockCheckHeader {
    QString checkId;      // empty for a check never saved; set by a save
    QString mainTitle;
    QString name;
    QString userId;
    QString userName;
    QDate date;           // invalid: no date (stored as NULL)
    QString auditorId;    // plan only
    bool isOver = false;  // plan only
};

enum class StockSaveStatus {
    Saved,
    NotFound,   // the header with that key is gone: nothing written
    Closed,     // the stored plan is closed: nothing written
    Failed,     // a database error: nothing written (error text given)
};

// --- the plan -----------------------------------------------------------------
struct StockPlanRow {
    QString subCheckId;   // empty until saved; set by the save
    QString assetId;
};

// Writes the header (auditor and closed flag included) and every row: new rows
// get their keys, the book site from the register and an empty found site; rows
// saved before keep a found site they have, and only rows not counted yet take
// the book site afresh. A new check gets its key into header.checkId.
StockSaveStatus SaveStockCheckPlan(Connection& conn, StockCheckHeader& header, std::vector<StockPlanRow>& rows,
                                   QString* error);

enum class StockRemoveStatus { Removed, Processed, Failed };
// Deletes one detail row at once; a processed row stays (its disposal is on record).
StockRemoveStatus RemoveStockCheckRow(Connection& conn, const QString& subCheckId, QString* error);

// --- the count ------------------------------------------------------------------
// The check's rows as the execution grid shows them, in key order.
bool LoadStockCheckRows(Connection& conn, const QString& checkId, std::vector<StockCheckRow>* rows,
                        QString* error);
// Every site by number.
bool LoadStockSites(Connection& conn, StockSiteIndex* sites, QString* error);
// The register's assets of the barcodes (v_AssetsStockBase), looked up in batches.
bool LookupStockAssets(Connection& conn, const QStringList& barcodes, QHash<QString, StockAssetInfo>* assets,
                       QString* error);

// Writes the header's title, description, user and date, and every row with its
// counting columns and memo; rows without a key (surplus rows) are added with new
// keys. A processed row keeps its stored result.
StockSaveStatus SaveStockCheck(Connection& conn, StockCheckHeader& header, std::vector<StockCheckRow>& rows,
                               QString* error);

// True in *has when a row of the check has a non-empty found site.
bool HasCheckResults(Connection& conn, const QString& checkId, bool* has, QString* error);

enum class StockClearStatus { Cleared, Processed, Failed };
// Clears the counting of every row unless a row is processed.
StockClearStatus ClearCheckResults(Connection& conn, const QString& checkId, QString* error);

// --- the disposal ---------------------------------------------------------------
struct StockDisposalContext {
    QString userId, userName;
    QString title, name, dateText;   // for the scrapping bill's memo
    QDate today;
    QDateTime now;                   // the quit date and time of what it scraps; the database's clock when invalid
};

struct StockDisposalOutcome {
    bool ok = true;          // false: the run stopped at a failed row
    QString error;
    int failedRow = -1;      // index of the row that failed
    int transferred = 0;
    int scrapped = 0;
    int normal = 0;
    int skipped = 0;         // left unprocessed (no site, no asset, code "2", already processed)
    QString billId;          // the scrapping bill of the run, "" when none
};

class StockDisposal {
public:
    StockDisposal(Connection& conn, StockDisposalContext context);

    // Carries out the proposals of the unprocessed rows (only the selected ones
    // when onlySelected); each row's result columns follow what was stored.
    StockDisposalOutcome apply(std::vector<StockCheckRow>& rows, bool onlySelected);

    // Tests: called after a row's first write; false makes the row fail there.
    std::function<bool(size_t row)> faultHook;

private:
    enum class RowResult { Done, Skipped, Failed };
    RowResult applyRow(StockCheckRow& row, StockDisposalOutcome& out);
    bool fault(size_t row) const { return faultHook && !faultHook(row); }
    static RowResult injected(StockDisposalOutcome& out)
    {
        out.error = QStringLiteral("injected failure");
        return RowResult::Failed;
    }

    Connection& conn_;
    StockDisposalContext ctx_;
    QString billId_;
    QString quitModeId_;
    bool quitModeRead_ = false;
    QDateTime now_;
    size_t current_ = 0;
};

} // namespace temvora
