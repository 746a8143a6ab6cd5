// The stock-check detail report ("盘点明细报表"): for one check and a node of the
// category, department or site tree, the single assets of the node and of every
// node below it in three tabs: counted as expected, surplus, missing. It reads the
// check and changes nothing; the shown tab prints and exports.
#pragma once

#include "terminal/StockCheckReportFrame.h"

#include <array>

class QTabWidget;

namespace temvora {

class SpreadGrid;

class frm_Rpt_StockCheckDet : public StockCheckReportFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_StockCheckDet(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    std::array<SpreadGrid*, 3> fpSpread{};

    // Eight columns and one header row on each grid; without keepRows the rows go first.
    void SetDetailGridLayout(bool keepRows);
    // Fills one grid from a statement, in the database's order; false (and the
    // error shown) when it fails, with the rows read so far left in the grid.
    bool FillDetailGrid(const BoundStatement& statement, SpreadGrid& grid);

protected:
    void showNode(const QString& key, const QString& fullPath) override;
    void printReport() override;
    void exportReport() override;
};

} // namespace temvora
