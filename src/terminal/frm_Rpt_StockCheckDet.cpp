// The stock-check detail report.
#include "terminal/frm_Rpt_StockCheckDet.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "terminal/StockCheckReport.h"

#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Keeps three grids of the same layout on three tabs and fills them together for the tree node
// being shown. showNode builds one statement per tab, alike except for the status code in kTabs,
// and FillDetailGrid runs it into the grid of the same index. That index ties together kTabs, the
// tab pages and fpSpread, so their order must stay the same. Printing and export act on the
// current tab only.
struct Tab {
    const char* caption;
    const char* status;
    const char* printTitle;
};
const Tab kTabs[3] = {
    {"实盘资产", "0", "盘点明细报表（实盘）"},
    {"盘盈资产", "2", "盘点明细报表（盘盈）"},
    {"盘亏资产", "1", "盘点明细报表（盘亏）"},
};

struct Column {
    const char* header;
    double width;
    int decimals; // -1: text
};
const Column kColumns[8] = {
    // Wide enough for the longest barcode (14 characters under the national standard).
    {"条码", 15, -1},     {"资产名称", 16, -1}, {"资产分类", 12, -1}, {"使用部门", 12, -1},
    {"原存放地", 12, -1}, {"现存放地", 12, -1}, {"原值", 8, 2},      {"数量", 6, 0},
};

} // namespace

frm_Rpt_StockCheckDet::frm_Rpt_StockCheckDet(QWidget* parent)
    : StockCheckReportFrame(QStringLiteral("frm_Rpt_StockCheckDet"), QStringLiteral("盘点明细报表"),
                            QStringLiteral("mnuStockCheckDet"), false, parent)
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Page i is added in the order of kTabs, which is why currentIndex can later pick both the
    // grid and the print title.
    for (int i = 0; i < 3; ++i) {
        fpSpread[size_t(i)] = new SpreadGrid(SSTab1);
        fpSpread[size_t(i)]->setObjectName(QStringLiteral("fpSpread%1").arg(i));
        fpSpread[size_t(i)]->setProtect(true);
        fpSpread[size_t(i)]->setLocked(-1, -1, true);
        SSTab1->addTab(fpSpread[size_t(i)], QString::fromUtf8(kTabs[i].caption));
    }
    body()->addWidget(SSTab1);
    finishLoad();
    SetDetailGridLayout(false);
    for (SpreadGrid* grid : fpSpread)
        SetGridTheme(grid);
    SetTabTheme(SSTab1);
}

// Grid columns count from 1 and kColumns from 0, so column 7 takes kColumns[6], a number with 2
// decimals. Text columns have -1 there and get no number type.
void frm_Rpt_StockCheckDet::SetDetailGridLayout(bool keepRows)
{
    for (SpreadGrid* grid : fpSpread) {
        if (!keepRows)
            grid->setMaxRows(0);
        grid->setMaxCols(8);
        grid->setColHeaderRows(1);
        for (int c = 1; c <= 8; ++c) {
            const Column& col = kColumns[c - 1];
            grid->setHeaderText(c, QString::fromUtf8(col.header));
            grid->setColWidth(c, col.width);
            if (col.decimals >= 0)
                grid->setTypeNumber(c, -1, col.decimals);
        }
    }
}

bool frm_Rpt_StockCheckDet::FillDetailGrid(const BoundStatement& statement, SpreadGrid& grid)
{
    // The old rows go before the query runs, so a failed read cannot leave assets of another node
    // in the grid. Without a connection the grid just stays empty and no message is shown.
    grid.setMaxRows(0);
    if (!MainConnection)
        return false;
    // The rows go from the query into the grid's packed store at once; a read
    // that stops keeps the rows read before it.
    const bool ok = MainConnection->select(statement.text, statement.values,
                                           [&grid](QSqlQuery& q) { return grid.bindQuery(q); });
    if (!ok)
        ShowMessage(MainConnection->lastError());
    return ok;
}

void frm_Rpt_StockCheckDet::showNode(const QString&, const QString& fullPath)
{
    const int n = TreeDimension();
    if (n < 1)
        return;
    // The dimension decides which path column the statement is built on; the check, the path and
    // that column are the same for the three tabs.
    const QString column = treeFilter->dimensionAt(n).pathColumn;
    // A failing grid keeps what it read; the other grids are still filled.
    for (int i = 0; i < 3; ++i)
        FillDetailGrid(DetailStatement(column, txtCheckID->text(), fullPath, QString::fromLatin1(kTabs[i].status)),
                       *fpSpread[size_t(i)]);
}

void frm_Rpt_StockCheckDet::printReport()
{
    // Three pages are added in the constructor and none is removed here, so the index is 0 to 2
    // and fits both arrays.
    const int tab = SSTab1->currentIndex();
    frm_Prt_PrintView view(this);
    view.inPPRptTitle = QString::fromUtf8(kTabs[tab].printTitle);
    view.inPPRptHeaderMiddle = printHeaderMiddle();
    view.inPPSpreadGrid = fpSpread[size_t(tab)];
    showPreview(view);
}

void frm_Rpt_StockCheckDet::exportReport()
{
    ExportSpreadToExcelNoLog(*fpSpread[size_t(SSTab1->currentIndex())]);
}

} // namespace temvora
