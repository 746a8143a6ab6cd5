// Page layout and painting of a grid's printed sheet. Every coordinate is in twips;
// fonts are sized in twips (pixel size = points x 20) so that one painter
// transform serves printers, PDF files and preview pictures alike.
#include "grid/SpreadPageRenderer.h"

#include "core/Globals.h"
#include "grid/FontMapper.h"
#include "grid/PicturePrint.h"
#include "grid/SpreadModel.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace temvora {

namespace {

constexpr double LineWidth = 10;       // cell lines, 0.5 pt
constexpr double BorderWidth = 20;     // the frame, 1 pt

// A font whose pixel size is in twips.
QFont twipsFont(const QFont& base, double points)
{
    QFont f = base;
    f.setPixelSize(std::max(1, int(std::lround(points * Twips::PerPoint))));
    return f;
}

QFont markupFont(const MarkupFont& m, double scale = 1.0)
{
    QFont f;
    f.setFamilies(FontMapper::families(m.name));
    f.setPixelSize(std::max(1, int(std::lround(m.size * scale * Twips::PerPoint))));
    f.setBold(m.bold);
    f.setItalic(m.italic);
    return f;
}

// One printed line of a header zone: the runs' texts (or parts of them) in order.
struct ZonePiece {
    const MarkupRun* run;
    QString text;
};
using ZoneLine = std::vector<ZonePiece>;

// The printed lines of a zone. A centred or right-aligned zone wider than the
// printing area would start left of it: it starts at the left margin instead and
// breaks at blanks into the lines it needs (the blanks at a break are dropped).
// A left zone keeps its one line: it starts at the margin, and its long rules of
// blanks end at the right edge.
std::vector<ZoneLine> zoneLines(const std::vector<MarkupRun>& runs, int zone, int page, int pageCount, double room)
{
    ZoneLine whole;
    double width = 0;
    for (const MarkupRun& run : runs) {
        whole.push_back({&run, run.textOn(page, pageCount)});
        width += QFontMetricsF(markupFont(run.font)).horizontalAdvance(whole.back().text);
    }
    if (zone == MarkupLine::Left || width <= room)
        return {whole};
    std::vector<ZoneLine> lines(1);
    double used = 0;
    ZoneLine blanks; // the blanks since the last word, placed once a word follows on the same line
    double blanksWidth = 0;
    const auto append = [](ZoneLine& line, const MarkupRun* run, const QString& text) {
        if (!line.empty() && line.back().run == run)
            line.back().text += text;
        else
            line.push_back({run, text});
    };
    for (const ZonePiece& piece : whole) {
        const QFontMetricsF fm(markupFont(piece.run->font));
        const QString& t = piece.text;
        for (qsizetype i = 0; i < t.size();) {
            const bool blank = t.at(i) == QLatin1Char(' ');
            qsizetype j = i;
            while (j < t.size() && (t.at(j) == QLatin1Char(' ')) == blank)
                ++j;
            const QString token = t.mid(i, j - i);
            const double w = fm.horizontalAdvance(token);
            if (blank) {
                append(blanks, piece.run, token);
                blanksWidth += w;
            } else if (!lines.back().empty() && used + blanksWidth + w > room) {
                lines.emplace_back();
                append(lines.back(), piece.run, token);
                used = w;
                blanks.clear();
                blanksWidth = 0;
            } else {
                if (!lines.back().empty()) {
                    for (const ZonePiece& b : blanks)
                        append(lines.back(), b.run, b.text);
                    used += blanksWidth;
                }
                used += w;
                append(lines.back(), piece.run, token);
                blanks.clear();
                blanksWidth = 0;
            }
            i = j;
        }
    }
    return lines;
}

// How many printed lines a markup line takes.
int printedLines(const MarkupLine& line, int page, int pageCount, double room)
{
    size_t n = 1;
    for (int z = 0; z < 3; ++z)
        n = std::max(n, zoneLines(line.zones[size_t(z)], z, page, pageCount, room).size());
    return int(n);
}

// Draws a cell's text whole inside the cell: within the blanks kept left and right
// and clear of the rules above and below. A text that does not fit, on one line or
// wrapped within the row's height, is printed smaller until it does; cut, the part
// left would read as another name or number while the file's text still held it all.
void drawFittedText(QPainter& p, const QFont& font, const QRectF& cell, int flags, const QString& text)
{
    const double pad = SpreadPageRenderer::CellPadding.value;
    const QRectF room = cell.adjusted(pad, LineWidth, -pad, -LineWidth);
    if (text.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return;
    p.setFont(FitTextFont(font, text, room.size(), flags));
    p.save();
    p.setClipRect(cell);
    p.drawText(room, flags, text);
    p.restore();
}

// The width of a line's pieces up to their last printed character (trailing blanks
// left out) with the fonts scaled.
double inkWidth(const std::vector<ZonePiece>& pieces, double scale)
{
    qsizetype last = -1;
    for (qsizetype i = qsizetype(pieces.size()) - 1; i >= 0 && last < 0; --i)
        if (!pieces[size_t(i)].text.trimmed().isEmpty())
            last = i;
    double width = 0;
    for (qsizetype i = 0; i <= last; ++i) {
        QString t = pieces[size_t(i)].text;
        if (i == last)
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
        width += QFontMetricsF(markupFont(pieces[size_t(i)].run->font, scale)).horizontalAdvance(t);
    }
    return width;
}

// The scale a line over a table (a bill line above its rows) is printed at so
// that it is no wider than the table: 1 when it is not, or when it is a page's
// line far wider than a narrow table, which keeps its size. width is the line's
// ink width at full size; on return it is the ink width at the scale returned.
double scaleToTable(const std::vector<ZonePiece>& pieces, double room, double& width)
{
    if (width <= room || room < width * 0.8)
        return 1.0;
    double scale = room / width;
    width = inkWidth(pieces, scale);
    while (scale > 0.5 && width > room) {
        scale *= 0.99;
        width = inkWidth(pieces, scale);
    }
    return scale;
}

double pointsOf(const QFont& f)
{
    return f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
}

} // namespace

SpreadPageRenderer::PageGeometry SpreadPageRenderer::a4Page(PrintOrientation orientation)
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    PageGeometry g{Twips::fromMillimetres(mm.width()), Twips::fromMillimetres(mm.height())};
    if (orientation == PrintOrientation::Landscape)
        std::swap(g.width, g.height);
    return g;
}

