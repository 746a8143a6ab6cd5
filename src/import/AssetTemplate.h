// The asset template workbook (versions 1.0, 1.1 and 1.2) without a window: its 38
// header texts, the version rule, the check pass that lists every faulty cell, and
// the row import that writes the whole sheet in one transaction or nothing.
//
//   SheetData sheet;  ReadWorkbookSheet(path, "Sheet1", &sheet, &error);
//   TemplateCheck check = CheckTemplateSheet(sheet, options, folder, listener);
//   if (check.passed) {
//       ImportContext ctx{conn, userId, userName, assetStyle};
//       ImportOutcome out = ImportTemplateRows(ctx, sheet, check.layout, options, folder, listener);
//   }
//
// The check validates everything the import converts (headers the version reads,
// dates, amounts, whole quantities, leading numbers, photo files), so an import
// after a passed check fails only on the database. The import runs every refusal
// test of a row (duplicates, category code, missing attribute slots) before the
// row creates base data or draws a number.
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace temvora {

class SheetData;

// The header texts, in their ColumnMap order.
enum class TemplateColumn : int {
    AssetNo, OldCode, Name, Supplier, SpecMod, StyleCode, StyleName, AccountDate, Money, TotalDepreciation,
    Quantity, Years, RemainRate, RemainPrice, MonthDepreciation, YearDepreciation, Department, Keeper, Nav,
    Remark, Site, PurchaseMode, PurchaseNo, Use, User, Status, DepartmentCode, SiteCode, OrderDate,
    Manufacturer, Runtime, Temperature, Humidity, Disk, Cpu, Memory, Monitor, Photo,
};
inline constexpr int TemplateColumnCount = 38;
// "资产编号", "资产原编码", ... (exact texts; "年 限" and "净 值" hold one blank).
const std::array<QString, TemplateColumnCount>& TemplateHeaderTexts();
QString TemplateHeaderText(TemplateColumn column);

// What the header row says: the version, the three flags and the column of each
// header text (1-based; 0 when absent; the rightmost of repeated headers).
struct TemplateLayout {
    QString version; // "1.0", "1.1", "1.2"
    bool hasDepartmentCode = false;
    bool hasStoreSiteCode = false;
    bool hasComputerColumns = false;
    std::array<int, TemplateColumnCount> columnMap{};
    int column(TemplateColumn c) const { return columnMap[size_t(c)]; }
};
TemplateLayout ReadTemplateLayout(const SheetData& sheet);
// The header texts the version's import reads that the sheet lacks.
QStringList MissingTemplateHeaders(const TemplateLayout& layout);

// The operator's options of the template import window.
struct TemplateOptions {
    bool indexSerial = true;   // chkIndex1: refuse a "资产编号" the register holds
    bool indexOldCode = false; // chkIndex2: refuse a "资产原编码" the register holds
    bool split = true;         // chkSplit: one asset per unit
    // The database keeps money as binary doubles (the file database): an amount
    // it cannot keep exactly is the cell's fault, at the check as at the import.
    bool amountsAsDoubles = false;
};

// One line of a pass's result: data row (1-based; shown as row + 1), the line's
// key, the message and its kind.
struct PassNote {
    enum Kind { Done, Warning, Failure };
    int dataRow = 0;
    QString key;
    QString message;
    Kind kind = Done;
};

// How a pass talks to whoever runs it (the window, a test). Every member may be
// empty.
struct PassListener {
    std::function<void(const PassNote&)> note;
    // A row is done; false asks the pass to stop (checked at the start of each row).
    std::function<bool(int dataRow)> rowDone;
    // The category-code question for a data row: true = skip the row and go on,
    // false = import nothing. Asked before the import's transaction opens.
    std::function<bool(int dataRow)> askCategoryCode;
};

// --- the check pass -------------------------------------------------------------------
struct TemplateCheck {
    TemplateLayout layout;
    bool passed = false;
    bool stopped = false;
    int failedRows = 0;
    // Set when the sheet cannot be checked at all (missing headers): the window
    // shows "格式错误!" and this text in a box.
    QString formatError;
    bool noData = false;
};
// workbookFolder resolves relative photo paths.
TemplateCheck CheckTemplateSheet(const SheetData& sheet, const TemplateOptions& options, const QString& workbookFolder,
                                 const PassListener& listener);

// The photo file of a row: the cell's first hyperlink when it has one (a plain
// path or a "file:" URL), else the cell's text; relative paths against the
// workbook's folder. "" for no photo. *problem is set when the photo cannot be
// used: no such file, not a regular file, 10 MB or more, a link that is no file.
QString TemplatePhotoPath(const SheetData& sheet, int row, int column, const QString& workbookFolder,
                          QString* problem);

// --- the month test -------------------------------------------------------------------
// Whether the current month (database clock) comes after the last depreciated
// month. nullopt with *error when either cannot be read (no import then).
std::optional<bool> CheckMonthNotDepreciated(Connection& conn, QString* error);
inline const char* const MonthRefusedText = "本月已做过折旧，只能下月再导入！";

// What an import reads inside its transaction before its first row: with
// testMonth, whether the current month is still open (CheckMonthNotDepreciated);
// then the server's time and the last posted month, which date the new assets.
struct ImportClock {
    enum Result { Ready, MonthRefused, Failed };
    Result result = Failed;
    QString error;      // Failed: what could not be read
    QDateTime now;      // Ready: the server's time
    QString lastPosted; // Ready: the last posted month
};
ImportClock ReadImportClock(Connection& conn, bool testMonth);

// --- the row import -------------------------------------------------------------------
// Inside an import's transaction (Transaction::Immediate): on PostgreSQL, one import
// at a time per database, and tBalanceHistory held in share mode so a posting waits
// for the commit. False with conn.lastError() on failure.
bool LockForImport(Connection& conn);
// One finished asset row: its columns and their values, in order.
struct ImportedAssetRow {
    QStringList columns;
    QVariantList values;
};
// Writes one finished asset row on the connection (inside the caller's
// transaction): the way a row whose multi-row statement failed is written again
// to find the one the database refuses.
bool InsertImportedAsset(Connection& conn, const ImportedAssetRow& row, QString* error);

struct ImportContext {
    Connection& conn;
    QString userId;
    QString userName;
    QString assetStyle; // the classification scheme, for barcode widths
    // Told each finished asset row as it is queued for writing, when set (what
    // an import writes, for a measurement to write the same rows its own way).
    std::function<void(const ImportedAssetRow&)> queued;
};

struct ImportOutcome {
    enum Result { Done, Stopped, Failed, Cancelled, MonthRefused };
    Result result = Failed;
    int importedRows = 0;
    int skippedRows = 0;
    int assets = 0;
    QString error; // Failed: the description, naming the sheet row when the row's values are at fault
    // Failed on the values of one row: that row (as PassNote::dataRow) and what is
    // wrong with it, after the row's key when the database refused its values.
    // 0 and "" when the database failed: the workbook is not to blame.
    int faultRow = 0;
    QString rowFault;
    // The result line of every row, in sheet order. Only a committed import has
    // any: after a rollback no row holds and no barcode drawn for one was issued.
    std::vector<PassNote> rows;
};

// The description of a failure caused by the values of one sheet row
// ("Excel第501行：…"), and with the key the row gives, named by the column of the
// layout that holds it ("Excel第501行（资产编号 …）：…", "（资产编码 …）" in a
// layout whose column is called so; without the key when the row has none).
QString ImportRowFaultText(int sheetRow, const QString& message);
QString ImportRowFaultText(int sheetRow, const QString& keyHeader, const QString& key, const QString& message);
// The same fault as the result grid lists it beside its sheet row: the key and
// the message ("资产编号 S501：…"), the message alone when the row has no key.
QString ImportKeyedFaultText(const QString& keyHeader, const QString& key, const QString& message);
// The operator's text for a database fault during an import that is not about a
// row's values (the connection, the disk, a lock). Every import sends such faults
// through here, so they read alike and name no sheet row.
QString ImportDatabaseFaultText(const QString& databaseText);
// Imports every data row in one transaction (SQLite: immediate; PostgreSQL: one
// import at a time by an advisory lock, and tBalanceHistory held in share mode so a
// posting waits for the commit). The month test runs again inside it. A failure
// or a stop rolls everything back, drawn numbers included.
ImportOutcome ImportTemplateRows(ImportContext& ctx, const SheetData& sheet, const TemplateLayout& layout,
                                 const TemplateOptions& options, const QString& workbookFolder,
                                 const PassListener& listener);

} // namespace temvora
