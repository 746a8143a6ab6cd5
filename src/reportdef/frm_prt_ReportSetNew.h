// The operator's report layout: which of the report's user-settable columns are
// printed and in which order (the right list, shown columns, and the left list,
// hidden ones), the report's Chinese and English title and the page orientation.
// Confirming writes the layout into the shared definition, for every user.
#pragma once

#include "reportdef/RptSet.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace temvora {

class SpreadGrid;

class frm_prt_ReportSetNew : public QDialog {
    Q_OBJECT
public:
    explicit frm_prt_ReportSetNew(QWidget* parent = nullptr);
    ~frm_prt_ReportSetNew() override;

    // --- input and output --------------------------------------------------------------
    QString inPPRptSetKey;        // the definition to lay out
    bool outPPIsUpdated = false;  // true once the layout is confirmed and stored

    // --- controls -------------------------------------------------------------------------
    QGroupBox* fraHeader;          // "表头设置": the two lists
    QGroupBox* fraInfo;            // "报表信息": the titles
    QGroupBox* fraOrientation;     // "打印方向"
    SpreadGrid* fpSpread1;         // hidden columns
    SpreadGrid* fpSpread2;         // shown columns, in print order
    QLabel* lblChineseName;
    QLabel* lblEnglishName;
    QLineEdit* txtRs_ChineseName;
    QLineEdit* txtRs_EnglishName;
    QRadioButton* porientation[2]; // 0 portrait, 1 landscape
    QPushButton* cmdMoveToRight;
    QPushButton* cmdMoveToLeft;
    QPushButton* cmdUpChange;
    QPushButton* cmdLowChange;
    QPushButton* cmdPreview;
    QPushButton* cmdSaveSet;
    QPushButton* cmdCancel;

    // --- procedures ----------------------------------------------------------------------
    // Loads the definition and fills the lists (runs on the first show).
    void Form_Load();
    const RptSetPtr& definition() const { return definition_; }
    void InitColumnList(SpreadGrid* list);
    void FillColumnLists();
    void AppendColumnRow(SpreadGrid* list, const cls_Sys_RptSetDetPro& column);
    void MoveColumnRow(SpreadGrid* from, SpreadGrid* to);
    void SwapColumnRows(SpreadGrid* list, int rowA, int rowB);
    // Applies the lists to the loaded definition in memory.
    void ApplyColumnLists();
    // The class names of a list's rows, top to bottom.
    static QStringList listTags(const SpreadGrid* list);

    void cmdUpChange_Click();
    void cmdLowChange_Click();
    void cmdPreview_Click();
    void cmdSaveSet_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void moveActive(SpreadGrid* list, int delta);

    RptSetPtr definition_;
    bool loaded_ = false;
};

} // namespace temvora
