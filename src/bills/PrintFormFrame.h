// PrintFormFrame: the print-preview window every single-document printout runs on.
// It holds a hidden sheet (fpSpread1) that the printout lays out once, 200 ms after
// the window is shown, a preview of the sheet's printed pages (fspview1) and a
// toolbar (Toolbar1) with "print", "printsetup" and "exit".
//
// Building a printout on the frame
//   class frm_Prt_X : public PrintFormFrame {
//       Q_OBJECT
//       Q_PROPERTY(QString inBillId MEMBER inBillId)   // the printout's own inputs
//   public:
//       explicit frm_Prt_X(QWidget* parent = nullptr) : PrintFormFrame(QStringLiteral("frm_Prt_X"), parent) {}
//       QString inBillId;
//   protected:
//       PrintBuild buildSheet(SpreadModel& sheet) override;   // lay out, set page settings
//   };
//   The opener sets inPPRptTitle (a Q_PROPERTY here, so setProperty works on the
//   registered form) and the printout's inputs, then exec()s the window.
//
// What the frame does around buildSheet
//   - runs it once, at the first tick of Timer1 (or when buildNow() is called);
//     "exit" (or closing) before the tick builds nothing;
//   - binds the preview to the sheet afterwards, so the preview shows whatever was
//     laid out, also after a failure;
//   - a PrintBuild with an error: one message naming the printout (its title) and
//     the cause, and "print" stays disabled, so no partial sheet reaches paper;
//   - notes without an error (e.g. empty values counted as 0): one message, and
//     the sheet prints as built;
//   - "print": the printer dialog (RunPrinterDialog; it offers no page range), then
//     the whole sheet once per copy, all copies pages of one print job (one file
//     when printing to PDF), the printer's own copy count set to 1 meanwhile
//     (copyPrinted(k) as each joins the job); then the done message
//     (PrintDoneMessage: a PDF file names the file written). A cancelled dialog
//     or a failed job is reported by ShowError with the context "Toolbar1",
//     saying how many copies were sent;
//   - "printsetup": the printer dialog alone; a cancel changes nothing, silently;
//   - "exit": closes. Keys are compared in lower case; others do nothing.
#pragma once

#include "reportdef/PagePreviewDialog.h"

#include <QStringList>

class QLabel;

namespace temvora {

class SpreadModel;

// What a printout's builder reports to the frame.
struct PrintBuild {
    QString error;      // non-empty: the sheet is incomplete; it is shown, never printed
    QStringList notes;  // facts the operator must know about a complete sheet
};

class PrintFormFrame : public PagePreviewDialog {
    Q_OBJECT
    Q_PROPERTY(QString inPPRptTitle MEMBER inPPRptTitle)
public:
    // --- lifecycle ---------------------------------------------------------------------
    PrintFormFrame(const QString& formName, QWidget* parent = nullptr);
    ~PrintFormFrame() override;

    // --- input ---------------------------------------------------------------------------
    QString inPPRptTitle;   // the printout's title, printed in its page header

    // --- controls (and the frame's Toolbar1, fpSpread1, fspview1, Timer1) ------------------
    QLabel* Picture1;       // the picture at the toolbar's right end

    // --- state ------------------------------------------------------------------------------
    bool built() const { return built_; }
    const PrintBuild& buildResult() const { return result_; }

    // --- procedures ---------------------------------------------------------------------------
    void Timer1_Timer() override;
    // Runs the build now (as the tick does); does nothing once built.
    void buildNow();
    void Toolbar1_ButtonClick(const QString& key) override;

protected:
    // Lays out the sheet (fpSpread1->sheet()) with its page settings and header.
    virtual PrintBuild buildSheet(SpreadModel& sheet) = 0;
    // The organisation name of the bills' page headers ("" when missing).
    static QString organisationName();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    PrintBuild result_;
    bool built_ = false;
};

} // namespace temvora