// --- layout ----------------------------------------------------------------------------------

SpreadPageRenderer::SpreadPageRenderer(const SpreadModel& sheet, PageGeometry page)
    : sheet_(sheet)
    , page_(page)
    , setup_(sheet.printSetup())
{
    MarkupFont base;
    base.size = pointsOf(sheet.defaultFont());
    header_ = HeaderMarkup::parse(setup_.header, base);
    footer_ = HeaderMarkup::parse(setup_.footer, base);
    headerHeight_ = markupHeight(header_);
    footerHeight_ = markupHeight(footer_);
    layout();
}

double SpreadPageRenderer::markupHeight(const std::vector<MarkupLine>& lines) const
{
    const double room = page_.width.value - setup_.marginLeft.value - setup_.marginRight.value;
    double h = 0;
    for (const MarkupLine& line : lines) {
        double lineH = QFontMetricsF(markupFont(line.lineFont)).height();
        if (!line.empty()) {
            lineH = 0;
            for (const auto& zone : line.zones)
                for (const MarkupRun& run : zone)
                    lineH = std::max(lineH, QFontMetricsF(markupFont(run.font)).height());
            lineH *= printedLines(line, 1, 1, room);
        }
        h += lineH;
    }
    return h;
}

void SpreadPageRenderer::layout()
{
    const bool colHeaders = sheet_.colHeadersVisible() && setup_.printColHeaders;
    const bool rowHeaders = sheet_.rowHeadersVisible() && setup_.printRowHeaders;
    for (int c = rowHeaders ? 0 : 1; c <= sheet_.maxCols(); ++c) {
        const double w = Twips::fromCharUnits(sheet_.colWidth(c)).value;
        if (w > 0) {
            cols_.push_back(c);
            colWidths_.push_back(w);
        }
    }
    if (colHeaders)
        for (int k = 0; k < sheet_.colHeaderRows(); ++k) {
            const double h = Twips::fromPoints(sheet_.rowHeight(SpreadHeader + k)).value;
            if (h > 0) {
                headerRows_.push_back(SpreadHeader + k);
                headerHeights_.push_back(h);
            }
        }
    const int lastRow = setup_.useDataMax ? sheet_.lastLaidOutRow() : sheet_.maxRows();
    for (int r = 1; r <= lastRow; ++r) {
        const double h = Twips::fromPoints(sheet_.rowHeight(r)).value;
        if (h > 0) {
            rows_.push_back(r);
            rowHeights_.push_back(h);
        }
    }

    // Column bands across the page width.
    const double width = page_.width.value - setup_.marginLeft.value - setup_.marginRight.value;
    for (int i = 0; i < int(cols_.size());) {
        double used = 0;
        int j = i;
        while (j < int(cols_.size()) && (j == i || used + colWidths_[size_t(j)] <= width))
            used += colWidths_[size_t(j++)];
        bands_.push_back({i, j - 1});
        i = j;
    }
    if (bands_.empty())
        bands_.push_back({0, -1});

    // Row pages down the page height; a joined block is kept on one page when it fits.
    double colHeaderH = 0;
    for (double h : headerHeights_)
        colHeaderH += h;
    const double height = page_.height.value - setup_.marginTop.value - setup_.marginBottom.value - headerHeight_
        - footerHeight_ - colHeaderH;
    std::vector<int> blockEnd(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        int end = int(i);
        for (const CellSpan& s : sheet_.bodySpans())
            if (s.row == rows_[i] && s.rows > 1) {
                const int lastCovered = s.row + s.rows - 1;
                while (end + 1 < int(rows_.size()) && rows_[size_t(end + 1)] <= lastCovered)
                    ++end;
            }
        blockEnd[i] = end;
    }
    for (int i = 0; i < int(rows_.size());) {
        double used = 0;
        int j = i;
        while (j < int(rows_.size())) {
            double blockH = 0;
            for (int k = j; k <= blockEnd[size_t(j)]; ++k)
                blockH += rowHeights_[size_t(k)];
            const bool fits = used + rowHeights_[size_t(j)] <= height;
            const bool blockFits = used + blockH <= height;
            if (j > i && (!fits || (!blockFits && blockH <= height)))
                break;
            used += rowHeights_[size_t(j++)];
        }
        rowPages_.push_back({i, j - 1});
        i = j;
    }
    // A totals row never stands alone on the last page: the row above it goes over
    // with it (unless that row belongs to a joined block).
    if (rowPages_.size() >= 2) {
        Range& last = rowPages_.back();
        Range& previous = rowPages_[rowPages_.size() - 2];
        const bool isTotals = sheet_.isTotalsRow(rows_[size_t(last.first)]);
        const int above = rows_[size_t(previous.last)];
        bool joined = false;
        for (const CellSpan& span : sheet_.bodySpans())
            joined = joined || (span.rows > 1 && above >= span.row && above < span.row + span.rows);
        if (last.first == last.last && isTotals && previous.last > previous.first && !joined) {
            --previous.last;
            --last.first;
        }
    }
    if (rowPages_.empty())
        rowPages_.push_back({0, -1});

    for (int b = 0; b < int(bands_.size()); ++b)
        for (int rp = 0; rp < int(rowPages_.size()); ++rp)
            pages_.push_back({b, rp});
}

