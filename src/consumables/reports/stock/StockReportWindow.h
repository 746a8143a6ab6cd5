// The window of the four stock movement reports (detail or summary, general or
// batch model): a category tree, the date range, the grid with two header rows,
// print through the generic preview and export to a spreadsheet file.
#pragma once

#include "consumables/reports/stock/StockMovement.h"
#include "formkit/FormWidgetClasses.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace temvora {

class CodeTreeView;
class frm_Prt_PrintView;
class uclProgressWithCaption;

enum class StockReportLayout { Detail, Summary };
// "frm_Exp_StockDetailReport", "frm_Exp_StockSummaryReportOrder", ...
QString StockReportFormName(StockReportLayout layout, StockModel model);

class StockReportWindow : public QWidget {
    Q_OBJECT
public:
    StockReportWindow(StockReportLayout layout, StockModel model, QWidget* parent = nullptr);

    QLabel* labRepair;
    CodeTreeView* TreeView1;
    QDateEdit* DTPStartDate;
    QDateEdit* DTPEndDate;
    QToolButton* imgSearch;
    SpreadGrid* fpSpread1;
    QToolBar* Toolbar1;
    uclProgressWithCaption* uclProgressWithCaption1;
    // The stored path of the category clicked last; empty for the root.
    QString SelectedStylePath;

    // The window's grid layout; without keepRows the data rows go first.
    void FormatReportGrid(SpreadGrid& grid, bool keepRows) const;
    // A node click: the node's path, then the node-click computation.
    void NodeClick(QTreeWidgetItem* node);
    // The search image: the search computation, only with a category chosen.
    void Search();
    // Fills the grid from a run; false (shown) when the run failed.
    bool ShowResult(const StockMovementResult& result);
    // The right half of the printed page header.
    QString PrintHeaderMiddle() const;
    void ButtonClick(const QString& key);

    // Seam for the tests: shows the preview (modal by default).
    std::function<void(frm_Prt_PrintView&)> showPreview;

private:
    StockMovementQuery currentQuery() const;
    void applyDateRule(QDateEdit* picker);

    StockReportLayout layout_;
    StockModel model_;
};

} // namespace temvora
