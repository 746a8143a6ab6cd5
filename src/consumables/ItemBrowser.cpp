// The tree, grid and check boxes of the consumables item lists and pickers.
#include "consumables/ItemBrowser.h"

#include "basedata/CodeTreeView.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"
#include "reportdef/RptSetGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace temvora {

// Puts a category tree beside a grid whose columns and rows come from the grid definition named by
// reportKey_, with two check boxes under the grid. A node click is only passed on as nodeClicked;
// the owner answers with fill(), which replaces the rows and puts the tick column back while
// multi-select is on. The boxes react to clicked, which Qt emits for the operator and for click()
// but not for setChecked(), so code that sets a box directly must also bring the tick column and
// the other box into line.
ItemBrowser::ItemBrowser(const QString& reportKey, QWidget* parent) : QWidget(parent), reportKey_(reportKey)
{
    setObjectName(QStringLiteral("ItemBrowser"));
    TreeView1 = new CodeTreeView(this);
    TreeView1->setProperty("Tag", QStringLiteral("#height"));
    TreeView1->setMinimumWidth(200);
    Frame1 = new QGroupBox(QStringLiteral("资产信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#height#width[20229]"));
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    frameLayout->addWidget(fpSpread1);

    chkMultiSelectMode = new QCheckBox(QStringLiteral("多选模式"), this);
    chkMultiSelectMode->setObjectName(QStringLiteral("chkMultiSelectMode"));
    chkMultiSelectMode->setProperty("Tag", QStringLiteral("#top"));
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), this);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setProperty("Tag", QStringLiteral("#top"));
    chkSelectAll->hide();

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chkMultiSelectMode);
    boxes->addWidget(chkSelectAll);
    boxes->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame1, 1);
    right->addLayout(boxes);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(right, 3);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { emit nodeClicked(node); });
    connect(chkMultiSelectMode, &QCheckBox::clicked, this, [this] { multiSelectClicked(); });
    connect(chkSelectAll, &QCheckBox::clicked, this,
            [this](bool on) { SetAllTicks(*fpSpread1, TickCol, on); });
}

void ItemBrowser::layOutEmpty()
{
    ReportFillOptions options;
    // The condition is false for every row, so the definition sets up the columns while no item is
    // listed.
    FillGridFromReportSet(*fpSpread1, reportKey_, QStringLiteral(" where 1=2"), options);
    showPriceDecimals();
}

void ItemBrowser::showPriceDecimals()
{
    // Zero counts as a setting and shows whole numbers; only a negative value leaves the column as
    // the definition formats it.
    if (priceDecimals >= 0)
        fpSpread1->setShownDecimals(fpSpread1->findColById(QStringLiteral("dfEPrice")), priceDecimals);
}

BoundStatement ItemBrowser::fill(const BoundStatement& condition)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tick column leaves before the rows are replaced and comes back after:
    // the new rows fill the columns by place, and the check boxes of a column left
    // standing would cover the values that land in it.
    RemoveTickColumn(*fpSpread1, TickCol);
    ReportFillOptions options;
    options.totals = withTotals;
    const ReportFillResult r = FillGridFromReportSet(*fpSpread1, reportKey_, condition, options);
    showPriceDecimals();
    if (chkMultiSelectMode->isChecked())
        InsertTickColumn(*fpSpread1, TickCol);
    // Qt stacks override cursors, so this must pair with the call at the top; an early return in
    // between would leave the wait cursor standing.
    QApplication::restoreOverrideCursor();
    return r.ok ? r.bound() : BoundStatement();
}

bool ItemBrowser::multiSelect() const
{
    // Both are asked because fill() takes the column out for a while although the box stays
    // checked.
    return chkMultiSelectMode->isChecked() && HasTickColumn(*fpSpread1, TickCol);
}

QString ItemBrowser::cellById(const QString& id, int row) const
{
    // Looking the column up by id gives the right cell whether or not the tick column has shifted
    // the others. Rows count from 1.
    const int col = fpSpread1->findColById(id);
    return col > 0 && row >= 1 && row <= fpSpread1->maxRows() ? fpSpread1->getText(col, row) : QString();
}

void ItemBrowser::multiSelectClicked()
{
    const bool on = chkMultiSelectMode->isChecked();
    if (on) {
        InsertTickColumn(*fpSpread1, TickCol);
    } else {
        // setChecked() emits no clicked, so this resets the box without touching the rows; the
        // ticks go with the column.
        chkSelectAll->setChecked(false);
        RemoveTickColumn(*fpSpread1, TickCol);
    }
    chkSelectAll->setVisible(on);
    // Sent last, so that listeners find the column and the boxes already switched.
    emit multiSelectSwitched(on);
}

} // namespace temvora
