// The themed menus as drawn: a disabled item stays readable on the bar colour.
#include "formkit/Theme.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the background of a rectangle (its most common
// colour) and any pixel in it: the text drawn there.
double textContrast(const QImage& image, const QRect& r)
{
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

TEST(MenuTheme, DisabledItemsReadAtLeastFourAndAHalfToOne)
{
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("系统设置(&S)"));
    QAction* on = menu->addAction(QStringLiteral("数据备份(&B)"));
    QAction* off = menu->addAction(QStringLiteral("数据恢复(&R)"));
    off->setEnabled(false);
    SetMenuBarTheme(window.menuBar());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage image = menu->grab().toImage();
    const QRect offRect = menu->actionGeometry(off).adjusted(2, 2, -2, -2);
    const QRect onRect = menu->actionGeometry(on).adjusted(2, 2, -2, -2);
    // The background of the item is the bar colour, and its text is readable on it.
    EXPECT_EQ(image.pixelColor(offRect.left() + 1, offRect.center().y()), QColor(199, 212, 228));
    EXPECT_GE(textContrast(image, offRect), 4.5);
    // Yet a disabled item is told apart from an enabled one.
    EXPECT_GT(textContrast(image, onRect), textContrast(image, offRect) + 1.0);
    menu->hide();
}
