// RecordPagedFrame: the print-preview window of the printouts that show one record
// at a time of a recordset handed over by their opener (device card, acceptance
// report, the asset card printouts). It is the print frame (PrintFormFrame) with
// paging: the sheet is laid out for the current record, the navigation keys move
// through the records in all-records mode, Label1 tells which record is shown,
// and "print" prints the current record or every record in turn.
//
// Building a paged printout
//   class frm_Prt_X : public RecordPagedFrame {
//       Q_OBJECT
//   public:
//       explicit frm_Prt_X(QWidget* parent = nullptr) : RecordPagedFrame(QStringLiteral("frm_Prt_X"), parent) {}
//   protected:
//       // Lays the WHOLE sheet out afresh for rs's current record: set the row
//       // and column counts first, write every cell, set the page settings.
//       // Never move rs. Return PrintBuild{error} when the record cannot be laid out.
//       PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override;
//   };
//
// Opening (the opener keeps the recordset; the window never copies, closes or
// re-queries it, and leaves it where navigation or printing put it):
//   Recordset rs = ...;                        // positioned on the record to show
//   QWidget* w = FormRegistry::instance().create("frm_Prt_X", this);
//   w->setProperty("PrintDataSource", QVariant::fromValue(&rs));   // Recordset*
//   w->setProperty("inPrintMode", 0);          // 0 current record only, 1 all records
//   static_cast<QDialog*>(w)->exec();
//   Afterwards rs is where the window left it: unchanged after printing the
//   current record, on the last record after printing all, or wherever the
//   operator paged to. rs must outlive the window.
//
// Toolbar1 keys (lower case): "print", "printsetup", "rptset" (inert), "start",
// "previous", "next", "end", "exit"; a printout adds its own with addToolKey and
// handles it in handleToolKey. Toolbar1_ButtonClick(key) runs any key.
//
// What the frame does
//   - first tick (or buildNow()): an empty or missing recordset shows "无数据！" and
//     builds nothing; otherwise builds the current record, then UpdatePageButtons
//     and ShowPageNumber. A build error is shown once (as the print frame does)
//     and "print" stays disabled until a record builds;
//   - navigation: at most one move, then rebuild, ShowPageNumber, UpdatePageButtons;
//     "previous" on the first and "next" on the last make no move and no rebuild;
//     a failed rebuild is reported by ShowError with the context "Toolbar1";
//   - "print": printer dialog (a cancel ends silently, nothing printed); then each
//     record (all-records mode: from the first), every copy of one record before
//     the next, all of them pages of one print job (copyPrinted(copy) as each
//     sheet joins it); ends on the last record printed. A failure stops printing
//     (what was laid out before it is printed) and is reported with how many
//     records and copies were sent; the recordset stays on the record being
//     printed. Counts are plain int (no 16-bit limit).
//   - pagesPrinted(): the sheets sent by the last "print" (for tests).
#pragma once

#include "bills/PrintFormFrame.h"
#include "core/Recordset.h"

#include <QMetaType>
#include <QStyle>

namespace temvora {

class RecordPagedFrame : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(temvora::Recordset* PrintDataSource MEMBER PrintDataSource)
    Q_PROPERTY(int inPrintMode MEMBER inPrintMode)
public:
    RecordPagedFrame(const QString& formName, QWidget* parent = nullptr);
    ~RecordPagedFrame() override;

    // --- inputs (set before the window is shown) ------------------------------------------
    Recordset* PrintDataSource = nullptr;  // the opener's recordset, by reference
    int inPrintMode = 0;                   // 0 single record, 1 all records

    // --- controls ------------------------------------------------------------------------------
    QLabel* Label1;  // the page label inside Picture1: "Page:" until the first build

    // --- procedures ---------------------------------------------------------------------------
    void Timer1_Timer() override;
    void buildNow();  // the first build, as the tick runs it; once only
    void Toolbar1_ButtonClick(const QString& key) override;
    void UpdatePageButtons();
    void ShowPageNumber();
    // Builds the current record and binds the preview; the error text, or "".
    QString rebuild();
    int pagesPrinted() const { return pagesPrinted_; }

protected:
    virtual PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) = 0;
    // A printout's own toolbar key; true when it handled key.
    virtual bool handleToolKey(const QString& key);
    // Adds a toolbar button with key (lower case) before the button beforeKey.
    QAction* addToolKey(const QString& key, const QString& caption, QStyle::StandardPixmap icon,
                        const QString& beforeKey);

private:
    PrintBuild buildSheet(SpreadModel& sheet) final;
    bool hasRecords() const;
    void printRecords();
    void move(const QString& key);

    bool firstTickDone_ = false;
    int pagesPrinted_ = 0;
};

} // namespace temvora

Q_DECLARE_METATYPE(temvora::Recordset*)
