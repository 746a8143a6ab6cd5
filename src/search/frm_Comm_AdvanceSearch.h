// The advanced search: a modal dialog holding a condition builder for a list's
// definition. OK hands the conditions back (as text for showing and as the
// statement to run); Cancel hands back a condition no row meets. The setting
// AdvancedSearch chooses the older (1) or the newer builder (any other value).
#pragma once

#include "core/BoundStatement.h"

#include <QDialog>
#include <QString>

class QPushButton;

namespace temvora {

class ConditionBuilder;

class frm_Comm_AdvanceSearch : public QDialog {
    Q_OBJECT
public:
    // newer: the builder with parentheses and saved searches.
    explicit frm_Comm_AdvanceSearch(bool newer, QWidget* parent = nullptr);
    // The dialog the setting AdvancedSearch chooses.
    static frm_Comm_AdvanceSearch* create(QWidget* parent = nullptr);

    // --- inputs --------------------------------------------------------------------------
    QString inPPrptSetID;
    bool inPPIsHaving = false;      // hand the conditions back for a "having" clause

    // --- outputs -----------------------------------------------------------------------------
    QString outPPSearchString;      // "", " where " + conditions, or " where 1=2" after Cancel
    BoundStatement outPPCondition;  // the same to run, values bound
    bool outPPIsCancel = true;

    ConditionBuilder* builder;
    QPushButton* imgEnter;
    QPushButton* imgCancel;

    // Initialises the builder with inPPrptSetID (the dialog's load).
    void load();
    void EnterClicked();
    void CancelClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loaded_ = false;
};

} // namespace temvora
