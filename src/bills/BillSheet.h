// The printed bill as data: what one bill's sheet looks like (columns, totals,
// signature blocks, margins, the blanks after its bill line) and the one layout
// routine that writes any bill onto a sheet from its rows. The five bills differ
// only in a BillSheetKind and the queries that feed it (BillSheets.h).
#pragma once

#include "core/Recordset.h"
#include "grid/CellFormat.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace temvora {

class SpreadModel;

// What a record row shows in a column, which also fixes its alignment.
enum class BillCell {
    Running,   // the running number 1, 2, 3 ... (centred)
    Text,      // the stored text (left)
    AsStored,  // the stored text, centred (dates printed as the database returns them)
    Date,      // a date as "yyyy-MM-dd", centred; an empty or unreadable date leaves the cell empty
    Number,    // the stored value as plain text, right-aligned; summed into the totals row
};

struct BillSheetColumn {
    const char* caption;
    double width;        // character widths of the grid
    const char* field;   // column of the rows query ("" for the running number)
    BillCell cell;
    int decimals = -1;   // an amount's column shows its numbers, totals included, with these decimals
};

// Row heights of the bill sheets, in points.
inline constexpr double BillRowHeight = 20;
inline constexpr double BillSignatureHeight = 40;

struct BillSheetKind {
    QString formName;               // "frm_Prt_PrintQuitBill"
    std::vector<BillSheetColumn> columns;
    int totalJoin = 5;              // "合计" joins cells 1..totalJoin
    int signatureSplit = 3;         // first block cells 1..split, second block the rest
    QString firstSignLeft;          // labels of the first signature row
    QString firstSignRight;
    int marginLeft = 1000;          // twips
    int marginTop = 700;
    int blanksAfterBillLine = 4;
    double rowHeight = BillRowHeight;  // captions, records and totals, in points
    // The repair bill without records prints no signature rows; the others print
    // them below the captions whenever the bill was found.
    bool signaturesWithoutRecords = true;
};

// The layout of one bill: the sheet as far as it got, what the page header's bill
// line says, and what the operator must be told.
struct BillLayout {
    bool found = false;       // the bill (or, for the repair bill, a record) exists
    int records = 0;          // record rows written
    QString billLine;         // line 5 of the page header, without its blanks
    QString error;            // non-empty: the sheet is incomplete and must not be printed
    QStringList emptyValues;  // "第2行" ...: records whose summed value was empty, counted as 0
};

// The face of every bill cell and page header.
inline const QString BillFont = QStringLiteral("宋体_GB2312");

// Resets the sheet to the kind's columns (widths, font, centring, wrapping) and
// writes the caption row.
void LayOutBillCaptions(SpreadModel& sheet, const BillSheetKind& kind);

// Extra text for a column the rows query cannot give directly (the return bill's
// lending date): called for every record with the record positioned; an empty
// optional keeps the column's own value. A non-empty error stops the layout.
struct BillCellOverride {
    int column = 0;  // 1-based; 0: none
    std::function<QString(const Recordset& row, QString* error)> text;
};

// Appends one record row per row of rows, then the totals row (at least one
// record) and the two signature rows (found, and records or the kind allows it).
// Empty summed values count as 0 and are listed in layout.emptyValues; totals are
// summed exactly and written without a format of their own.
void LayOutBillRecords(SpreadModel& sheet, const BillSheetKind& kind, Recordset& rows, BillLayout& layout,
                       const BillCellOverride& override = {});

// Pieces of every bill-like sheet: one cell's horizontal alignment; a row of its
// own height appended at the bottom (its number returned); the page settings (no
// row or column headers, no border, the left and top margins in twips, the page
// header's markup).
void AlignBillCell(SpreadModel& sheet, int col, int row, HAlign align);
int AppendBillSheetRow(SpreadModel& sheet, double height);
void SetBillPage(SpreadModel& sheet, int marginLeft, int marginTop, const QString& header);

// The page settings shared by the bills: SetBillPage with the kind's margins and
// the bill page header.
void FinishBillSheet(SpreadModel& sheet, const BillSheetKind& kind, const QString& organisation,
                     const QString& title, const QString& billLine);

// The bill page header in the grid's header markup: organisation name (18 pt),
// title (16 pt), and the bill line (10 pt) followed by blanks.
QString BillPageHeader(const QString& organisation, const QString& title, const QString& billLine, int blanks);

// A date of a row as "yyyy-MM-dd"; empty when absent or unreadable.
QString BillDateText(const Recordset& rows, const QString& field);

// A total as the bills print it: exact to the stored decimals, no trailing zeros,
// no exponent.
QString BillTotalText(double total);

} // namespace temvora
