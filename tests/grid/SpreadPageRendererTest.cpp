// The printed sheet: pages, header and footer on every page, joins, hidden rows and
// columns, column bands; checked in the PDF file with poppler's tools.
#include "OutsideReaders.h"

#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <set>

using namespace temvora;
using temvora::test::PdfPageCount;
using temvora::test::PdfPageTexts;

namespace {

// A bill-like sheet of 8 tall rows: 3 rows a page, so 3 pages.
void buildSheet(SpreadModel& m)
{
    m.setMaxCols(4);
    m.setMaxRows(8);
    const QStringList captions = {"编号", "名称", "机密", "金额"};
    for (int c = 1; c <= 4; ++c)
        m.setHeaderText(c, captions[c - 1]);
    m.setColWidth(1, 8);
    m.setColWidth(2, 20);
    m.setColWidth(3, 0);     // hidden id column
    m.setColWidth(4, 12);
    for (int r = 1; r <= 8; ++r) {
        m.setText(1, r, QStringLiteral("NO%1").arg(r));
        m.setText(2, r, QStringLiteral("ITEM%1").arg(r));
        m.setText(3, r, QStringLiteral("SECRET%1").arg(r));
        m.setText(4, r, QString::number(r * 100));
        m.setRowHeight(r, 200);
    }
    // Row 1: a block over columns 1 and 2, centred; the covered cell's text never prints.
    m.setText(1, 1, QStringLiteral("JOINED"));
    m.setText(2, 1, QStringLiteral("COVERED"));
    m.addCellSpan(1, 1, 2, 1);
    CellFormat centre;
    centre.hAlign = HAlign::Center;
    m.setFormat(1, 1, centre, CellFormat::FHAlign);
    m.printSetup().header = QStringLiteral("/c/fu0/fn\"宋体_GB2312\"/fz\"18\"测试单位/n/n/c/fu0/fz\"16\"资产清单/n");
    m.printSetup().footer = QStringLiteral("/fn\"Times\"/fz\"10\"/c第/p页 共/pc页");
    m.printSetup().marginLeft = Twips(1000);
    m.printSetup().marginTop = Twips(700);
}

// Word boxes of a PDF page: word -> (xMin, xMax) in points.
QMap<QString, QPair<double, double>> wordBoxes(const QString& pdf, int page)
{
    QMap<QString, QPair<double, double>> out;
    for (const temvora::test::PdfWord& w : temvora::test::PdfWords(pdf, page))
        out.insert(w.text, {w.xMin, w.xMax});
    return out;
}

} // namespace

