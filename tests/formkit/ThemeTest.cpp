// The colour theme and the gradient routine.
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace temvora;

namespace {
// The scheme's colours as the program is to show them, written out here so that a
// changed constant in the code cannot pass.
const QColor kBackground(228, 233, 243);
const QColor kBar(199, 212, 228);
const QColor kHeader(137, 165, 199);
const QColor kWhite(255, 255, 255);

// Paints the widget off screen through grab(), its children included, and reads one pixel in the
// widget's own coordinates, so a check sees the colour as drawn and not just the palette entry.
// The point must lie inside the widget.
QColor pixel(QWidget* w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}
} // namespace

TEST(DrawGradient, BlackToWhiteOver255)
{
    const auto lines = DrawGradient(Qt::black, Qt::white, 0, 0, 255, 40, true);
    // Both ends are drawn, so an extent of 255 gives 256 lines. From 0 to 255 each channel at line
    // i is exactly i, and no rounding enters this test.
    ASSERT_EQ(lines.size(), 256u);
    for (int i = 0; i <= 255; ++i) {
        EXPECT_EQ(lines[size_t(i)].color, QColor(i, i, i)) << i;
        EXPECT_EQ(lines[size_t(i)].line, QLine(i, 0, i, 40)) << i; // vertical, left to right
    }
}

TEST(DrawGradient, DirectionRoundingAndEnds)
{
    // Top to bottom: horizontal lines, the steps counted by Y2.
    const auto rows = DrawGradient(QColor(10, 20, 30), QColor(10, 20, 30), 5, 7, 50, 3, false);
    // The last number counts steps from the start and is not the end coordinate: from y = 7 with 3
    // steps the lines lie at 7, 8, 9 and 10, each from x = 5 to x = 50.
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].color, QColor(10, 20, 30)); // equal colours: every line alike
        EXPECT_EQ(rows[i].line, QLine(5, 7 + int(i), 50, 7 + int(i)));
    }
    // The first line has the first colour, the last the second; halves go to even.
    const auto halves = DrawGradient(QColor(0, 0, 0), QColor(1, 3, 200), 0, 0, 2, 0, true);
    // Red and green both land on a half in the middle line, which pins the rounding: half up would
    // give 1 for red, half down would give 1 for green.
    ASSERT_EQ(halves.size(), 3u);
    EXPECT_EQ(halves[0].color, QColor(0, 0, 0));
    EXPECT_EQ(halves[1].color, QColor(0, 2, 100)); // 0.5 -> 0, 1.5 -> 2
    EXPECT_EQ(halves[2].color, QColor(1, 3, 200));
    // With an extent of 0 the single line is first and last at once, and the first colour wins. An
    // extent of -1 leaves no line at all.
    EXPECT_EQ(DrawGradient(Qt::red, Qt::blue, 0, 0, 0, 0, true).size(), 1u);
    EXPECT_EQ(DrawGradient(Qt::red, Qt::blue, 0, 0, 0, 0, true)[0].color, QColor(Qt::red));
    EXPECT_TRUE(DrawGradient(Qt::red, Qt::blue, 0, 0, -1, 0, true).empty());
}

TEST(DrawGradient, PaintsTheLines)
{
    QImage image(256, 10, QImage::Format_RGB32);
    // Magenta is no grey, so a column the gradient failed to paint cannot pass for the expected
    // colour.
    image.fill(Qt::magenta);
    QPainter p(&image);
    DrawGradient(p, Qt::black, Qt::white, 0, 0, 255, 9, true);
    p.end();
    for (int x : {0, 1, 128, 254, 255})
        EXPECT_EQ(image.pixelColor(x, 5), QColor(x, x, x)) << x;
}

TEST(Theme, FormsFramesAndTabsTakeTheThemeBackground)
{
    QWidget form;
    form.resize(400, 300);
    auto* frame = new QGroupBox(&form);
    frame->setGeometry(10, 10, 150, 100);
    auto* tabs = new QTabWidget(&form);
    tabs->setGeometry(170, 10, 220, 200);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("基本信息"));
    auto* grid = new SpreadGrid(&form);
    grid->setGeometry(10, 220, 150, 70);
    auto* tree = new QTreeWidget(&form);
    tree->setGeometry(170, 220, 220, 70);
    tree->setHeaderLabels({QString()});
    ApplyFormTheme(&form);
    form.show();

    // The tabs end at x = 390 and the other children start at y = 10 or lower, so this point shows
    // the bare form.
    EXPECT_EQ(pixel(&form, 395, 5), kBackground);
    EXPECT_EQ(frame->palette().color(QPalette::Window), kBackground);
    EXPECT_EQ(pixel(page, page->width() / 2, page->height() / 2), kBackground);
    EXPECT_EQ(grid->gridStyle().headerBack, kHeader);
    EXPECT_EQ(grid->gridStyle().grayArea, kWhite);
    EXPECT_EQ(grid->row(), SpreadHeader); // the header row stays current
    QHeaderView* header = tree->header();
    EXPECT_EQ(pixel(header, header->width() / 2, header->height() / 2), kHeader);
    EXPECT_EQ(tree->palette().color(QPalette::Base), kWhite);
}

TEST(Theme, MainWindowBars)
{
    QMainWindow w;
    w.resize(600, 400);
    QMenu* menu = w.menuBar()->addMenu(QStringLiteral("系统设置(&S)"));
    QMenu* sub = menu->addMenu(QStringLiteral("数据导入(&I)"));
    sub->addAction(QStringLiteral("旧格式(&O)"));
    w.statusBar()->showMessage(QString());
    SetMenuBarTheme(w.menuBar());
    SetStatusBarTheme(w.statusBar());
    w.show();

    QMenuBar* bar = w.menuBar();
    EXPECT_EQ(pixel(bar, bar->width() - 5, bar->height() / 2), kBar);
    QStatusBar* status = w.statusBar();
    EXPECT_EQ(pixel(status, status->width() / 2, status->height() / 2), kBar);
    // The drop-down was never popped up, so it is sized to its item first; only then do width()
    // and height() lead to a corner inside it, clear of the caption.
    sub->adjustSize();
    EXPECT_EQ(pixel(sub, sub->width() - 3, sub->height() - 3), kBar); // drop-downs too
    SetMenuBarTheme(w.menuBar()); // applying again is harmless
    EXPECT_EQ(pixel(bar, bar->width() - 5, bar->height() / 2), kBar);
}
