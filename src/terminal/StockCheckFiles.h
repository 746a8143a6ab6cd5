// The three files of a stock check exchanged with the handheld terminal: the
// assets to count ("Assets.txt", 172 GBK bytes a line), the check's base line
// ("CheckBase.txt", 85 bytes) and the terminal's scans ("Inventory.txt").
//
// Every field's control characters become blanks before it is padded, so each
// record is one line of its width whatever a name holds. Dates and numbers go
// into the terminal files in one fixed form (ISO "yyyy-MM-dd", plain decimals),
// so a file never changes with the workstation's locale. Scans are read line by line and cut by character position after GBK
// decoding; a comma or a quote inside a field is data, never a separator.
#pragma once

#include "core/Connection.h"
#include "terminal/FixedFields.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

namespace temvora {

// --- writing ------------------------------------------------------------------
// A database value as a terminal field's text: Null gives "", a date
// "yyyy-MM-dd" (followed by " HH:mm:ss" when the time is not midnight), a
// number its plain decimal form without trailing zeros ("5", "2.5").
QString StockCheckFieldText(const QVariant& value);

// The nine values of one v_HT470In row as a padded asset line.
TerminalAssetLine StockCheckAssetLine(const QVariantList& nineValues);
// The same line appended to out as its 172 GBK bytes and CR LF (the file writer's
// path: no round trip through text).
void AppendStockCheckAssetBytes(const QVariantList& nineValues, QByteArray& out);
// The lines joined, each 172 bytes and CR LF, in GBK.
QByteArray StockCheckAssetsBytes(const std::vector<TerminalAssetLine>& lines);
// The 85-byte base line: title (30), the date twice (10 + 10), description (30)
// and "   10", then CR LF and an empty line.
QByteArray StockCheckBaseBytes(const QString& title, const QString& dateText, const QString& name);

// Writes bytes to path readable by its owner only, replacing an older file only
// when the whole new file is written. False with *error set on any failure.
bool WriteStockCheckFile(const QString& path, const QByteArray& bytes, QString* error);

// Reads the assets of a check from v_HT470In, ordered by barcode, and writes
// folder/Assets.txt; *count receives the number of lines.
bool WriteStockCheckAssets(Connection& conn, const QString& checkId, const QString& folder, int* count,
                           QString* error);

// --- reading ------------------------------------------------------------------
// One scan: the barcode, the number of the site where it was scanned, a memo, and
// the line of the file it came from (from 1).
struct StockScan {
    int line = 0;
    QString barcode;
    QString siteNo;
    QString memo;
};

// A line that could not be taken, with the reason in the operator's language.
struct StockScanProblem {
    int line = 0;
    QString text;     // the line as far as it could be decoded
    QString reason;
};

struct StockScanFile {
    std::vector<StockScan> scans;              // in file order
    std::vector<StockScanProblem> problems;    // skipped lines, in file order
};

// Field positions of a scan line, in characters.
inline constexpr int StockScanBarcodeChars = 20;
inline constexpr int StockScanSiteChars = 20;
inline constexpr int StockScanMemoChars = 30;

// Parses the bytes of Inventory.txt. Lines end in CR LF or LF; blank lines are
// passed over. A line that is not valid GBK, holds control characters, runs
// longer than 70 characters or has no barcode is reported and skipped whole.
StockScanFile ParseStockScans(const QByteArray& bytes);

} // namespace temvora
