// The report tree frame: one window skeleton for the reports read by tree node.
// On the left a tree of one dimension (categories, departments, storage sites and,
// where a member offers it, asset uses) with its option buttons under it; on the
// right the title band, a filter panel narrowing each of the other dimensions to
// one node through the tree pickers, the member's period controls, the
// include-sub-items box "统计子科目" and the member's grid. The frame owns the
// keys, the resizing, the rights of the toolbar, the theme and a busy guard.
//
// What differs between members is data (ReportTreeMember), not code:
//
//   options            the dimensions offered, in option order (Opt1, Opt2, ...)
//   totalBox           whether chkTotal is shown
//   siblingsById       departments and sites listed in id order (path plus id);
//                      false: by number or name as DepartmentSort/StoreSiteSort say
//   confirmCtrlEnd     Ctrl+End asks ConfirmExit first; false: closes at once
//   enterMovesFocus    Enter in a box or list moves the focus to the next control
//   proportional       after the anchors, every control scales with the form
//                      (each form keeps its own reference size)
//   optionClickListsRoot  an option click runs the node click on the new root
//   toolbar            the buttons: key, Chinese and English caption
//
// How a member uses it:
//
//   class frm_X : public ReportTreeFrame {
//       frm_X(QWidget* p) : ReportTreeFrame(MemberOfX(), p) {
//           periodRow()->addWidget(...);        // its own period controls
//           layOutGrid(*fpSpread1, false);       // its header
//           finishLoad();                        // first option, rights, theme, keys
//       }
//       void nodeClicked(const QString& key, const QString& idPath) override {
//           runBusy(count, [&](const RowStep& step) { ... fill fpSpread1 ... });
//       }
//       void toolbarClicked(const QString& key) override;  // "print", "export"
//   };
//
// State the members read: TreeDimension() (0 before the first option click),
// StyleFilterPath / DepartFilterPath / StoreSiteFilterPath (empty: not
// filtered; the filter of the tree's own dimension is always empty), filters(),
// withBelow() (chkTotal ticked), and idPathOf(key) for a node of the tree.
// The tree and toolbar are ignored while a build runs (runBusy), and the form
// cannot be closed then.
#pragma once

#include "basedata/TreePickResult.h"
#include "depreciation/NodeReport.h"
#include "depreciation/TreeReports.h"
#include "formkit/FormWidgetClasses.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace temvora {

class CodeTreeView;
class frm_Prt_PrintView;
class uclProgressWithCaption;

// Fills a report's grid from its table: the rows, then "合计" when it has totals.
void FillNodeReportGrid(SpreadGrid& grid, const NodeReportTable& table);

struct ReportTreeMember {
    struct Button {
        QString key;
        QString caption;
        QString english;
    };
    QString formName;
    QString caption;         // window caption
    QString englishCaption;
    QString title;           // title band Label1
    QString englishTitle;
    QString rightsKey;       // menu item whose operation rights govern the toolbar
    std::vector<ReportDimension> options;
    bool totalBox = true;
    bool siblingsById = true;
    bool confirmCtrlEnd = true;
    bool enterMovesFocus = true;
    bool proportional = false;
    bool optionClickListsRoot = false;
    std::vector<Button> toolbar;
};

class ReportTreeFrame : public QWidget {
    Q_OBJECT
public:
    ~ReportTreeFrame() override;

    // --- controls -----------------------------------------------------------------------
    QToolBar* Toolbar1 = nullptr;
    QFrame* Picture1 = nullptr;             // the title band
    QLabel* Label1 = nullptr;               // its title
    QGroupBox* Frame1 = nullptr;            // filters and period
    QLabel* Label2 = nullptr;               // the period's label (the member sets its text)
    QLineEdit* txtfStyleID = nullptr;
    QLineEdit* txtfStyleName = nullptr;
    QToolButton* cmdSearchClass = nullptr;
    QLineEdit* txtfDepartId = nullptr;
    QLineEdit* txtfDepartName = nullptr;
    QToolButton* cmdSearchDepartment = nullptr;
    QLineEdit* txtfStoreSiteID = nullptr;
    QLineEdit* txtfStoreSiteName = nullptr;
    QToolButton* cmdSearchStoreSite = nullptr;
    QCheckBox* chkTotal = nullptr;          // nullptr when the member has none
    CodeTreeView* TreeView1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;

