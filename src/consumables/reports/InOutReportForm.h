// The window of the consumables in-out reports: a date range, three groupings
// with their trees, the report grid, print and export. One class serves the
// eight windows; the report itself is computed by InOutReport.
#pragma once

#include "consumables/reports/InOutReport.h"
#include "formkit/FormWidgetClasses.h"

#include <QWidget>

namespace temvora {

class CodeTreeView;
class uclProgressWithCaption;

class InOutReportForm : public QWidget {
    Q_OBJECT
public:
    explicit InOutReportForm(const InOutReportShape& shape, QWidget* parent = nullptr);

    const InOutReportShape& shape() const { return shape_; }
    InOutGrouping grouping() const { return grouping_; }
    QString GroupingName() const { return InOutGroupingName(shape_, grouping_); }
    // Whether a node has been clicked under the current grouping.
    bool hasNode() const { return hasNode_; }
    const InOutNode& node() const { return node_; }

    // --- procedures ---------------------------------------------------------------------
    void chooseGrouping(InOutGrouping grouping);
    void SetInOutReportColumns(SpreadGrid& grid) const;
    void RunExpendableInOutReport();
    void NodeClick(QTreeWidgetItem* node);
    void imgSearch_Click();
    void Toolbar1_ButtonClick(const QString& key);
    // The printed header line (inPPRptHeaderMiddle).
    QString printHeader() const;

    // --- controls -------------------------------------------------------------------------
    QLabel* labRepair;
    QDateEdit* DTPStartDate;
    QDateEdit* DTPEndDate;
    QToolButton* imgSearch;
    CodeTreeView* TreeView1;
    SpreadGrid* fpSpread1;
    QRadioButton* Opt1;
    QRadioButton* Opt2;
    QRadioButton* Opt3;
    QLabel* labNote;
    QToolBar* Toolbar1;
    uclProgressWithCaption* uclProgressWithCaption1;

private:
    void loadTree();
    void guardDate(QDateEdit* picker);

    InOutReportShape shape_;
    InOutGrouping grouping_ = InOutGrouping::Category;
    InOutNode node_;
    bool hasNode_ = false;
};

} // namespace temvora
