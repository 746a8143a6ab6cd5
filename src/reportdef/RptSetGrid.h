// Filling grids from report definitions: the routine by which list forms lay out
// and fill their grids from a definition key and a condition, the layout alone,
// the loads and builders it uses, the row swap of the definition editor, and the
// opening of the generic print preview for a key.
//
// The grid conventions it sets up, which the grid routines and the forms rely on:
// one grid column per selected definition column in order (then the extra
// columns); header text by language; column id Rsd_ClassName; header flag 1 for
// column 1, else Rsd_IsSelfField; width Rsd_Width for a shown column, 0 for a
// working column; row-header column width 6 after a fill.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "reportdef/RptSet.h"

#include <QString>

class QWidget;

namespace temvora {

class SpreadGrid;

// Everything a fill can be asked for beyond the key and the condition.
struct ReportFillOptions {
    bool top100 = false;                     // only the first 100 rows
    bool totals = false;                     // append the totals row "合计"
    QString extraSelect;                     // further select items (", expr as alias"), for a v_AssetsStock source
    cls_Sys_RptSetDet* extraColumns = nullptr; // the column records of those items, in the same order
    ConnectionPtr connection;                // where the statement runs; MainConnection when empty
    bool showErrors = true;                  // a failure shows its description in a box
    // The key's definition with all its columns (LoadReportSet), for a form that
    // fills the same grid again and again; loaded for the fill when empty.
    RptSetPtr definition;
};

struct ReportFillResult {
    bool ok = false;
    QString statement;   // the statement run; empty when the fill failed before the layout
    QString error;       // the failure's description
    QVariantList values; // the values bound to the statement's placeholders
    // The statement with its values, to run again (print, export).
    BoundStatement bound() const { return BoundStatement(statement, values); }
};

// Builds the definition's statement, runs it, loads the rows into the grid, lays
// the columns out, sets the print orientation (landscape when the definition says
// so) and adds the totals row when asked. A failure is shown (unless showErrors is
// off); the grid keeps what it had received by then.
ReportFillResult FillGridFromReportSet(SpreadGrid& grid, const QString& key, const QString& condition,
                                       const ReportFillOptions& options);
// The same with a condition whose "?" placeholders take the condition's values.
ReportFillResult FillGridFromReportSet(SpreadGrid& grid, const QString& key, const BoundStatement& condition,
                                       const ReportFillOptions& options);
// The routine as the forms call it: the statement run, "" after an early failure.
QString FillGridFromReportSet(SpreadGrid& grid, const QString& key, const QString& condition, bool top100 = false,
                              bool totals = false, const QString& extraSelect = QString(),
                              cls_Sys_RptSetDet* extraColumns = nullptr);

// Lays the grid's columns out from the column records (see the conventions above).
void SetGridColumnsFromReportSet(const cls_Sys_RptSetDet& columns, SpreadGrid& grid);

// The definition of a key, or a new empty definition when none loads; a failing
// load gives nullptr and *error.
RptSetPtr LoadReportSet(const QString& key, QString* error = nullptr, ConnectionPtr connection = nullptr);
QString BuildReportSql(cls_Sys_RptSetPro& definition);
QString BuildSelectColumns(cls_Sys_RptSetDet& columns);

// Exchanges the cells of two grid rows in every column; row b becomes the grid's
// current row.
void SwapGridRows(int rowA, int rowB, SpreadGrid& grid);

// Opens the generic print preview on the rows of a key and a condition, modally,
// and returns when it closes.
void ShowReportPreview(const QString& key, const QString& condition, QWidget* parent = nullptr);
void ShowReportPreview(const QString& key, const BoundStatement& condition, QWidget* parent = nullptr);

} // namespace temvora
