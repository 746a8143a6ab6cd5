// The present-stock query window of either stock model: a tree of categories
// (and, in the batch model, their items), the list of the clicked node with a
// total row, print through the generic preview and export.
#pragma once

#include "consumables/reports/stock/StockQuery.h"

#include <QWidget>
#include <functional>

class QLabel;
class QToolBar;
class QTreeWidgetItem;

namespace temvora {

class CodeTreeView;
class SpreadGrid;
class frm_Prt_PrintView;
class uclProgressWithCaption;

class StockQueryWindow : public QWidget {
    Q_OBJECT
public:
    explicit StockQueryWindow(StockModel model, QWidget* parent = nullptr);

    QLabel* labRepair;
    CodeTreeView* TreeView1;
    SpreadGrid* fpSpread1;
    QToolBar* Toolbar1;
    uclProgressWithCaption* uclProgressWithCaption1;

    static QString FormName(StockModel model);
    void LayoutStockQueryGrid(SpreadGrid& grid, bool keepRows) const;
    // Lists the node's present stock: the root everything, a category its
    // subtree, an item (batch model) its batches.
    void NodeClick(QTreeWidgetItem* node);
    // Reads the target's lines into the grid with the total row; false (shown)
    // when the read failed.
    bool FillStockQueryGrid(const StockQueryTarget& target);
    QString PrintHeaderMiddle() const;
    void ButtonClick(const QString& key);

    std::function<void(frm_Prt_PrintView&)> showPreview;

private:
    StockModel model_;
};

} // namespace temvora