QStringList SpreadPageRenderer::headerLines(int page) const
{
    QStringList out;
    for (const MarkupLine& l : header_)
        out << HeaderMarkup::lineText(l, page, pageCount());
    return out;
}

QStringList SpreadPageRenderer::footerLines(int page) const
{
    QStringList out;
    for (const MarkupLine& l : footer_)
        out << HeaderMarkup::lineText(l, page, pageCount());
    return out;
}

std::vector<int> SpreadPageRenderer::rowsOnPage(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    const Range r = rowPages_[size_t(pages_[size_t(page - 1)].rowPage)];
    return std::vector<int>(rows_.begin() + r.first, rows_.begin() + r.last + 1);
}

std::vector<int> SpreadPageRenderer::colsOnPage(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    const Range b = bands_[size_t(pages_[size_t(page - 1)].band)];
    return std::vector<int>(cols_.begin() + b.first, cols_.begin() + b.last + 1);
}

// --- drawing ----------------------------------------------------------------------------------

double SpreadPageRenderer::drawMarkup(QPainter& p, const std::vector<MarkupLine>& lines, double top, int page,
                                      double tableRight) const
{
    const double left = setup_.marginLeft.value;
    const double right = page_.width.value - setup_.marginRight.value;
    p.save();
    // Long underlined runs (rules of blanks) end at the right edge of the printing area.
    p.setClipRect(QRectF(left, 0, std::max(0.0, right - left), page_.height.value));
    double y = top;
    for (const MarkupLine& line : lines) {
        double ascent = QFontMetricsF(markupFont(line.lineFont)).ascent();
        double descent = QFontMetricsF(markupFont(line.lineFont)).descent();
        if (!line.empty()) {
            ascent = descent = 0;
            for (const auto& zone : line.zones)
                for (const MarkupRun& run : zone) {
                    const QFontMetricsF fm(markupFont(run.font));
                    ascent = std::max(ascent, fm.ascent());
                    descent = std::max(descent, fm.descent());
                }
        }
        const double baseline = y + ascent;
        int printed = 1;
        for (int z = 0; z < 3; ++z) {
            const std::vector<ZoneLine> zoneLs =
                zoneLines(line.zones[size_t(z)], z, page, pageCount(), right - left);
            printed = std::max(printed, int(zoneLs.size()));
            for (size_t k = 0; k < zoneLs.size(); ++k) {
                const ZoneLine& pieces = zoneLs[k];
                const double base = baseline + double(k) * (ascent + descent);
                double scale = 1.0;
                double width = 0;
                for (const ZonePiece& piece : pieces)
                    width += QFontMetricsF(markupFont(piece.run->font)).horizontalAdvance(piece.text);
                double x = left;
                if (z == MarkupLine::Center)
                    x = left + std::max(0.0, (right - left - width) / 2);
                else if (z == MarkupLine::Right)
                    x = std::max(left, right - width);
                // A left or centred line over a table narrower than the page (a bill
                // line above its rows) ends at the table's right rule, not past it:
                // moved left, and printed smaller when it is wider than the table.
                if (z != MarkupLine::Right && zoneLs.size() == 1 && tableRight > left && tableRight < right) {
                    double ink = inkWidth(pieces, 1.0);
                    if (x + ink > tableRight) {
                        scale = scaleToTable(pieces, tableRight - left, ink);
                        x = std::max(left, std::min(x, tableRight - ink));
                    }
                }
                for (const ZonePiece& piece : pieces) {
                    const MarkupRun& run = *piece.run;
                    const QFont f = markupFont(run.font, scale);
                    const QFontMetricsF fm(f);
                    const double w = fm.horizontalAdvance(piece.text);
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.drawText(QPointF(x, base), piece.text);
                    // Decorations are drawn as lines so that they cover blanks too.
                    const double thick = std::max(LineWidth, fm.lineWidth());
                    if (run.font.underline)
                        p.fillRect(QRectF(x, base + fm.underlinePos(), w, thick), Qt::black);
                    if (run.font.strike)
                        p.fillRect(QRectF(x, base - fm.strikeOutPos(), w, thick), Qt::black);
                    x += w;
                }
            }
        }
        y = baseline + descent + double(printed - 1) * (ascent + descent);
    }
    p.restore();
    return y;
}

