// The report centre: every definition of T_RptSet in a two-level tree ("base" and
// "logical" definitions), a condition builder for the chosen report, the result
// grid filled from the definition, printing through the generic preview, export
// of the last refresh, and the deletion of single depreciation records for the
// monthly depreciation report. The older and the newer form differ only in the
// builder they embed, which is injected.
//
// The group's data scope applies to every definition marked as carrying the
// asset's department and category columns, in refresh, print and export alike.
#pragma once

#include "core/BoundStatement.h"
#include "reportdef/ReportConditionBuilder.h"

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace temvora {

class SpreadGrid;
class frm_Prt_PrintView;
class uclProgressOnlyCaption;

class frm_Bus_ReportCenter : public QWidget {
    Q_OBJECT
public:
    // --- lifecycle -----------------------------------------------------------------------
    // formName: "frm_Bus_ReportCenter" or "frm_Bus_ReportCenterNew". A null builder
    // leaves the form without conditions.
    frm_Bus_ReportCenter(const QString& formName, const ReportConditionBuilderFactory& builder,
                         QWidget* parent = nullptr);
    ~frm_Bus_ReportCenter() override;

    // --- controls ----------------------------------------------------------------------------
    QWidget* Picture1;
    QLabel* Label1;                     // the banner: title, then the chosen report's name
    QToolBar* Toolbar1;
    QTreeWidget* TreeView1;
    ReportConditionBuilder* builder = nullptr;
    SpreadGrid* fpSpread1;
    uclProgressOnlyCaption* uclProgressOnlyCaption1;

    // --- state -------------------------------------------------------------------------------
    QString LastQuerySql;               // statement of the last successful refresh
    BoundStatement LastQuery;           // the same with its bound values
    QString LastQueryKey;               // key of the node selected at the last refresh
    // The key whose rows the grid holds (set by a successful refresh only).
    const QString& filledKey() const { return filledKey_; }

    // How Print shows the preview; tests replace it so nothing waits for a person.
    std::function<void(frm_Prt_PrintView&)> showPreview;

    // --- procedures ----------------------------------------------------------------------------
    QAction* toolbarAction(const QString& key) const;
    QString selectedKey() const;
    // The report condition of a key: the builder's conditions, with the group's
    // data scope for a marked definition.
    BoundStatement reportCondition(const QString& key) const;
    void NodeClick(QTreeWidgetItem* node);
    void RefreshReport();
    void PrintReport();
    void ExportReport();
    void DeleteBalanceRow();
    void Toolbar1_ButtonClick(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool formKey(QKeyEvent* event);
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTree();
    void applyDeleteRule();

    QString filledKey_;
    bool closeAsked_ = false;
};

} // namespace temvora
