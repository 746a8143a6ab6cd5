// The stock-check summary report.
#include "terminal/frm_Rpt_StockCheckCollect.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/GridTheme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "terminal/StockCheckReport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Lays out and fills one grid, with a totals row at its end, for the tree node being shown.
// showNode resets the layout first, because the title of the first column follows the tree
// dimension, and then FillSummaryGrid appends a row for each node that ComputeSummary hands to its
// callback. Columns 2 to 9 alternate quantity and amount, and the headers, number formats and
// totals all rely on that order. Printing and export start from the grid as it was last filled.
const char* const kFigureHeaders[] = {"帐面数量", "帐面金额", "实盘数量", "实盘金额",
                                      "盘盈数量", "盘盈金额", "盘亏数量", "盘亏金额"};

// An amount with decimals places (a count has none), exact to the cent.
QString amountText(Money v, int decimals)
{
    return decimals == 0 ? QString::number(v.rescaled<0>().units()) : v.toString();
}

// A sum as the cell shows it: empty for Null.
QString sumText(const QVariant& v, int decimals)
{
    // A Null sum stays blank while a real zero shows as 0, so a node row keeps the two apart; the
    // totals row blanks zeros too.
    if (!v.isValid() || v.isNull())
        return QString();
    return amountText(Money::fromValue(v), decimals);
}

// A total: empty when it is 0.
QString totalText(Money v, int decimals)
{
    return v == Money() ? QString() : amountText(v, decimals);
}

} // namespace

frm_Rpt_StockCheckCollect::frm_Rpt_StockCheckCollect(QWidget* parent)
    : StockCheckReportFrame(QStringLiteral("frm_Rpt_StockCheckCollect"), QStringLiteral("盘点汇总报表"),
                            QStringLiteral("mnuStockCheckCollect"), true, parent)
{
    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProtect(true);
    fpSpread1->setLocked(-1, -1, true);
    body()->addWidget(fpSpread1);
    finishLoad();
    SetSummaryGridLayout(*fpSpread1, TreeDimension(), false);
    SetGridTheme(fpSpread1);
}

// Static, because printReport also applies it to the preview's own grid, with keepRows true; the
// report's grid is laid out with false and loses its rows.
void frm_Rpt_StockCheckCollect::SetSummaryGridLayout(SpreadGrid& grid, int treeDimension, bool keepRows)
{
    if (!keepRows)
        grid.setMaxRows(0);
    grid.setMaxCols(9);
    grid.setColHeaderRows(1);
    // A dimension other than 2 or 3 gets the category title, even one below 1, for which
    // FillSummaryGrid adds no rows.
    const QString first = treeDimension == 2 ? QStringLiteral("使用部门")
                        : treeDimension == 3 ? QStringLiteral("存放地点")
                                             : QStringLiteral("资产类别");
    grid.setHeaderText(1, first);
    grid.setColWidth(1, 12);
    for (int c = 2; c <= 9; ++c) {
        grid.setHeaderText(c, QString::fromUtf8(kFigureHeaders[c - 2]));
        // Even columns hold quantities, odd ones amounts.
        const bool quantity = c % 2 == 0;
        grid.setColWidth(c, quantity ? 8 : 10);
        grid.setTypeNumber(c, -1, quantity ? 0 : 2);
    }
}

QString frm_Rpt_StockCheckCollect::reportPath(const QString& fullPath) const
{
    return fullPath.isEmpty() ? QStringLiteral("A") : fullPath;
}

void frm_Rpt_StockCheckCollect::showNode(const QString&, const QString& path)
{
    SetSummaryGridLayout(*fpSpread1, TreeDimension(), false);
    FillSummaryGrid(path);
}

void frm_Rpt_StockCheckCollect::FillSummaryGrid(const QString& path)
{
    // Cleared before the checks, so an early return leaves an empty grid and not the rows of the
    // previous node.
    fpSpread1->setMaxRows(0);
    const int n = TreeDimension();
    if (n < 1 || !MainConnection)
        return;
    SummaryTotals totals;
    QString error;
    const bool ok = ComputeSummary(
        *MainConnection, treeFilter->dimensionAt(n), txtCheckID->text(), path, chkTotal->isChecked(),
        [this](const SummaryRow& row) {
            const int r = fpSpread1->maxRows() + 1;
            fpSpread1->setMaxRows(r);
            fpSpread1->setText(1, r, row.node.name);
            fpSpread1->setCellTag(1, r, row.node.id);
            // Each figure takes a pair of columns: figure 0 goes to 2 and 3, figure 2 to 6 and 7.
            for (int f = 0; f < StockFigureCount; ++f) {
                fpSpread1->setText(2 + 2 * f, r, sumText(row.figures.quantity[size_t(f)], 0));
                fpSpread1->setText(3 + 2 * f, r, sumText(row.figures.amount[size_t(f)], 2));
            }
        },
        &totals, &error);
    // After a failure no totals row is added, and rows the callback already received stay.
    if (!ok) {
        ShowMessage(error);
        return;
    }
    const int r = fpSpread1->maxRows() + 1;
    fpSpread1->setMaxRows(r);
    fpSpread1->setText(1, r, QStringLiteral("合计"));
    // The totals lie in column order: column 2 reads values[0], a count, and column 9 reads
    // values[7], an amount with 2 decimals.
    for (int c = 2; c <= 9; ++c)
        fpSpread1->setText(c, r, totalText(totals.values[size_t(c - 2)], c % 2 == 0 ? 0 : 2));
}

void frm_Rpt_StockCheckCollect::printReport()
{
    frm_Prt_PrintView view(this);
    view.inPPRptTitle = QStringLiteral("盘点汇总报表");
    view.inPPRptHeaderMiddle = printHeaderMiddle();
    view.inPPSpreadGrid = fpSpread1;
    SetSummaryGridLayout(*view.fpSpread1, TreeDimension(), true);
    showPreview(view);
}

void frm_Rpt_StockCheckCollect::exportReport()
{
    ExportSpreadToExcel(*fpSpread1, true);
}

} // namespace temvora