void SpreadPageRenderer::drawCell(QPainter& p, int col, int row, const QRectF& rect) const
{
    const CellFormat f = sheet_.cellFormat(col, row);
    if (setup_.printColor && f.backColor.isValid() && row >= 1)
        p.fillRect(rect, f.backColor);
    const bool header = row < 1;
    if (header || col == 0) {
        const QFont font = twipsFont(sheet_.defaultFont(), pointsOf(sheet_.defaultFont()));
        p.setFont(font);
        p.setPen(Qt::black);
        QString t = sheet_.text(col, row);
        if (col == 0 && !header && t.isEmpty())
            t = QString::number(row);
        drawFittedText(p, font, rect, Qt::AlignCenter | Qt::TextWordWrap, t);
        return;
    }
    switch (f.type) {
    case CellType::CheckBox: {
        const double side = std::min({rect.width() - 20, rect.height() - 20, 200.0});
        const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        p.setPen(QPen(Qt::black, LineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (sheet_.text(col, row).trimmed().toDouble() != 0) {
            QPainterPath tick;
            tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
            tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
            p.setPen(QPen(Qt::black, side * 0.12));
            p.drawPath(tick);
        }
        return;
    }
    case CellType::Picture: {
        const QImage pic = sheet_.cellPicture(col, row);
        if (!pic.isNull())
            p.drawImage(rect, pic);
        return;
    }
    default:
        break;
    }
    const QFont cellFont = sheet_.cellFont(col, row);
    QFont font = twipsFont(cellFont, pointsOf(cellFont));
    const QString shown = sheet_.displayText(col, row);
    // A number cannot wrap: it keeps its one line and shrinks to its cell instead.
    const int flags = int(sheet_.cellAlignment(col, row)) | (f.wrap && !IsNumberText(shown) ? Qt::TextWordWrap : 0);
    p.setPen(setup_.printColor && f.foreColor.isValid() ? f.foreColor : QColor(Qt::black));
    drawFittedText(p, font, rect, flags, shown);
}

void SpreadPageRenderer::paintPage(QPainter& p, int page) const
{
    if (page < 1 || page > pageCount())
        return;
    const PageRef ref = pages_[size_t(page - 1)];
    const Range band = bands_[size_t(ref.band)];
    const Range rp = rowPages_[size_t(ref.rowPage)];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);

    // Column and row positions on this page.
    const double left = setup_.marginLeft.value;
    const double top = setup_.marginTop.value + headerHeight_;
    std::vector<double> xs;   // left edge of each band column, then the right edge
    double x = left;
    for (int i = band.first; i <= band.last; ++i) {
        xs.push_back(x);
        x += colWidths_[size_t(i)];
    }
    xs.push_back(x);
    const double tableRight = band.last >= band.first ? x : 0.0;
    drawMarkup(p, header_, setup_.marginTop.value, page, tableRight);
    std::vector<int> printedRows;      // header addresses, then data rows
    std::vector<double> ys;
    double y = top;
    for (size_t k = 0; k < headerRows_.size(); ++k) {
        printedRows.push_back(headerRows_[k]);
        ys.push_back(y);
        y += headerHeights_[k];
    }
    const int headerCount = int(headerRows_.size());
    for (int i = rp.first; i <= rp.last; ++i) {
        printedRows.push_back(rows_[size_t(i)]);
        ys.push_back(y);
        y += rowHeights_[size_t(i)];
    }
    ys.push_back(y);
    const int nCols = band.last - band.first + 1;
    const int nRows = int(printedRows.size());
    if (nCols > 0 && nRows > 0) {
        // Which slots a joined block covers on this page: the printed rows and columns
        // that fall inside it, so a block cut by a page edge prints its visible part.
        auto spanRect = [&](const CellSpan& s, int ri, int ci, bool isHeader) {
            int c2 = ci;
            while (c2 + 1 < nCols && cols_[size_t(band.first + c2 + 1)] < s.col + s.cols)
                ++c2;
            int r2 = ri;
            const int hi = isHeader ? headerCount : nRows;
            while (r2 + 1 < hi && printedRows[size_t(r2 + 1)] < s.row + s.rows)
                ++r2;
            return QRectF(QPointF(xs[size_t(ci)], ys[size_t(ri)]), QPointF(xs[size_t(c2 + 1)], ys[size_t(r2 + 1)]));
        };
        std::vector<char> done(size_t(nCols) * size_t(nRows), 0);
        QPen line(Qt::black, LineWidth);
        for (int ri = 0; ri < nRows; ++ri) {
            const int row = printedRows[size_t(ri)];
            const bool isHeader = ri < headerCount;
            for (int ci = 0; ci < nCols; ++ci) {
                if (done[size_t(ri) * size_t(nCols) + size_t(ci)])
                    continue;
                const int col = cols_[size_t(band.first + ci)];
                QRectF rect(QPointF(xs[size_t(ci)], ys[size_t(ri)]), QPointF(xs[size_t(ci + 1)], ys[size_t(ri + 1)]));
                int anchorCol = col, anchorRow = row;
                if (const auto s = sheet_.spanAt(col, row)) {
                    rect = spanRect(*s, ri, ci, isHeader);
                    anchorCol = s->col;
                    anchorRow = s->row;
                    for (int rj = ri; rj < nRows && ys[size_t(rj)] < rect.bottom() - 0.5; ++rj)
                        for (int cj = ci; cj < nCols && xs[size_t(cj)] < rect.right() - 0.5; ++cj)
                            done[size_t(rj) * size_t(nCols) + size_t(cj)] = 1;
                }
                drawCell(p, anchorCol, anchorRow, rect);
                if (setup_.printGrid) {
                    p.setPen(line);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(rect);
                }
            }
        }
        if (setup_.printBorder) {
            p.setPen(QPen(Qt::black, BorderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(xs.front(), ys.front()), QPointF(xs.back(), ys.back())));
        }
    }
    drawMarkup(p, footer_, page_.height.value - setup_.marginBottom.value - footerHeight_, page, tableRight);
    p.restore();
}

QImage SpreadPageRenderer::pageImage(int page, double dpi) const
{
    const QSize size(std::max(1, int(page_.width.pixels(dpi))), std::max(1, int(page_.height.pixels(dpi))));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(dpi / Twips::PerInch, dpi / Twips::PerInch);
    paintPage(p, page);
    p.end();
    return img;
}

// --- output ------------------------------------------------------------------------------------

bool SpreadPageRenderer::print(const SpreadModel& sheet, QPrinter& printer, QString* error, int copies)
{
    const CopiesPrinted done = printCopies(sheet, printer, copies);
    if (!done.error.isEmpty() && error)
        *error = done.error;
    return done.error.isEmpty();
}

SpreadPageRenderer::CopiesPrinted SpreadPageRenderer::printCopies(const SpreadModel& sheet, QPrinter& printer,
                                                                  int copies, const std::function<void(int)>& onCopy)
{
    CopiesPrinted done;
    SheetPrintJob job(printer);
    for (int copy = 1; copy <= copies; ++copy) {
        if (!job.add(sheet, 1, &done.error))
            break;
        ++done.sent;
        if (onCopy)
            onCopy(copy);
    }
    QString unfinished;
    if (!job.finish(&unfinished)) {
        done.sent = 0;
        if (done.error.isEmpty())
            done.error = unfinished;
    }
    return done;
}

SheetPrintJob::SheetPrintJob(QPrinter& printer)
    : printer_(printer)
    , orientation_(printer.pageLayout().orientation())
{
}

SheetPrintJob::~SheetPrintJob()
{
    finish();
}

bool SheetPrintJob::add(const SpreadModel& sheet, int copies, QString* error)
{
    if (failed_)
        return false;
    const PrintOrientation o = sheet.printSetup().orientation;
    const QPageLayout::Orientation wanted = o == PrintOrientation::Landscape ? QPageLayout::Landscape
                                            : o == PrintOrientation::Portrait ? QPageLayout::Portrait
                                                                              : orientation_;
    for (int copy = 0; copy < copies; ++copy) {
        // A new orientation takes effect with the next page, so it is set before it.
        if (printer_.pageLayout().orientation() != wanted)
            printer_.setPageOrientation(wanted);
        if (!painter_.isActive()) {
            printer_.setFullPage(true);
            // Copies are pages of this job, never the printer's own; the count asked
            // for comes back at the end, so the dialog offers it next time.
            copyCount_ = printer_.copyCount();
            printer_.setCopyCount(1);
            if (!painter_.begin(&printer_)) {
                failed_ = true;
                if (error)
                    *error = PrinterCannotOpenText(printer_);
                return false;
            }
            const double scale = printer_.resolution() / Twips::PerInch;
            painter_.scale(scale, scale);
        }
        const QRectF paper = printer_.pageLayout().fullRect(QPageLayout::Point);
        const SpreadPageRenderer renderer(sheet, {Twips::fromPoints(paper.width()), Twips::fromPoints(paper.height())});
        for (int page = 1; page <= renderer.pageCount(); ++page) {
            if (pages_ > 0 && !printer_.newPage()) {
                failed_ = true;
                if (error)
                    *error = IsEnglish ? QStringLiteral("The printer takes no further page.")
                                       : QStringLiteral("打印机不再接受新的一页。");
                return false;
            }
            renderer.paintPage(painter_, page);
            ++pages_;
        }
    }
    return true;
}

bool SheetPrintJob::finish(QString* error)
{
    // A job never opened has nothing to end (a failed opening was reported by add).
    const bool open = painter_.isActive();
    const bool ended = !open || painter_.end();
    if (copyCount_ > 0)
        printer_.setCopyCount(std::exchange(copyCount_, 0)); // only an idle printer takes it
    if (!ended) {
        if (error)
            *error = PrintJobUnfinishedText();
        return false;
    }
    if (open)
        GiveOutputFileOrdinaryMode(printer_);
    return true;
}

bool SpreadPageRenderer::printToPdf(const SpreadModel& sheet, const QString& path, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return print(sheet, printer, error, 1);
}

} // namespace temvora
