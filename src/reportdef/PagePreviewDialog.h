// PagePreviewDialog: the frame every print preview stands on (the single-document
// printouts' PrintFormFrame, the lists' and reports' frm_Prt_PrintView, the
// warranty reminder's printout).
//
// What a preview gets from the frame
//   - Toolbar1 with the keys its look names, each calling Toolbar1_ButtonClick
//     with its key; toolbarAction(key) finds one (keys are object names, lower case);
//   - fspview1, the printed pages, filling the window under the toolbar;
//   - fpSpread1, the page grid the preview lays out; never shown itself;
//   - Timer1, 200 ms, once, calling Timer1_Timer: the preview decides when it starts;
//   - printSheetCopies(rules): the printer dialog, then the whole page grid once per
//     copy, every copy a page of one print job (copyPrinted(k) as each joins it),
//     then the done message; what is said on a cancel or a failure is the rules';
//   - the window's title, its colours and its size.
// What it gives the frame
//   - its look (keys, captions, icons), Timer1_Timer and Toolbar1_ButtonClick.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <QStyle>

#include <vector>

class QAction;
class QTimer;
class QToolBar;

namespace temvora {

class SpreadGrid;
class SpreadPreview;

class PagePreviewDialog : public QDialog {
    Q_OBJECT
public:
    // --- look ------------------------------------------------------------------------------
    struct ToolKey {
        const char* key;
        const char* chinese;
        const char* english = nullptr;  // nullptr: the Chinese caption in both languages
        QStyle::StandardPixmap icon = QStyle::SP_CustomBase;  // with themeIcon, when iconsBeside
        const char* themeIcon = nullptr;
    };
    struct Look {
        std::vector<ToolKey> keys;
        bool iconsBeside = false;  // pictures beside the captions, in the command buttons' look
        bool resizeTags = false;   // the preview and the page grid follow the form resizer's tags
    };
    // The look of a printout's preview: print, printer setup and exit as command
    // buttons with their pictures.
    static Look PrintoutLook(bool resizeTags);

    // --- lifecycle -------------------------------------------------------------------------
    PagePreviewDialog(const QString& formName, const Look& look, QWidget* parent);
    ~PagePreviewDialog() override;

    // --- controls --------------------------------------------------------------------------
    QToolBar* Toolbar1;
    SpreadPreview* fspview1;  // the printed pages
    SpreadGrid* fpSpread1;    // the page grid; never shown itself
    QTimer* Timer1;           // 200 ms, fires once

    // --- state -----------------------------------------------------------------------------
    QAction* toolbarAction(const QString& key) const;
    // The printer the dialog works on; a printer chosen once serves the later prints.
    QPrinter& printer() { return printer_; }

    // --- procedures ------------------------------------------------------------------------
    virtual void Timer1_Timer() = 0;
    // A toolbar key, compared in lower case; others do nothing.
    virtual void Toolbar1_ButtonClick(const QString& key) = 0;

signals:
    // One more copy of the page joined the print job.
    void copyPrinted(int copy);

protected:
    // What the print says beside the copies.
    struct CopyRules {
        bool reportCancel = false;  // a cancelled dialog is an error ("no copy was printed"); else silent
        bool atLeastOne = false;    // a copy count below one prints one copy; else nothing is printed
        bool countSent = false;     // a failed job says how many copies were sent
        bool doneOverForm = false;  // the done message has no title and stands over this window
    };
    void printSheetCopies(const CopyRules& rules);

private:
    QPrinter printer_;
};

} // namespace temvora
