// The asset lists of the accounting packages (Kingdee old and new layout, the
// UFIDA card list) and the asset ledger workbook (two layouts), without a window:
// each layout's columns, its check pass, and its row import, which writes the
// whole sheet in one transaction or nothing. After a ledger import of layout 1
// the register's normal assets that the list did not hold can be listed and
// scrapped on one scrapping bill.
//
//   LedgerCheck check = CheckLedgerSheet(LedgerSource::KingdeeOld, sheet, options, listener);
//   if (check.passed) {
//       ImportContext ctx{conn, userId, userName, assetStyle};
//       LedgerOutcome out = ImportLedgerRows(ctx, LedgerSource::KingdeeOld, sheet, options, listener);
//   }
//
// The checks validate everything the import converts (every column the layout
// reads, dates, numbers, whole quantities when splitting, whole periods, a life
// of at least a year), so an import after a passed check fails only on the
// database. Inside the import, the test "already in the register" runs before a
// row creates any base data or draws a number; numbers are drawn in blocks after
// every row has been read (barcodes by category, then asset ids) and the new
// assets are written by the many-row writer.
#pragma once

#include "core/Fixed.h"
#include "import/AssetTemplate.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace temvora {

class SheetData;
struct ScrapSaveResult;

enum class LedgerSource { KingdeeOld, KingdeeNew, UfidaCards, LedgerLayout1, LedgerLayout2 };

// The worksheet a source reads ("" for the ledger: the operator names it).
QString LedgerSheetName(LedgerSource source);
// The header texts the source's import reads, in the order the check looks for them.
QStringList LedgerHeaders(LedgerSource source);
// The ledger's layout by its header row: 2 when a column is headed 保管人.
LedgerSource DetectLedgerLayout(const SheetData& sheet);

struct LedgerOptions {
    bool split = false; // chkSplit: one asset per unit of a line's quantity
    QDate today;        // the database's date (the card list's months test, ledger dates)
    // The database keeps money as binary doubles (the file database): an amount
    // it cannot keep exactly is the line's fault, at the check as at the import.
    bool amountsAsDoubles = false;
    // Tests: false at a data row makes the import fail there.
    std::function<bool(int dataRow)> faultHook;
};

struct LedgerCheck {
    bool passed = false;
    bool stopped = false;
    bool noData = false;
    int failedRows = 0;
    // The sheet cannot be checked at all (a missing column of a layout whose
    // missing columns are no row of the grid): "格式错误!" and this text.
    QString formatError;
    // The key of each data row read (the key list), and its sheet row.
    QStringList keys;
    std::vector<int> sheetRows;
};
LedgerCheck CheckLedgerSheet(LedgerSource source, const SheetData& sheet, const LedgerOptions& options,
                             const PassListener& listener);

// An asset of the register as the scrap offer lists it.
struct UnmetAsset {
    QString assetId;
    QString barcode;
    QString name;
    QString department;
};

struct LedgerOutcome : ImportOutcome {
    int refreshed = 0;
    // Ledger layout 1: the assets this run added or refreshed, and the normal
    // assets within the group's data scope that the register held when the run
    // began (the offer lists only those).
    QSet<QString> met;
    QStringList before;
};
// The card list: the month test runs again inside the transaction (MonthRefused).
LedgerOutcome ImportLedgerRows(ImportContext& ctx, LedgerSource source, const SheetData& sheet,
                               const LedgerOptions& options, const PassListener& listener);

// --- the ledger's scrap offer ----------------------------------------------------------
// The ids of the normal assets (not scrapped) within the group's data scope that
// the register held when the run began and the run did not meet: the offer's
// count. Read with the run, before its transaction, so another workstation's run
// going on at the same time never has its lines listed; the scrap re-checks that
// each is still normal.
QStringList FindUnmetLedgerAssets(const LedgerOutcome& run);
// Those assets as the question lists them, by barcode. nullopt with *error on a
// failure.
std::optional<std::vector<UnmetAsset>> ReadUnmetLedgerAssets(Connection& conn, const QStringList& assetIds,
                                                             QString* error);
// One scrapping bill with the default disposal mode, dated today, scrapping those
// of the assets still normal, in a transaction of its own. An asset scrapped
// meanwhile by another bill is left out; any failure rolls the bill back.
ScrapSaveResult ScrapUnmetLedgerAssets(Connection& conn, const std::vector<UnmetAsset>& assets,
                                       const QString& userId, const QString& userName);

// The amounts of the q shares of a line: two decimals each, the last taking what is
// left, so they add up to the line's amount.
std::vector<Money> SplitLineAmount(Money total, qint64 shareCount);

} // namespace temvora
