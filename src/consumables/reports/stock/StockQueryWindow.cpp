// The present-stock query window of both stock models.
#include "consumables/reports/stock/StockQueryWindow.h"

#include "basedata/CodeTreeView.h"
#include "consumables/ConsumableCatalog.h"
#include "core/Fixed.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Connection.h"
#include "core/Database.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"
#include "terminal/FixedFields.h"
#include "terminal/StockCheckListWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <iterator>

namespace temvora {

using security::Tr2;

// Shows the present stock for the node chosen in a category tree, with print and export of the
// grid. A click becomes a StockQueryTarget in NodeClick, FillStockQueryGrid streams the matching
// lines into the grid and adds a total row, and the toolbar works on whatever the grid then holds.
// LayoutStockQueryGrid sets the columns for both the window's grid and the preview's, so the two
// stay alike. The stock model is fixed at construction and decides the form name, the tree's
// content and the statement.
QString StockQueryWindow::FormName(StockModel model)
{
    return model == StockModel::Batch ? QStringLiteral("frm_Exp_ExpendableSearchOrder")
                                      : QStringLiteral("frm_Exp_ExpendableSearch");
}

StockQueryWindow::StockQueryWindow(StockModel model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(FormName(model));
    setWindowTitle(QStringLiteral("库存明细查询"));
    // ButtonClick shows the preview through this callable. Its view is a local object there, so a
    // replacement must be finished with the view before it returns, as the modal exec is.
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    auto* root = new QVBoxLayout(this);
    labRepair = MakeHeadingLabel(QStringLiteral("当前库存明细查询"), this);
    labRepair->setObjectName(QStringLiteral("labRepair"));
    root->addWidget(labRepair);
    auto* split = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new CodeTreeView(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMinimumWidth(200);
    auto* right = new QWidget(split);
    auto* body = new QVBoxLayout(right);
    body->setContentsMargins(0, 0, 0, 0);
    auto* Frame1 = new QGroupBox(model == StockModel::Batch ? Tr2("资产信息", "Assets Information") : QString(), right);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* gridBox = new QVBoxLayout(Frame1);
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    gridBox->addWidget(fpSpread1);
    uclProgressWithCaption1 = new uclProgressWithCaption(Frame1);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();
    gridBox->addWidget(uclProgressWithCaption1);
    body->addWidget(Frame1, 1);
    Toolbar1 = MakeKeyedToolbar("Toolbar1",
                                {{"export", QStringLiteral("导出"), QString(), QStyle::SP_DialogSaveButton},
                                 {"print", QStringLiteral("打印"), QString(), PrinterPicture},
                                 {"exit", Tr2("退出", "Exit"), QStringLiteral("[30406]"), QStyle::SP_DialogCloseButton}},
                                [this](const QString& key) { ButtonClick(key); }, right);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Toolbar1);
    body->addLayout(bottom);
    split->addWidget(TreeView1);
    split->addWidget(right);
    // Index 1 is the right-hand pane, so extra window width goes to the grid and not to the tree.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 800});
    root->addWidget(split, 1);

    // Laid out before the tree is loaded, so the headings are there even without a connection or
    // when loading fails.
    LayoutStockQueryGrid(*fpSpread1, false);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    if (MainConnection) {
        QString error;
        if (!LoadExpendableStyleTree(TreeView1, *MainConnection, StyleOrder::ById, false, model == StockModel::Batch,
                                     &error))
            ShowError(error, QString(), this);
        else if (TreeView1->topLevelItemCount() > 0)
            NodeClick(TreeView1->topLevelItem(0));
    }
    ApplyFormTheme(this);
    resize(1100, 640);
}

// With keepRows false the old rows are dropped first, which also clears the previous result. The
// preview's grid is set up with true, so only its columns are touched.
void StockQueryWindow::LayoutStockQueryGrid(SpreadGrid& grid, bool keepRows) const
{
    if (!keepRows)
        grid.setMaxRows(0);
    grid.setMaxCols(8);
    grid.setColHeaderRows(1);
    // The order must match the column numbers 1 to 8 that FillStockQueryGrid writes; the array
    // itself counts from 0, hence c - 1 below.
    const struct {
        const char* zh;
        const char* en;
        double width;
    } cols[] = {{"物品编号", "No", 13}, {"物品名称", "Name", 18}, {"物品分类", "Style", 12}, {"规格型号", "Spec", 12},
                {"单位", "Unit", 8},    {"单价", "UnitPrice", 8}, {"数量", "Qty", 8},      {"金额", "Money", 9}};
    for (int c = 1; c <= 8; ++c) {
        grid.setHeaderText(c, Tr2(cols[c - 1].zh, cols[c - 1].en));
        grid.setColWidth(c, cols[c - 1].width);
    }
    // Quantities are decimal and stay as written (numbers all the same, in an
    // export); prices and money show two places.
    grid.sheet().setValueKind(7, ValueKind::Number);
    grid.setTypeNumber(6, -1, 2, false);
    grid.setTypeNumber(8, -1, 2, false);
}

void StockQueryWindow::NodeClick(QTreeWidgetItem* node)
{
    // A click that arrives while a query of this window is still running is dropped, so two fills
    // never write to the grid together.
    if (!node || !MainConnection || ProgressSession::isBusy(this))
        return;
    // Both fields empty means every category, which is why the root case below sets nothing.
    StockQueryTarget target{model_, QString(), QString()};
    switch (StyleNodeKindOf(node)) {
    case StyleNodeKind::Category:
        // The path is read from the database at each click, so a category moved since the tree was
        // loaded is matched at its present place.
        target.stylePath = CategoryPath(*MainConnection, StyleNodeIdOf(node));
        if (target.stylePath.isEmpty()) { // gone meanwhile: nothing, not everything
            LayoutStockQueryGrid(*fpSpread1, false);
            ShowRecordNotFound(this);
            return;
        }
        break;
    case StyleNodeKind::Item:
        target.itemId = StyleNodeIdOf(node);
        break;
    case StyleNodeKind::Root:
        break;
    }
    FillStockQueryGrid(target);
}

// Returns true only when the whole list and its total row are in the grid. False means either that
// the progress session did not start, which leaves the grid as it was, or that the read failed,
// which empties it.
bool StockQueryWindow::FillStockQueryGrid(const StockQueryTarget& target)
{
    ProgressSession run(this, uclProgressWithCaption1, 1, QStringLiteral("正在查询，请稍候..."), {false, QString(), false});
    if (!run.started())
        return false;
    LayoutStockQueryGrid(*fpSpread1, false);
    // Each line goes into the grid as it is read, packed once; the view hears of
    // all of them at once.
    StockQueryResult result;
    {
        // The inner block ends the writer's life before the grid is changed again below, whether
        // by clearing it or by locking it.
        SpreadModel::RowWriter rows(fpSpread1->sheet());
        result = ReadStockQuery(*MainConnection, target, [&rows](const StockQueryLine& l) {
            rows.set(1, l.no);
            rows.set(2, l.name);
            rows.set(3, l.styleName);
            rows.set(4, l.model);
            rows.set(5, l.unit);
            rows.set(6, l.price.toPlainString());
            rows.set(7, l.qty.toPlainString());
            rows.set(8, l.money.toString());
            rows.endRow();
        });
        // The total row is written only after a complete read. An empty list still gets one,
        // showing zero totals.
        if (result.ok) {
            rows.set(1, QStringLiteral("总计"));
            rows.set(7, result.totalQty.toPlainString());
            rows.set(8, result.totalMoney.toString());
            rows.endRow();
        }
    }
    if (!result.ok) {
        // No part of a failed read stays on show.
        fpSpread1->setMaxRows(0);
        ShowError(result.error, QString(), this);
        return false;
    }
    fpSpread1->setLocked(-1, -1, true);
    run.step();
    return true;
}

QString StockQueryWindow::PrintHeaderMiddle() const
{
    // With no current node the line names all categories.
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The server's day is preferred over this computer's clock, which is used only when there is
    // no connection or no answer.
    const std::optional<QDateTime> now = MainConnection ? GetServerNow(*MainConnection) : std::nullopt;
    const QDate day = now ? now->date() : QDate::currentDate();
    return FixLenB(FixLenB(QStringLiteral("分类：") + (node ? node->text(0) : QStringLiteral("所有分类")), 90)
                       + Tr2("统计年月：", "YearMonth") + day.toString(QStringLiteral("yyyy-MM-dd")),
                   142);
}

void StockQueryWindow::ButtonClick(const QString& key)
{
    // Keys are matched without regard to case.
    const QString k = key.toLower();
    if (k == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = Tr2("物品库存明细表", "Asset month report");
        view.inPPRptHeaderMiddle = PrintHeaderMiddle();
        // The preview has a grid of its own, which needs the same headings, widths and number
        // formats as the window's.
        LayoutStockQueryGrid(*view.fpSpread1, true);
        // The window's own grid is the source, so the print follows the last list filled and runs
        // no new stock query.
        view.inPPSpreadGrid = fpSpread1;
        showPreview(view);
    } else if (k == QLatin1String("export")) {
        ExportSpreadToExcelNoLog(*fpSpread1);
    } else if (k == QLatin1String("exit")) {
        if (ConfirmExit(this))
            close();
    }
}

} // namespace temvora