    const ReportTreeMember& member() const { return member_; }
    QRadioButton* option(int n) const { return options_[size_t(n - 1)]; } // Opt1 = 1
    int optionCount() const { return int(options_.size()); }
    QAction* toolbarButton(const QString& key) const;

    // --- state --------------------------------------------------------------------------
    int TreeDimension() const { return int(dimension_); }
    ReportDimension dimension() const { return dimension_; }
    QString StyleFilterPath, DepartFilterPath, StoreSiteFilterPath;
    ReportFilters filters() const { return {StyleFilterPath, DepartFilterPath, StoreSiteFilterPath}; }
    bool withBelow() const;
    bool isBusy() const { return busy_; }
    // The id path of a node of the shown tree ("A" for the root and a failed lookup):
    // a category's path, a department's or site's path plus id, a use's id.
    QString idPathOf(const QString& key) const;
    // The engine for the shown dimension and filters, on the main connection.
    NodeReportEngine engine() const;

    // --- procedures ---------------------------------------------------------------------
    // Option n's click: the tree of its dimension, TreeDimension, the pickers and
    // the own-dimension filter (uses: all pickers enabled, nothing emptied).
    void OptClick(int n);
    void LoadCategoryTree();
    void LoadDepartmentTree();
    void LoadStoreSiteTree();
    void LoadUseTree();
    // The node of the tree with that key; false (node nullptr) when there is none.
    bool FindTreeNode(const QString& key, QTreeWidgetItem** node) const;
    // A click on the node of key, as the tree delivers it.
    void TreeView1_NodeClick(const QString& key);
    void cmdSearchClass_Click();
    void cmdSearchDepartment_Click();
    void cmdSearchStoreSite_Click();
    // A toolbar key, compared in lower case: "exit" asks ConfirmExit; the others
    // go to the member. Ignored while a build runs.
    void Toolbar1_ButtonClick(const QString& key);

    // The tree picker (tests replace it); PickTreeNode by default.
    std::function<TreePickResult(TreeKind, const QString& presetId, QWidget* parent)> pickNode;
    // Shows the print preview modally (tests replace it).
    std::function<void(frm_Prt_PrintView&)> showPreview;

protected:
    ReportTreeFrame(ReportTreeMember member, QWidget* parent);

    // Where the member puts its period controls (after Label2).
    QHBoxLayout* periodRow() const { return periodRow_; }
    // First option, name boxes disabled, rights, theme, keys, resizing.
    void finishLoad();
    // Runs a build under the progress panel ("正在查询，请稍候...", no cancel):
    // tree, toolbar and close are refused meanwhile. False when one is running.
    bool runBusy(int steps, const std::function<void(const RowStep& step)>& build);
    // Fills fpSpread1 from a report table (rows, then "合计" when it has totals).
    void fillGrid(const NodeReportTable& table);

    virtual void nodeClicked(const QString& key, const QString& idPath) = 0;
    virtual void toolbarClicked(const QString& key) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void loadTree(ReportDimension d);
    void pickFilter(ReportDimension d);
    bool handleFormKey(QObject* watched, QKeyEvent* key);
    QToolButton* pickerOf(ReportDimension d) const;

    ReportTreeMember member_;
    std::vector<QRadioButton*> options_;
    QHBoxLayout* periodRow_ = nullptr;
    ReportDimension dimension_ = ReportDimension::None;
    bool busy_ = false;
};

} // namespace temvora
