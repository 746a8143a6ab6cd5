// The search-and-pick dialog: a condition builder over a definition, the result
// grid laid out from it, and the choice of one or several records (their ids are
// the grid's first column). A fixed condition of the caller always applies, and
// so does the group's data scope for a definition whose rows are assets; the
// first load without a fixed condition shows the first 100 rows.
#pragma once

#include "core/BoundStatement.h"
#include "core/KeyedCollections.h"
#include "reportdef/ReportScope.h"
#include "reportdef/RptSet.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace temvora {

class ConditionBuilder;
class SpreadGrid;
class uclProgressWithCaption;

class frm_Comm_PowerSearchNew : public QDialog {
    Q_OBJECT
public:
    explicit frm_Comm_PowerSearchNew(QWidget* parent = nullptr);
    ~frm_Comm_PowerSearchNew() override;

    // --- inputs ---------------------------------------------------------------------------------
    QString inPPrptSetID;
    QString inPPOtherCondition;        // fixed condition (program text, "?" for its values)
    QVariantList inPPOtherValues;      // the values of its placeholders
    bool inPPNotAddWhere = false;      // the fixed condition is a whole tail with its own "Where"
    bool inPPIsMultiSelect = false;
    bool inPPIsClassRtn = false;

    // --- outputs ------------------------------------------------------------------------------------
    QString inOutPPRtnID;                  // chosen id(s) as text
    std::optional<cls_Comm_Result> OutPPIDClass; // set anew by every successful Select, else nothing
    bool OutNoSelect = false;

    // --- controls ---------------------------------------------------------------------------------------
    ConditionBuilder* uclQorCommSearch1;
    QGroupBox* Frame2;
    SpreadGrid* fpSpread1;
    uclProgressWithCaption* uclProgressWithCaption1;
    QCheckBox* chkMultiSelectMode;
    QCheckBox* chkSelectAll;
    QPushButton* imgSelect;
    QPushButton* imgFlash;
    QPushButton* imgCancel;
    QPushButton* imgExcel;
    QPushButton* imgNoSelect;
    QTimer* Timer1;

    // --- procedures ----------------------------------------------------------------------------------------
    // The load (caption, builder, multiple choice); runs when first shown.
    void load();
    void FirstLoad();
    void Refresh();
    // Fills the grid from the fixed condition and the builder's, with or without
    // the row limit (the refresh runs it without).
    void RunSearch(bool top100);
    void ApplyMultiSelect();
    void SelectAll(bool ticked);
    bool SelectClicked();
    void CancelClicked();
    void NoSelectClicked();
    void ExportClicked();
    // The statement of the last load, to export.
    const BoundStatement& lastLoad() const { return lastLoad_; }
    // The condition of a load: the fixed condition and the builder's, joined.
    BoundStatement composeCondition(const BoundStatement& builderCondition) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const BoundStatement& condition, bool top100);
    bool isChecked(int row) const;

    BoundStatement lastLoad_;
    RptSetPtr definition_; // of definitionKey_, with all its columns
    QString definitionKey_;
    mutable std::optional<DataScopeKind> dataScope_; // of dataScopeKey_
    mutable QString dataScopeKey_;
    int sortedCol_ = 0;
    bool loaded_ = false;
};

} // namespace temvora
