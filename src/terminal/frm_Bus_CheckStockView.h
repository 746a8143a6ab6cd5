// The stock-check list ("盘点汇总"): finds checks with its search panel or the
// advanced search, lists them from definition RS05000011 and opens the chosen
// check in the plan editor, the execution form or the manual counting form (each a
// new window of the registered form), prints the list and deletes checks.
#pragma once

#include "core/BoundStatement.h"

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;

namespace temvora {

class SpreadGrid;
class TAVIXuclCheckSearch;
class frm_Prt_PrintView;

class frm_Bus_CheckStockView : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bus_CheckStockView(QWidget* parent = nullptr);

    // --- controls ------------------------------------------------------------------------------
    QLabel* Label1;
    QGroupBox* Frame1;
    QToolButton* imgSearch;
    QToolButton* imgAdvance;
    TAVIXuclCheckSearch* TAVIXuclCheckSearch1;
    QGroupBox* Frame2;
    SpreadGrid* fpSpread1;
    QToolBar* Toolbar1;
    QAction* toolbarAction(const QString& key) const;

    // --- state -----------------------------------------------------------------------------------
    // The condition of the rows on screen (" where ..." with its values).
    const BoundStatement& listCondition() const { return listCondition_; }

    // --- seams for tests -------------------------------------------------------------------------
    // The advanced search: returns the condition to list with (" where 1=2" when
    // cancelled). The program's opens frm_Comm_AdvanceSearch for RS05000011.
    std::function<BoundStatement(QWidget* parent)> advancedSearch;
    // Shows the print preview modally.
    std::function<void(frm_Prt_PrintView&)> showPreview;

    // --- operations ------------------------------------------------------------------------------
    void SearchWithPanel();
    void SearchAdvanced();
    // Opens the check of the active row: the plan editor (true) or the execution form.
    void OpenSelectedCheck(bool planEditor);
    void OpenSelectedCheckManual();
    void DeleteSelectedCheck();
    void PrintList();
    // A toolbar key, compared in lower case.
    void Toolbar1_ButtonClick(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool formKey(QKeyEvent* event);

private:
    void fillList(const BoundStatement& condition);
    bool buttonLive(const QString& key) const;
    QString activeCheckId() const;
    void openInForm(const QString& formName);

    BoundStatement listCondition_;
};

} // namespace temvora
