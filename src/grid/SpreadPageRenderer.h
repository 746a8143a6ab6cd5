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
#include <QString>
#include <vector>

class QPainter;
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
    // The blank kept left and right of a cell's text; text wider than what is left
    // of the cell is cut at that blank.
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
    // Prints the sheet once per copy, each copy its own job; 0 copies print nothing.
    // The printer's own copy count is left at 1. False (and *error) when the
    // printer cannot be opened.
    static bool print(const SpreadModel& sheet, QPrinter& printer, QString* error = nullptr, int copies = 1);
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
    double drawMarkup(QPainter& p, const std::vector<MarkupLine>& lines, double top, int page) const;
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

} // namespace temvora
