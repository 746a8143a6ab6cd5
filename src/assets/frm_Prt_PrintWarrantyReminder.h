// The printout of the warranty reminder list: the reminder query run once more and
// laid out as a page of eight columns under the organisation name and the title,
// shown in the page preview and printed as often as the printer dialog asks, all
// copies one print job.
#pragma once

#include <QDialog>
#include <QPrinter>

class QAction;
class QTimer;
class QToolBar;

namespace temvora {

class SpreadGrid;
class SpreadPreview;

class frm_Prt_PrintWarrantyReminder : public QDialog {
    Q_OBJECT
public:
    explicit frm_Prt_PrintWarrantyReminder(QWidget* parent = nullptr);
    ~frm_Prt_PrintWarrantyReminder() override;

    // --- input, set before the form is shown ---------------------------------------------
    QString inPPRptTitle;

    // --- controls ----------------------------------------------------------------------------
    SpreadGrid* fpSpread1;      // the page
    SpreadPreview* fspview1;    // its printed pages
    QToolBar* Toolbar1;
    QTimer* Timer1;             // builds the page 200 ms after the form is shown

    QAction* toolbarAction(const QString& key) const;
    QPrinter& printer() { return printer_; }
    bool pageBuilt() const { return pageBuilt_; }

    // --- procedures ----------------------------------------------------------------------------
    void Timer1_Timer();
    // Builds the page from sql (the reminder query) under the organisation's name.
    void BuildPage(const QString& sql);
    // "print", "printsetup", "exit", compared in lower case; other keys do nothing.
    void Toolbar1_ButtonClick(const QString& key);

    // The page header markup: organisation and title, then the print date.
    static QString PageHeader(const QString& organisation, const QString& title, const QDate& today);

signals:
    // One more copy of the page joined the print job.
    void copyPrinted(int copy);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printCopies();

    QPrinter printer_;
    bool pageBuilt_ = false;
};

} // namespace temvora
