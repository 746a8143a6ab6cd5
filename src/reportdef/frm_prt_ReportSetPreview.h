// The style preview of the operator's layout: the shown columns' headings on an
// empty sheet of ten rows, at their stored widths. The widths the operator drags
// there are taken into the column records being edited (not yet stored: the
// layout editor stores them when it is confirmed).
#pragma once

#include "reportdef/RptSetDet.h"

#include <QDialog>

class QToolButton;

namespace temvora {

class SpreadGrid;

class frm_prt_ReportSetPreview : public QDialog {
    Q_OBJECT
public:
    explicit frm_prt_ReportSetPreview(QWidget* parent = nullptr);
    ~frm_prt_ReportSetPreview() override;

    // The column collection of the definition being edited (the editor's own records).
    cls_Sys_RptSetDet* inPPclsDet = nullptr;

    SpreadGrid* fpSpread1;
    QToolButton* imgSaveWidth;
    QToolButton* imgExit;

    // Lays out the sheet (runs on the first show).
    bool BuildStylePreview();
    // Gives each previewed column's record the sheet column's present width.
    bool TakeColumnWidths();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool built_ = false;
};

} // namespace temvora