TEST(SpreadPageRenderer, LaysRowsOverPagesWithoutHiddenColumnsOrRows)
{
    SpreadModel m;
    buildSheet(m);
    m.setRowHeight(5, 0);   // a removed row is not printed
    m.setMaxRows(12);       // trailing empty rows are not printed either
    m.setRowHeight(12, 0);
    SpreadPageRenderer r(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    EXPECT_EQ(r.colsOnPage(1), (std::vector<int>{1, 2, 4}));
    std::vector<int> all;
    for (int p = 1; p <= r.pageCount(); ++p)
        for (int row : r.rowsOnPage(p))
            all.push_back(row);
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(r.rowsOnPage(1).size(), 3u);

    // A blank row the sheet gave a height of its own prints as an empty box.
    m.setRowHeight(10, 30);
    SpreadPageRenderer withBlank(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    EXPECT_EQ(withBlank.rowsOnPage(withBlank.pageCount()).back(), 10);
}

TEST(SpreadPageRenderer, WideSheetsContinueInColumnBands)
{
    SpreadModel m;
    m.setMaxCols(30);
    m.setMaxRows(2);
    for (int c = 1; c <= 30; ++c) {
        m.setColWidth(c, 10);
        m.setText(c, 1, QStringLiteral("C%1").arg(c));
    }
    m.printSetup().footer = QStringLiteral("/c/p//pc");
    SpreadPageRenderer portrait(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    SpreadPageRenderer landscape(m, SpreadPageRenderer::a4Page(PrintOrientation::Landscape));
    // 30 x 1200 twips over 10,826 (portrait) or 14,758 (landscape) twips of width.
    EXPECT_EQ(portrait.pageCount(), 4);
    EXPECT_EQ(landscape.pageCount(), 3);
    EXPECT_EQ(portrait.colsOnPage(2).front(), 10);
    EXPECT_EQ(portrait.footerLines(2), QStringList{"2/4"});
}

TEST(SpreadPageRenderer, PdfCarriesHeaderAndFooterOnEveryPageAndTheJoinedBlock)
{
    QTemporaryDir dir;
    const QString pdf = qEnvironmentVariableIsSet("GRID_KEEP_PDF") ? qEnvironmentVariable("GRID_KEEP_PDF")
                                                                  : dir.filePath(QStringLiteral("sheet.pdf"));
    SpreadModel m;
    buildSheet(m);
    QString error;
    ASSERT_TRUE(SpreadPageRenderer::printToPdf(m, pdf, &error)) << error.toStdString();

    ASSERT_EQ(PdfPageCount(pdf, &error), 3) << error.toStdString();
    const QStringList pages = PdfPageTexts(pdf, &error);
    ASSERT_EQ(pages.size(), 3) << error.toStdString();
    for (int p = 0; p < 3; ++p) {
        const QString page = pages[p];
        EXPECT_TRUE(page.contains(QStringLiteral("测试单位"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("资产清单"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页 共3页").arg(p + 1))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("金额"))) << "column headers repeat on page " << p;
        EXPECT_FALSE(page.contains(QStringLiteral("SECRET"))) << "hidden column printed on page " << p;
        EXPECT_FALSE(page.contains(QStringLiteral("机密")));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("JOINED")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("COVERED")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("ITEM8")));

    // The joined text is centred over both columns: left margin 1000 twips, columns
    // of 8 and 20 units (960 and 2400 twips), so its centre lies at 2680 twips = 134 pt.
    const auto boxes = wordBoxes(pdf, 1);
    ASSERT_TRUE(boxes.contains(QStringLiteral("JOINED")));
    const double centre = (boxes[QStringLiteral("JOINED")].first + boxes[QStringLiteral("JOINED")].second) / 2;
    EXPECT_NEAR(centre, 134.0, 3.0);
}

// A right-aligned or centred header line longer than the printing area starts at
// its left margin and breaks at blanks into the lines it needs, above the grid;
// one that fits keeps its place; an underlined rule of blanks ends at the right
// edge and takes no second line.
TEST(SpreadPageRenderer, AHeaderLineLongerThanThePageStartsInsideItAndWraps)
{
    const QString blanks(40, QLatin1Char(' '));
    const QString longLine = QStringLiteral("分类：ALPHA") + blanks + QStringLiteral("统计日期：BRAVO") + blanks
                           + QStringLiteral("打印时间：CHARLIE") + blanks + QStringLiteral("DELTA");
    const struct {
        const char* zone;
        QString text;
        bool fits;
    } cases[] = {
        {"/r", longLine, false},
        {"/c", longLine, false},
        {"/r", QStringLiteral("打印时间：ECHO"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text.toStdString());
        QTemporaryDir dir;
        SpreadModel m;
        m.setMaxCols(1);
        m.setMaxRows(1);
        m.setColWidth(1, 20);
        m.setText(1, 1, QStringLiteral("CELL"));
        m.printSetup().marginLeft = Twips(1000);
        m.printSetup().marginRight = Twips(1000);
        m.printSetup().header = QStringLiteral("/fn\"Times\"/fz\"12\"/fu1RULE") + QString(280, QLatin1Char(' '))
                              + QStringLiteral("/n/c/fu0/fz\"20\"TITLE/n") + QLatin1String(c.zone)
                              + QStringLiteral("/fz\"11\"") + c.text + QStringLiteral("/n");
        const QString pdf = dir.filePath(QStringLiteral("header.pdf"));
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(m, pdf, &error)) << error.toStdString();
        const auto words = temvora::test::PdfWords(pdf, 1, &error);
        ASSERT_FALSE(words.empty()) << error.toStdString();
        const double left = 1000 / 20.0;
        const double right = SpreadPageRenderer::a4Page(PrintOrientation::Portrait).width.value / 20.0 - 1000 / 20.0;
        QStringList printed;
        double headerBottom = 0, cellTop = 0, ruleTop = 0, titleTop = 0;
        std::set<int> lineTops;
        for (const auto& w : words) {
            if (w.text == QLatin1String("CELL")) {
                cellTop = w.yMin;
                continue;
            }
            if (w.text == QLatin1String("RULE"))
                ruleTop = w.yMin;
            else if (w.text == QLatin1String("TITLE"))
                titleTop = w.yMin;
            else
                lineTops.insert(int(std::lround(w.yMin)));
            printed << w.text;
            EXPECT_GE(w.xMin, left - 0.5) << w.text.toStdString();
            EXPECT_LE(w.xMax, right + 0.5) << w.text.toStdString();
            headerBottom = std::max(headerBottom, w.yMax);
            if (c.fits && w.text.contains(QStringLiteral("ECHO")))
                EXPECT_NEAR(w.xMax, right, 3.0);
        }
        // Every word prints (the reader turns "：" into ":").
        for (const QString& word : QString(c.text).replace(QStringLiteral("："), QStringLiteral(":")).split(
                 QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(printed.contains(word)) << word.toStdString() << " in " << printed.join('|').toStdString();
        EXPECT_EQ(lineTops.size() > 1, !c.fits);
        EXPECT_LT(ruleTop, titleTop) << "the rule takes one line";
        EXPECT_GT(cellTop, headerBottom) << "the grid starts below the whole header";
    }
}

TEST(SpreadPageRenderer, CopiesArePagesOfOneJobAndZeroCopiesPrintNothing)
{
    QTemporaryDir dir;
    SpreadModel m;
    buildSheet(m);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    printer.setOutputFileName(none);
    EXPECT_TRUE(SpreadPageRenderer::print(m, printer, nullptr, 0));
    EXPECT_FALSE(QFile::exists(none));
    const QString two = dir.filePath(QStringLiteral("two.pdf"));
    printer.setOutputFileName(two);
    EXPECT_TRUE(SpreadPageRenderer::print(m, printer, nullptr, 2));
    const QStringList pages = PdfPageTexts(two);
    ASSERT_EQ(pages.size(), 6);   // both copies in the one file, each the whole sheet
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages[p], pages[p + 3]) << p;
    EXPECT_TRUE(pages[3].contains(QStringLiteral("第1页 共3页"))) << "each copy numbers its own pages";
}

TEST(SpreadPreview, PagesThroughTheSheetAndReportsPageChanges)
{
    SpreadGrid grid;
    buildSheet(grid.sheet());
    SpreadPreview preview;
    preview.resize(600, 800);
    QSignalSpy changes(&preview, &SpreadPreview::pageChange);
    preview.setGrid(&grid);
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.pageCurrent(), 1);
    preview.setPagesPerScreen(2);
    preview.setPageCurrent(preview.pageCurrent() + preview.pagesPerScreen());
    EXPECT_EQ(preview.pageCurrent(), 3);
    preview.setPageCurrent(9);   // beyond the end: stays on the last page
    EXPECT_EQ(preview.pageCurrent(), 3);
    preview.setPageCurrent(1);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).toInt(), 1);
    preview.show();
    preview.grab();   // paints the pages shown without failing

    // A refilled grid with one page pulls the current page back.
    preview.setPageCurrent(3);
    grid.setMaxRows(2);
    preview.refresh();
    EXPECT_EQ(preview.pageCount(), 1);
    EXPECT_EQ(preview.pageCurrent(), 1);
}

// A preview without page buttons shows every page it would print; one that pages
// by screen shows only the screenful from its current page.
TEST(SpreadPreview, ShowsEveryPageThatPrintsUnlessPagedByScreen)
{
    SpreadGrid grid;
    buildSheet(grid.sheet());
    SpreadPreview preview;
    preview.resize(600, 800);
    preview.setGrid(&grid);
    preview.show();
    ASSERT_EQ(preview.pageCount(), 3);
    const auto inked = [&](int page) {
        const QRect r = preview.pageRect(page);
        if (r.isEmpty() || !preview.widget()->rect().contains(r))
            return false;
        const QImage desk = preview.widget()->grab(r).toImage();
        for (int y = 0; y < desk.height(); ++y)
            for (int x = 0; x < desk.width(); ++x)
                if (qGray(desk.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    struct Case {
        bool byScreen;
        int perScreen;
        int current;
        std::vector<int> shown;
    } cases[] = {
        {false, 1, 1, {1, 2, 3}},
        {false, 2, 3, {1, 2, 3}},
        {true, 1, 2, {2}},
        {true, 2, 1, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byScreen << "/" << c.perScreen << "/" << c.current);
        preview.setPagedByScreen(c.byScreen);
        preview.setPagesPerScreen(c.perScreen);
        preview.setPageCurrent(c.current);
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(inked(page), std::count(c.shown.begin(), c.shown.end(), page) == 1) << page;
    }
}

TEST(SpreadPageRenderer, TheTotalsRowNeverStandsAloneOnTheLastPage)
{
    SpreadModel m;
    buildSheet(m);        // three rows a page
    m.setMaxRows(7);
    m.setText(2, 7, QStringLiteral("合计"));
    SpreadPageRenderer r(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.rowsOnPage(3), (std::vector<int>{6, 7}));
    EXPECT_EQ(r.rowsOnPage(2), (std::vector<int>{4, 5}));

    // A last row that is no totals row may stand alone.
    m.setText(2, 7, QStringLiteral("ITEM7"));
    SpreadPageRenderer plain(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    EXPECT_EQ(plain.rowsOnPage(3), (std::vector<int>{7}));
}

TEST(SpreadPageRenderer, NumbersPrintRightAlignedAndWholeInsideTheirCells)
{
    QTemporaryDir dir;
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(3);
    m.setColWidth(1, 30);
    m.setColWidth(2, 6);
    m.setColWidth(3, 6);
    m.setShownDecimals(2, 2);
    // Too wide for their 6 units: numbers of a two-decimal column; in column 3 a
    // right-aligned wrapping text cell (a quotient printed as its plain text) and a
    // centred one.
    struct Case {
        int col;
        const char* text;
        const char* printed;
        std::uint32_t format;
        HAlign align;
    } cases[] = {
        {2, "2122578961.64", "2122578961.64", 0, HAlign::Default},
        {2, "-98765.4321", "-98765.43", 0, HAlign::Default},
        {2, "7.5", "7.50", 0, HAlign::Default},
        {3, "3333.33333333333", "3333.33333333333", CellFormat::FHAlign | CellFormat::FWrap, HAlign::Right},
        {3, "-0.666666666666667", "-0.666666666666667", CellFormat::FHAlign, HAlign::Center},
    };
    int row[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        const int r = ++row[c.col];
        m.setText(1, r, QStringLiteral("LEFT"));
        m.setText(c.col, r, QString::fromLatin1(c.text));
        CellFormat f;
        f.hAlign = c.align;
        f.wrap = true;
        if (c.format)
            m.setFormat(c.col, r, f, c.format);
    }
    const QString pdf = dir.filePath(QStringLiteral("numbers.pdf"));
    QString error;
    ASSERT_TRUE(SpreadPageRenderer::printToPdf(m, pdf, &error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(m.text(2, 1), QStringLiteral("2122578961.64"));

    // Every digit shows, within its column (left margin, then columns of 30, 6 and
    // 6 units of 120 twips); a short number ends near the right edge.
    const auto boxes = wordBoxes(pdf, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double columnStart = (m.printSetup().marginLeft.value + (30 + 6 * (c.col - 2)) * 120) / 20.0;
        const double columnEnd = columnStart + 6 * 120 / 20.0;
        const QString printed = QString::fromLatin1(c.printed);
        ASSERT_TRUE(boxes.contains(printed)) << boxes.keys().join(' ').toStdString();
        EXPECT_GE(boxes[printed].first, columnStart);
        EXPECT_LE(boxes[printed].second, columnEnd);
        if (printed == QLatin1String("7.50"))
            EXPECT_GT(boxes[printed].first, columnStart + 10);
    }
}

// Every printed text lies whole inside its cell: a name too wide for its column, a
// wrapping one with more lines than its row holds, and a heading wider than its
// column. On the page picture no ink touches a cell's edges (a cut glyph ends at
// them), and the text layer holds each cell's whole text within the cell's box.
TEST(SpreadPageRenderer, EveryTextPrintsWholeInsideItsCell)
{
    QTemporaryDir dir;
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(3);
    m.setColWidth(1, 10);
    m.setColWidth(2, 12);
    m.setColWidth(3, 7);
    m.setHeaderText(1, QStringLiteral("存放地点"));
    m.setHeaderText(2, QStringLiteral("原部门"));
    m.setHeaderText(3, QStringLiteral("预计归还日期"));
    struct Case {
        int col, row;
        QString text;
        bool wrap;
    } cases[] = {
        {1, 1, QStringLiteral("东侧大楼第一层大厅区"), false},
        {2, 1, QStringLiteral("后勤保障部财务科第一核算小组"), true},
        {3, 1, QStringLiteral("WARRANTYDEPARTMENT"), false},
        {1, 2, QStringLiteral("采购员甲乙丙丁戊己庚辛壬癸采"), true},
        {2, 2, QStringLiteral("短名"), false},
        {3, 2, QStringLiteral("1590496.80"), false},
    };
    for (const Case& c : cases) {
        m.setText(c.col, c.row, c.text);
        CellFormat f;
        f.wrap = c.wrap;
        m.setFormat(c.col, c.row, f, CellFormat::FWrap);
    }
    m.setRowHeight(1, 20);
    m.setRowHeight(2, 20);
    m.setRowHeight(3, 20);
    m.printSetup().marginLeft = Twips(1000);
    m.printSetup().marginTop = Twips(1000);
    m.printSetup().printGrid = false;
    m.printSetup().printBorder = false;

    // The cells' boxes in twips: the heading row, then the data rows.
    const double headerH = Twips::fromPoints(m.rowHeight(SpreadHeader)).value;
    const auto cellBox = [&](int col, int row) {
        double x = m.printSetup().marginLeft.value;
        for (int c = 1; c < col; ++c)
            x += Twips::fromCharUnits(m.colWidth(c)).value;
        double y = m.printSetup().marginTop.value + (row < 1 ? 0 : headerH + 400.0 * (row - 1));
        return QRectF(x, y, Twips::fromCharUnits(m.colWidth(col)).value, row < 1 ? headerH : 400.0);
    };
    struct Printed {
        int col, row;
        QString text;
    };
    std::vector<Printed> printed;
    for (const Case& c : cases)
        printed.push_back({c.col, c.row, c.text});
    for (int c = 1; c <= 3; ++c)
        printed.push_back({c, SpreadHeader, m.text(c, SpreadHeader)});

    const SpreadPageRenderer renderer(m, SpreadPageRenderer::a4Page(PrintOrientation::Portrait));
    ASSERT_EQ(renderer.pageCount(), 1);
    const double dpi = 300;
    const QImage page = renderer.pageImage(1, dpi);
    const auto px = [dpi](double twips) { return int(std::lround(twips * dpi / Twips::PerInch)); };
    const auto ink = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 160; };
    for (const Printed& c : printed) {
        SCOPED_TRACE(c.text.toStdString());
        const QRectF box = cellBox(c.col, c.row);
        const int x0 = px(box.left()), x1 = px(box.right()) - 1, y0 = px(box.top()), y1 = px(box.bottom()) - 1;
        int inside = 0, atEdge = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!ink(x, y))
                    continue;
                ++inside;
                if (x <= x0 + 1 || x >= x1 - 1 || y <= y0 + 1 || y >= y1 - 1)
                    ++atEdge;
            }
        EXPECT_GT(inside, 20);
        EXPECT_EQ(atEdge, 0) << "ink at the cell's edges: the text is cut";
    }

    const QString pdf = dir.filePath(QStringLiteral("cells.pdf"));
    QString error;
    ASSERT_TRUE(SpreadPageRenderer::printToPdf(m, pdf, &error)) << error.toStdString();
    const auto words = temvora::test::PdfWords(pdf, 1, &error);
    ASSERT_FALSE(words.empty()) << error.toStdString();
    for (const Printed& c : printed) {
        SCOPED_TRACE(c.text.toStdString());
        const QRectF box = cellBox(c.col, c.row);
        const QRectF points(box.topLeft() / 20.0, box.size() / 20.0);
        std::vector<temvora::test::PdfWord> in;
        for (const auto& w : words) {
            const QPointF centre((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2);
            if (!points.contains(centre))
                continue;
            EXPECT_GE(w.xMin, points.left() - 0.2) << w.text.toStdString();
            EXPECT_LE(w.xMax, points.right() + 0.2) << w.text.toStdString();
            in.push_back(w);
        }
        std::sort(in.begin(), in.end(), [](const auto& a, const auto& b) {
            return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        QString text;
        for (const auto& w : in)
            text += w.text;
        EXPECT_EQ(text, c.text);
    }
}
