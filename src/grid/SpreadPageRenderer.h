// The printed sheet of a grid: lays the grid's cells (with their joins, fonts, types
// and lines) out over pages in twips, with the page header and footer markup, the
// margins and the orientation of the grid's print settings, and paints any page on
// a QPainter. The same pages serve the preview, PDF files and CUPS printers.
//
// Pages run down the rows first; columns that do not fit the page width go on to
// further bands of pages. Visible column headers repeat at the top of every page.
#pragma once

#include "grid/GridUnits.h"
#include "grid/HeaderMarkup.h"
#include "grid/PrintSetup.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <functional>
#include <vector>

class QPrinter;

namespace temvora {

class SpreadModel;

class SpreadPageRenderer {
public:
    // The paper, orientation applied.
    struct PageGeometry {
        Twips width;
        Twips height;
    };
    static PageGeometry a4Page(PrintOrientation orientation);
    // The blank kept left and right of a cell's text. A text that does not fit what
    // is left of the cell (on one line, or wrapped within the row's height where the
    // cell wraps) is printed smaller until it does: no printed text is ever cut.
    static constexpr Twips CellPadding{40};

    // --- lifecycle -----------------------------------------------------------------
    SpreadPageRenderer(const SpreadModel& sheet, PageGeometry page);

    // --- layout ---------------------------------------------------------------------
    int pageCount() const { return int(pages_.size()); }
    PageGeometry page() const { return page_; }
    // The header and footer lines as printed on a page (for tests and logs).
    QStringList headerLines(int page) const;
    QStringList footerLines(int page) const;
    // The data rows printed on a page, in order.
    std::vector<int> rowsOnPage(int page) const;
    std::vector<int> colsOnPage(int page) const;

    // --- drawing ---------------------------------------------------------------------
    // Paints page (1-based) with the painter's coordinates in twips, origin at the
    // paper's top-left corner.
    void paintPage(QPainter& painter, int page) const;
    // The page as a picture at the given resolution.
    QImage pageImage(int page, double dpi) const;

    // --- output ----------------------------------------------------------------------
    // Prints the sheet once per copy, all copies pages of one job (SheetPrintJob);
    // 0 copies print nothing. The printer's own copy count is 1 while the job runs
    // and as it was afterwards. False (and *error) when the printer cannot be
    // opened or the job not finished.
    static bool print(const SpreadModel& sheet, QPrinter& printer, QString* error = nullptr, int copies = 1);
    // The same, told each copy as it joins the job (onCopy(1), onCopy(2), ...).
    // The result counts the copies that reached the printer: all of them, those
    // before a failure, or none when the job itself could not be finished.
    struct CopiesPrinted {
        int sent = 0;
        QString error;  // empty when every copy was printed
    };
    static CopiesPrinted printCopies(const SpreadModel& sheet, QPrinter& printer, int copies,
                                     const std::function<void(int copy)>& onCopy = {});
    // Writes the sheet to a PDF file.
    static bool printToPdf(const SpreadModel& sheet, const QString& path, QString* error = nullptr);

private:
    struct PageRef {
        int band;      // index into bands_
        int rowPage;   // index into rowPages_
    };
    struct Range {
        int first;     // index into the rows_/cols_ lists
        int last;
    };

    double markupHeight(const std::vector<MarkupLine>& lines) const;
    // Draws the header or footer lines from top. A left or centred line that would
    // pass the right rule of a table narrower than the page (tableRight; 0 for no
    // table) is moved left, and printed smaller when wider than the table, to end there.
    double drawMarkup(QPainter& p, const std::vector<MarkupLine>& lines, double top, int page,
                      double tableRight) const;
    void drawCell(QPainter& p, int col, int row, const QRectF& rect) const;
    void layout();

    const SpreadModel& sheet_;
    PageGeometry page_;
    PrintSetup setup_;
    std::vector<MarkupLine> header_;
    std::vector<MarkupLine> footer_;
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    std::vector<int> cols_;           // printed columns
    std::vector<double> colWidths_;   // twips
    std::vector<int> rows_;           // printed data rows
    std::vector<double> rowHeights_;  // twips
    std::vector<int> headerRows_;     // printed header-row addresses
    std::vector<double> headerHeights_;
    std::vector<Range> bands_;
    std::vector<Range> rowPages_;
    std::vector<PageRef> pages_;
};

// One print job over any number of sheets: every sheet added, and every copy of
// it, continues the same job with its pages, in order. To a printer that is one
// job in its queue, however many records and copies; to a PDF file it is one file
// holding every page (separate jobs would each replace the file). The job opens
// with its first page (nothing added, nothing printed: no empty job, no file).
// While it runs the printer's own copy count is 1 (the copies are pages here);
// the count comes back when the job ends.
//
//   SheetPrintJob job(printer);
//   for (...) if (!job.add(sheet, copies, &error)) break;
//   if (!job.finish(&error)) ...;     // nothing reached the printer
class SheetPrintJob {
public:
    explicit SheetPrintJob(QPrinter& printer);
    // Ends a job still open, as finish() does.
    ~SheetPrintJob();
    SheetPrintJob(const SheetPrintJob&) = delete;
    SheetPrintJob& operator=(const SheetPrintJob&) = delete;

    // Lays copies of the sheet onto the job, each from its first page, in the
    // sheet's orientation (the printer's own for a sheet that sets none). False
    // (and *error) when the printer cannot be opened or takes no further page; the
    // job then takes nothing more.
    bool add(const SpreadModel& sheet, int copies = 1, QString* error = nullptr);
    // Ends the job: the pages go to the printer or the file. False (and *error)
    // when it could not be finished, so nothing of it was printed.
    bool finish(QString* error = nullptr);
    int pages() const { return pages_; }

private:
    QPrinter& printer_;
    QPainter painter_;
    QPageLayout::Orientation orientation_;  // the printer's own, for sheets that set none
    int pages_ = 0;
    int copyCount_ = 0;  // the printer's own count while the job runs, 0 before and after
    bool failed_ = false;
};

} // namespace temvora
