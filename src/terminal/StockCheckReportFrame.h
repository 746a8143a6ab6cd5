// The frame both stock-check reports share: the heading, the check frame with the
// check picker, the code-tree filter (categories, departments, sites), the toolbar
// ("统计", "导出", "打印", "退出"), the keys, the rights and the theme. The summary and
// the detail report put their grids into body() and answer a node click, print and
// export. All their captions and messages are Chinese in both languages.
#pragma once

#include "basedata/CodeTreeFilter.h"
#include "core/Recordset.h"
#include "formkit/FormWidgetClasses.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace temvora {

class frm_Prt_PrintView;

class StockCheckReportFrame : public QWidget {
    Q_OBJECT
public:
    // --- controls ------------------------------------------------------------------------------
    QLabel* lblTitle;
    QGroupBox* Frame1;          // the check frame
    QToolButton* cmdStockCheck;
    QLineEdit* txtCheckID;
    QLineEdit* txtMainTitle;
    QLineEdit* txtStockCheckName;
    QLineEdit* txtDate;
    QCheckBox* chkTotal = nullptr; // the summary only
    CodeTreeFilter* treeFilter;  // Opt1..Opt3 and TreeView1
    QToolBar* Toolbar1;

    QAction* toolbarAction(const QString& key) const;
    // TreeDimension: 1 categories, 2 departments, 3 sites.
    int TreeDimension() const { return treeFilter->dimension(); }

    // --- the check -----------------------------------------------------------------------------
    // The picker of the check: lists the statement and returns its rows positioned
    // on the chosen one (not open, or at its end, when nothing was chosen). The
    // program's opens frm_Comm_PowerSearch; tests put their own in its place.
    std::function<Recordset(const QString& statement, QWidget* parent)> pickCheck;
    // The click of cmdStockCheck.
    void ChooseStockCheck();
    // "盘点主题：" + title + 5 spaces + "盘点日期：" + date + 20 spaces.
    QString printHeaderMiddle() const;

    // Shows the preview modally (tests replace it).
    std::function<void(frm_Prt_PrintView&)> showPreview;

    // A toolbar key ("calculate", "export", "print", "exit"), compared in lower case.
    void Toolbar1_ButtonClick(const QString& key);

protected:
    // withTotalBox: the summary's "统计子科目".
    StockCheckReportFrame(const QString& formName, const QString& heading, const QString& rightsKey,
                          bool withTotalBox, QWidget* parent);
    // Where the report puts its grids.
    QVBoxLayout* body() const { return body_; }
    // Themes, rights and the first tree, once the report has built its body.
    void finishLoad();

    // A node was clicked with a check chosen: the report fills its grids.
    virtual void showNode(const QString& key, const QString& fullPath) = 0;
    virtual void printReport() = 0;
    virtual void exportReport() = 0;
    // The full path of a clicked node as the report uses it (the summary makes ""
    // the root "A").
    virtual QString reportPath(const QString& fullPath) const { return fullPath; }

    void keyPressEvent(QKeyEvent* event) override;
    bool formKey(QKeyEvent* event);

private:
    void onNodeChosen(const QString& key, const QString& fullPath);

    QString rightsKey_;
    QVBoxLayout* body_;
};

} // namespace temvora
