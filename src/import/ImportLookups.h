// The lookup-or-create family of the spreadsheet imports: each member turns a name
// from a sheet into the id of a base-data row, creating a top-level row with a new
// id when none has that name, plus the small routines around them (barcode in
// use, category counters and heads, extension columns, the default disposal
// mode). One family serves every import form; where forms differ, the members
// differ by name (CreateStyleNo, CreateStyleNoWithUnit, CreateStyleNoNewIdNumber;
// RaiseStyleBarcodeMaxId, RaiseStyleBarcodeMaxIdAfterHead), and the tables differ
// only by the LookupKind rows at the top of ImportLookups.cpp.
//
// Matching: names compare with lower() on both sides, the lowest id first; a name
// is stored exactly as given (blanks and apostrophes kept; an empty cell is the
// empty name "", never NULL). Every value is a bound
// parameter. New ids come from T_SysNo under the table's name, drawn on the
// family's connection, so inside an import's transaction they roll back with it.
//
// Within one family object a name found or created is remembered, so a sheet that
// names the same department ten thousand times asks once; make one family per
// pass (the rows it has seen or made belong to that pass's transaction).
//
// Failures: members return nullopt (or false) and lastError() holds the
// database's description; nothing is shown. The caller ends its pass.
//
//   ImportLookups family(conn);
//   const std::optional<QString> dept = family.FindOrCreateDepartment(name, number);
//   if (!dept) fail(family.lastError());
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace temvora {

class SheetData;

class ImportLookups {
public:
    // assetStyle: the classification scheme ("STANDARD" gives 14-character barcodes).
    explicit ImportLookups(Connection& conn, const QString& assetStyle = QString());

    // --- lookup-or-create ------------------------------------------------------------
    std::optional<QString> FindOrCreateKeeper(const QString& name);
    std::optional<QString> FindOrCreateUseOfAsset(const QString& name);
    std::optional<QString> FindOrCreateAssetStatus(const QString& name);
    std::optional<QString> GetPurchaseModeId(const QString& name);
    // A firm with no kind (fManufType left empty).
    std::optional<QString> FindOrCreateSupplier(const QString& name);
    // A firm of a kind: 1 makes a new row a manufacturer ("生产商"), any other kind
    // an agent ("代理商"); a found row keeps its kind.
    std::optional<QString> FindOrCreateManufacturer(const QString& name, int kind);
    // Top-level tree nodes. number, when not empty, becomes a new row's number;
    // otherwise the new id does. A new department's short name is its name cut to
    // at most 10 GBK bytes on a character boundary.
    std::optional<QString> FindOrCreateDepartment(const QString& name, const QString& number = QString());
    std::optional<QString> FindOrCreateStoreSite(const QString& name, const QString& number = QString());
    std::optional<QString> FindOrCreatePropertyRight(const QString& name);

    // --- categories --------------------------------------------------------------------
    // The category of that name, or a new top-level one: number = code when the
    // code is a number, else the new id; barcode head = code; counter 1.
    std::optional<QString> CreateStyleNo(const QString& code, const QString& name);
    // The same with number = new id always (the national-standard template).
    std::optional<QString> CreateStyleNoNewIdNumber(const QString& code, const QString& name);
    // The accounting-package imports: number = new id, head = the new id's last four
    // characters, fUnit = unit.
    std::optional<QString> CreateStyleNoWithUnit(const QString& name, const QString& unit);
    // The category of that name; "" when none (nothing is created).
    std::optional<QString> FindStyleByName(const QString& name);
    // Raises the category's barcode counter to the number the text begins with when
    // that is greater. False on a database failure.
    bool RaiseStyleBarcodeMaxId(const QString& styleId, const QString& counterText);
    // Raises it to the number that follows the category's barcode head in barcode.
    bool RaiseStyleBarcodeMaxIdAfterHead(const QString& styleId, const QString& barcode);
    // Reads every category once (the snapshot FindStyleByBarcodeHead searches);
    // categories made later are not in it.
    bool LoadStyleSnapshot();
    // The category whose head is the code's part before the first "-" (exact,
    // case-sensitive), from the snapshot; "" when none or the head is empty.
    QString FindStyleByBarcodeHead(const QString& code) const;
    // The asset column (fExtend01..fExtend30) that holds the category's attribute
    // of that label; "" when the category itself has none or names another column.
    std::optional<QString> GetExtendSlotColumn(const QString& styleId, const QString& label);

    // --- the register ------------------------------------------------------------------
    std::optional<bool> IsBarcodeInUse(const QString& barcode);
    // The id of disposal mode "001", remembered once found; "" when there is none.
    std::optional<QString> GetDefaultQuitModeId();
    // For a date text strictly between 1900-01-01 and 2050-01-01: the default
    // disposal mode id and that date (the caller writes fQuitId and fQuitDate).
    struct QuitDate {
        QString quitId;
        QDate date;
    };
    std::optional<QuitDate> SetQuitDateIfValid(const QString& text);

    QString lastError() const { return lastError_; }
    Connection& connection() { return conn_; }

    // The shape of one lookup table (public for the table in the .cpp file).
    struct Kind;

private:
    std::optional<QString> findOrCreate(const Kind& kind, const QString& name, const QString& number,
                                        const QString& type);
    std::optional<QString> findByName(const Kind& kind, const QString& name);
    std::optional<QString> newId(const QString& key);
    enum class StyleNumber { CodeIfNumeric, NewId };
    std::optional<QString> createStyle(const QString& name, const QString& code, StyleNumber number,
                                       const QString& unit, bool headFromId);
    bool fail(const QString& error);

    Connection& conn_;
    QString assetStyle_;
    QString lastError_;
    QHash<QString, QString> known_; // "table\x1Flower(name)" -> id
    QString quitModeId_;
    struct StyleHead {
        QString id;
        QString head;
    };
    QVector<StyleHead> snapshot_;
};

// count placeholders for a statement's list, separated by commas ("?,?,?").
QString SqlPlaceholders(qsizetype count, const QString& mark = QStringLiteral("?"));
// Runs sql (its "%1" replaced by a list of marks) for the values, 500 to a
// statement, handing every row to onRow. False with *error on a failure.
bool SelectForValues(Connection& conn, const QString& sql, const QStringList& values, const QString& mark,
                     const std::function<void(QSqlQuery&)>& onRow, QString* error);

// Whether the sheet's header row holds the column (exactly, case-sensitive).
bool ColumnExists(const SheetData& sheet, const QString& header);

} // namespace temvora
