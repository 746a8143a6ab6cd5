// Filling grids from report definitions.
#include "reportdef/RptSetGrid.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"

#include "reportdef/ReportSql.h"
#include "reportdef/ReportTotals.h"

namespace temvora {

RptSetPtr LoadReportSet(const QString& key, QString* error, ConnectionPtr connection)
{
    QString loadError;
    RptSetPtr d = cls_Sys_RptSet(connection).LoadMe(key, &loadError);
    if (!loadError.isEmpty()) {
        if (error)
            *error = loadError;
        return nullptr;
    }
    return d ? d : std::make_shared<cls_Sys_RptSetPro>();
}

QString BuildReportSql(cls_Sys_RptSetPro& definition)
{
    return ReportSqlBuilder::BuildReportSql(definition, IsEnglish);
}

QString BuildSelectColumns(cls_Sys_RptSetDet& columns)
{
    return ReportSqlBuilder::BuildSelectColumns(columns, IsEnglish);
}

namespace {
// Numbers of a definition column show with the decimals of their kind: amounts
// and other fractional values with two, whole numbers with none; other columns
// as stored.
int shownDecimalsOf(const QString& fieldType)
{
    const QString t = fieldType.trimmed().toLower();
    if (t == QLatin1String("double") || t == QLatin1String("currency") || t == QLatin1String("single"))
        return 2;
    if (t == QLatin1String("integer") || t == QLatin1String("long") || t == QLatin1String("byte"))
        return 0;
    return -1;
}
} // namespace

void SetGridColumnsFromReportSet(const cls_Sys_RptSetDet& columns, SpreadGrid& grid)
{
    const bool english = IsEnglish;
    grid.setMaxCols(columns.Count());
    grid.setRow(SpreadHeader);
    // The header texts go in as one block: the header lays itself out again after
    // each change of its texts, measuring every column's.
    GridBlock captions;
    captions.cols = columns.Count();
    captions.rows = 1;
    captions.texts.reserve(size_t(captions.cols));
    for (int i = 1; i <= columns.Count(); ++i) {
        const cls_Sys_RptSetDetPro& c = *columns.Item(i);
        grid.setCol(i);
        if (i == 1 || c.isSelected()) {
            captions.texts.push_back(c.caption(english));
            grid.setColId(i, c.dRsd_ClassName);
            grid.setHeaderFlag(i, i == 1 ? 1 : (c.dRsd_IsSelfField ? 1 : 0));
        } else {
            captions.texts.push_back(grid.headerText(i));
        }
        grid.setColWidth(i, c.dRsd_IsVisible ? c.dRsd_Width : 0);
        grid.setShownDecimals(i, shownDecimalsOf(c.dRsd_FieldType));
    }
    if (captions.cols > 0)
        grid.pasteBlock(1, SpreadHeader, captions);
}

namespace {

// The columns are known by what the definition says they hold, in either
// language.
void addTotalsRow(SpreadGrid& grid, const cls_Sys_RptSetDet& definition)
{
    std::vector<ReportTotalsColumn> columns;
    for (int c = 1; c <= grid.maxCols(); ++c) {
        const RptSetDetPtr column = c <= definition.Count() ? definition.Item(c) : nullptr;
        columns.push_back(column ? ReportTotalsColumn{column->dRsd_FieldName, column->dRsd_ChineseName}
                                 : ReportTotalsColumn{});
    }
    const int rows = grid.maxRows();
    const SpreadModel& sheet = grid.sheet();
    const auto cells = ReportTotals::computeFromUtf8(
        columns, rows, [&sheet](int c, std::vector<QUtf8StringView>& texts) { sheet.columnUtf8(c, texts); });
    if (cells.empty())
        return;
    grid.setMaxRows(rows + 1);
    grid.setText(ReportTotals::CaptionColumn, rows + 1, QString::fromUtf8(ReportTotals::Caption));
    for (const ReportTotalsCell& cell : cells)
        grid.setText(cell.column, rows + 1, cell.text);
}

ReportFillResult fail(ReportFillResult result, const QString& error, bool show)
{
    result.ok = false;
    result.error = error;
    if (show)
        ShowMessage(error);
    return result;
}

} // namespace

ReportFillResult FillGridFromReportSet(SpreadGrid& grid, const QString& key, const QString& condition,
                                       const ReportFillOptions& options)
{
    return FillGridFromReportSet(grid, key, BoundStatement(condition), options);
}

namespace {
ReportFillResult fillFromDefinition(SpreadGrid& grid, const QString& key, const BoundStatement& bound,
                                    const ReportFillOptions& options);
}

ReportFillResult FillGridFromReportSet(SpreadGrid& grid, const QString& key, const BoundStatement& bound,
                                       const ReportFillOptions& options)
{
    // A grid whose layout could not be read keeps the mark until a fill succeeds,
    // so the window it belongs to is not kept with columns without headings.
    ReportFillResult result = fillFromDefinition(grid, key, bound, options);
    MarkLoadFailed(&grid, !result.ok);
    return result;
}

namespace {
ReportFillResult fillFromDefinition(SpreadGrid& grid, const QString& key, const BoundStatement& bound,
                                    const ReportFillOptions& options)
{
    const QString& condition = bound.text;
    ReportFillResult result;
    ConnectionPtr conn = options.connection ? options.connection : MainConnection;
    if (!conn)
        return fail(result, QStringLiteral("The database connection is not open."), options.showErrors);

    QString error;
    // A definition the caller holds is used as it is; extra columns are added to
    // the definition, so they are added to one loaded for this fill.
    RptSetPtr definition = options.definition && options.extraSelect.isEmpty() ? options.definition
                                                                                : LoadReportSet(key, &error, conn);
    if (!definition)
        return fail(result, error, options.showErrors);

    ReportSqlOptions sqlOptions;
    sqlOptions.english = IsEnglish;
    sqlOptions.top100 = options.top100;
    sqlOptions.extraSelect = options.extraSelect;
    const QString statement =
        ReportSqlBuilder::BuildStatement(*definition, condition, sqlOptions, conn->dialect());

    // The extra items' column records follow the definition's own, numbered on from
    // its last column; the caller's records keep their numbers.
    cls_Sys_RptSetDet& columns = definition->dCls_Sys_RptSetDet();
    if (!options.extraSelect.isEmpty() && options.extraColumns) {
        int sn = columns.Count() > 0 ? columns.Item(columns.Count())->dRsd_Sn : 0;
        for (const RptSetDetPtr& extra : *options.extraColumns) {
            extra->dRsd_Sn = qint16(++sn);
            if (!columns.AddFromCls(extra, &error))
                return fail(result, error, options.showErrors);
        }
    }

    // The rows go straight from the query into the grid's packed store: a large
    // list is never held twice. A read that stops part way leaves no rows: they
    // are not the report, and printing or totalling them would pass for it.
    QString readError;
    if (!grid.sheet().fill(*conn, BoundStatement(statement, bound.values), {}, &readError))
        return fail(result, readError, options.showErrors);
    grid.setPrintOrientation(definition->dRs_rptPrintOrientation == 1 ? PrintOrientation::Landscape
                                                                      : PrintOrientation::Portrait);
    SetGridColumnsFromReportSet(columns, grid);
    result.statement = statement;
    result.values = bound.values;
    if (options.totals)
        addTotalsRow(grid, columns);
    grid.setColWidth(0, 6);
    // The definition's widths are the least a column gets: a value wider than its
    // column (a long code, a large amount, the total) widens it rather than being
    // cut or shown as "###".
    grid.widenColumnsToContent();
    result.ok = true;
    return result;
}
} // namespace

QString FillGridFromReportSet(SpreadGrid& grid, const QString& key, const QString& condition, bool top100,
                              bool totals, const QString& extraSelect, cls_Sys_RptSetDet* extraColumns)
{
    ReportFillOptions options;
    options.top100 = top100;
    options.totals = totals;
    options.extraSelect = extraSelect;
    options.extraColumns = extraColumns;
    return FillGridFromReportSet(grid, key, condition, options).statement;
}

void SwapGridRows(int rowA, int rowB, SpreadGrid& grid)
{
    const int cols = grid.maxCols();
    for (int c = 1; c <= cols; ++c) {
        const QString a = grid.getText(c, rowA);
        const QString b = grid.getText(c, rowB);
        grid.setText(c, rowA, b);
        grid.setText(c, rowB, a);
    }
    grid.setRow(rowB);
}

} // namespace temvora
