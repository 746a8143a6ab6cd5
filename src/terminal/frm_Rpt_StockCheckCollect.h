// The stock-check summary report ("盘点汇总报表"): for one check and a node of the
// category, department or site tree, one row per node with the quantity and amount
// on the book, counted, surplus and deficit, and a totals row. It reads the check
// and changes nothing; the grid prints through the generic preview and exports.
#pragma once

#include "terminal/StockCheckReportFrame.h"

namespace temvora {

class SpreadGrid;

class frm_Rpt_StockCheckCollect : public StockCheckReportFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_StockCheckCollect(QWidget* parent = nullptr);

    SpreadGrid* fpSpread1;

    // Nine columns and one header row: the node column titled for the dimension,
    // then quantity (0 decimals) and amount (2 decimals) of each figure. Without
    // keepRows the rows go first.
    static void SetSummaryGridLayout(SpreadGrid& grid, int treeDimension, bool keepRows);
    // Fills the grid for the clicked path, the dimension, "统计子科目" and the check.
    void FillSummaryGrid(const QString& path);

protected:
    void showNode(const QString& key, const QString& fullPath) override;
    void printReport() override;
    void exportReport() override;
    QString reportPath(const QString& fullPath) const override;
};

} // namespace temvora
