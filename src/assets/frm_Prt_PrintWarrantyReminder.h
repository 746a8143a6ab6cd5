// The printout of the warranty reminder list: the reminder query run once more and
// laid out as a page of eight columns under the organisation name and the title,
// shown in the page preview and printed as often as the printer dialog asks, all
// copies one print job.
#pragma once

#include "reportdef/PagePreviewDialog.h"

namespace temvora {

class frm_Prt_PrintWarrantyReminder : public PagePreviewDialog {
    Q_OBJECT
public:
    explicit frm_Prt_PrintWarrantyReminder(QWidget* parent = nullptr);
    ~frm_Prt_PrintWarrantyReminder() override;

    // --- input, set before the form is shown ---------------------------------------------
    QString inPPRptTitle;

    // --- controls: the frame's, fpSpread1 the page and Timer1 building it 200 ms
    // after the form is shown -------------------------------------------------------------------
    bool pageBuilt() const { return pageBuilt_; }

    // --- procedures ----------------------------------------------------------------------------
    void Timer1_Timer() override;
    // Builds the page from sql (the reminder query) under the organisation's name.
    void BuildPage(const QString& sql);
    // "print", "printsetup", "exit", compared in lower case; other keys do nothing.
    void Toolbar1_ButtonClick(const QString& key) override;

    // The page header markup: organisation and title, then the print date.
    static QString PageHeader(const QString& organisation, const QString& title, const QDate& today);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool pageBuilt_ = false;
};

} // namespace temvora
