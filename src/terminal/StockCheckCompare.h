// The comparison of a stock check's rows with the terminal's scans, and the
// disposal proposal, without a window or a database: the execution form hands
// its grid rows in and shows them again. Linear in rows plus scans: the scans are
// hashed by barcode once, each row looks its barcode up once.
//
//   StockCheckComparison cmp = CompareStockCheck(rows, scans, sites);
//   for (const StockScan& s : cmp.unmatched) ... AddSurplusRow(rows, ...);
//   ProposeStockCheckDisposal(rows);
#pragma once

#include "terminal/StockCheckFiles.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace temvora {

// Codes of the detail columns (compared as texts everywhere).
namespace StockCode {
inline const QString Normal = QStringLiteral("0");
inline const QString Missing = QStringLiteral("1");
inline const QString Surplus = QStringLiteral("2");
inline const QString DisposeNone = QStringLiteral("0");
inline const QString DisposeTransfer = QStringLiteral("1");
inline const QString DisposeScrap = QStringLiteral("3");
inline const QString ResultNormal = QStringLiteral("0");
inline const QString ResultTransferred = QStringLiteral("1");
inline const QString ResultScrapped = QStringLiteral("3");
} // namespace StockCode

// The word shown for a code; Chinese in both interface languages.
QString StockStatusWord(const QString& code);
QString StockDisposeWord(const QString& code);
QString StockResultWord(const QString& code);

// One detail row of a check as the execution grid holds it.
struct StockCheckRow {
    QString subCheckId;          // empty until saved
    QString checkId;
    QString assetId;
    QString barcode;
    QString modSpec;
    QString status;              // fStatus
    QString storeIdTheory, storeSiteNoTheory, storeSiteNameTheory;
    QString storeIdActual, storeSiteNoActual, storeSiteNameActual;
    QString checkDispose;
    QString checkResult;
    QString checkMemo;
    bool selected = false;       // ticked in multi-select mode

    // A row whose result holds more than blanks is processed: the disposal never
    // touches it again.
    bool processed() const { return !checkResult.trimmed().isEmpty(); }
};

struct StockSite {
    QString id, no, name;
};
// Sites by number (tStoreSite.fStoreSiteNo); the first site of a number wins.
using StockSiteIndex = QHash<QString, StockSite>;

struct StockCheckComparison {
    int found = 0;      // rows marked found by this load
    int missing = 0;    // rows marked missing by this load
    // First scans (in file order) of barcodes that match no row of the check.
    std::vector<StockScan> unmatched;
};

// Marks each row found (with the site where it was scanned) or missing:
// - a row's barcode is looked up exactly (case-sensitive) among the scans; the
//   first scan in file order supplies the site number and memo;
// - found: status "0"; the scanned site number goes into the found site; equal to
//   the book site number, or no site at all (a blank site field or a barcode
//   alone on its line), the book site is copied whole; otherwise the site of
//   that number, when there is one, gives the found site's id and name;
// - not found: a row never found before becomes missing ("1"); a row found by an
//   earlier load keeps what it has (loads accumulate);
// - surplus rows ("2") keep what they have; their barcodes still count as part
//   of the check, so a second load adds no second surplus row.
StockCheckComparison CompareStockCheck(std::vector<StockCheckRow>& rows, const std::vector<StockScan>& scans,
                                       const StockSiteIndex& sites);

// The register's view of an asset, for a surplus row.
struct StockAssetInfo {
    QString assetId, barcode, modSpec;
};

// A surplus row: an asset of the register that was scanned but is not in the
// check. The site the scan names, when it is a known site, becomes both its book
// site and its found site (the reports place rows by the book site); status "2".
StockCheckRow MakeSurplusRow(const QString& checkId, const StockScan& scan, const StockAssetInfo& asset,
                             const StockSiteIndex& sites);

// The proposal for every row: missing → "3" scrap; surplus → left alone; any
// other status → "1" transfer when the found site id differs from the book site
// id, else "0".
void ProposeStockCheckDisposal(std::vector<StockCheckRow>& rows);

} // namespace temvora
