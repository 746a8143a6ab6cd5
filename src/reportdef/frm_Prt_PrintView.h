// The one print preview of the lists and reports: a caller hands it its grid, or a
// definition key with a condition, or both. The rows go onto the preview's own page
// grid (never shown itself), the page gets the organisation, the title, the
// caller's text, the print time and the page numbers, and the pages are shown,
// paged through and printed. With a key, the layout button opens the operator's
// report layout, after which the pages are rebuilt from the changed definition.
#pragma once

#include "reportdef/PagePreviewDialog.h"
#include "reportdef/RptSet.h"

#include <memory>

class QLabel;

namespace temvora {

class uclProgressOnlyCaption;

class frm_Prt_PrintView : public PagePreviewDialog {
    Q_OBJECT
public:
    // --- lifecycle -------------------------------------------------------------------
    explicit frm_Prt_PrintView(QWidget* parent = nullptr);
    ~frm_Prt_PrintView() override;

    // --- inputs, set before the form is shown ------------------------------------------
    SpreadGrid* inPPSpreadGrid = nullptr; // the caller's grid (rows in modes 0 and 1, widths whenever given)
    QString inPPRptSetKey;                // definition key: rows by its query, its name as the title
    QString inPPRptTitle;                 // the title when no key is given
    QString inPPWhereString;              // condition of the definition's query
    QVariantList inPPWhereValues;         // values of the condition's "?" placeholders
    int inPPGridGetMode = 0;              // 0, 1 copy the caller's grid; 2 the definition's query
    QString inPPRptHeaderMiddle;          // printed before the print time
    bool inPPisTotal = false;             // totals row when filled from the definition
    QString inPPExtendField;              // extra select items of the definition's query
    cls_Sys_RptSetDet* inPPclsExtend = nullptr; // their column records
    int inSortCol = 0;                    // column the caller's grid was sorted by; 0 none
    int inSortType = 0;                   // that column's sort indicator

    // --- controls (and the frame's Toolbar1, fspview1, the page grid fpSpread1 and
    // Timer1, the first layout 200 ms after load) -----------------------------------------------
    QLabel* Label1;                       // "Page n of m"
    uclProgressOnlyCaption* uclProgressOnlyCaption1;

    // --- state, for the tests and the callers ---------------------------------------------------
    // Whether the first layout has run (whatever it found).
    bool firstLayoutDone() const { return firstLayoutDone_; }
    const RptSetPtr& loadedDefinition() const { return definition_; }

    // --- procedures ----------------------------------------------------------------------------
    // The first layout (the timer's tick): rows, widths, page set-up, buttons, label.
    void Timer1_Timer() override;
    void SetupPrintPage();
    void ReloadPreviewGrid();
    void UpdateNavigationButtons();
    void UpdatePageLabel();
    // A toolbar key ("print", "printsetup", "rptset", "start", "previous", "next",
    // "end", "exit"), compared in lower case.
    void Toolbar1_ButtonClick(const QString& key) override;

private:
    void buildUi();
    void openLayoutEditor();

    RptSetPtr definition_;
    bool firstLayoutDone_ = false;
};

} // namespace temvora
