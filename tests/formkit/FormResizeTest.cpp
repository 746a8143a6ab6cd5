// Form resizing: the anchor arithmetic, proportional scaling, and live forms that
// keep their controls inside and never shrink below their design size.
#include "formkit/FormResize.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

QRect step(const char* tag, const QRect& g, const AnchorSizer::Growth& growth, int w, int h)
{
    return AnchoredGeometry(AnchorsOf(QString::fromUtf8(tag)), g, growth, w, h);
}

} // namespace

TEST(FormResize, GrowthIsNeverCountedBelowTheDesignSize)
{
    AnchorSizer sizer(9585, 8535);
    const QRect left(1000, 500, 1200, 300);

    // 600 wider than the design size
    AnchorSizer::Growth g = sizer.NewResize(10185, 8535);
    EXPECT_EQ(g.dW, 600);
    EXPECT_EQ(g.dH, 0);
    const QRect movedLeft = step("#left", left, g, 10185, 8535);
    EXPECT_EQ(movedLeft.x(), 1600);
    EXPECT_EQ(step("#width", left, g, 10185, 8535).width(), 1800);
    EXPECT_EQ(step("#top", left, g, 10185, 8535), left);

    // 1000 narrower than the design size: back to the design place only
    g = sizer.NewResize(8585, 8535);
    EXPECT_EQ(g.dW, -600);
    EXPECT_EQ(step("#left", movedLeft, g, 8585, 8535).x(), 1000);

    // 200 wider than the design size from there
    g = sizer.NewResize(9785, 8535);
    EXPECT_EQ(g.dW, 200);

    // a minimised form moves nothing and is not remembered
    g = sizer.NewResize(90, 375);
    EXPECT_TRUE(g.ignored);
    EXPECT_EQ(step("#left#top", left, g, 90, 375), left);
    g = sizer.NewResize(9985, 9035);
    EXPECT_EQ(g.dW, 200);
    EXPECT_EQ(g.dH, 500);
}

TEST(FormResize, AnchorWords)
{
    const AnchorSizer::Growth g{400, 300, false};
    const QRect r(100, 100, 1000, 500);
    EXPECT_EQ(step("#HCenter#VCenter", r, g, 3000, 2500), QRect(1000, 1000, 1000, 500));
    EXPECT_EQ(step("#width[20229]", r, g, 3000, 2500), QRect(100, 100, 1400, 500));
    EXPECT_EQ(step("#height#vcenter", r, g, 3000, 2500), QRect(100, 850, 1000, 800)); // centred at the new height
    EXPECT_EQ(step("#halfleft", r, g, 3000, 2500), r);
    EXPECT_EQ(step("|enabled|", r, g, 3000, 2500), r);
    EXPECT_EQ(step("#hcenter", r, g, 800, 2500).x(), 100); // wider than the form: stays
    EXPECT_EQ(step("#left#top#width#height", r, g, 3000, 2500), QRect(500, 400, 1400, 800));
}

TEST(FormResize, FormWithoutDesignSize)
{
    AnchorSizer sizer;
    AnchorSizer::Growth g = sizer.NewResize(5000, 4000);
    EXPECT_EQ(g.dW, 5000); // the whole size counts as growth
    EXPECT_EQ(g.dH, 4000);
    g = sizer.NewResize(4000, 3000); // the first size is the floor from now on
    EXPECT_EQ(g.dW, 0);
    EXPECT_EQ(g.dH, 0);
}

TEST(FormResize, ProportionalArithmetic)
{
    EXPECT_EQ(ScaledGeometry(QRect(100, 200, 3000, 300), 1.2, 1.2, false), QRect(120, 240, 3600, 360));
    EXPECT_EQ(ScaledGeometry(QRect(100, 200, 3000, 300), 1.2, 1.5, true), QRect(120, 300, 3600, 300));
}

// The forms are child windows inside a host, as inside the main window.
TEST(FormResize, AnchoredFormKeepsControlsInsideAndItsDesignSize)
{
    QWidget host;
    host.resize(1000, 800);
    QWidget& form = *new QWidget(&host);
    form.resize(400, 300);
    auto* list = new QFrame(&form);
    list->setObjectName(QStringLiteral("fpSpread1"));
    list->setGeometry(10, 40, 380, 200);
    list->setProperty("Tag", QStringLiteral("#width#height"));
    auto* ok = new QPushButton(&form);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(300, 250, 90, 30);
    ok->setProperty("Tag", QStringLiteral("#left#top"));
    auto* caption = new QLabel(&form);
    caption->setGeometry(10, 10, 100, 20);
    caption->setProperty("Tag", QStringLiteral("[20229]"));
    new AnchorResizer(&form);

    EXPECT_EQ(form.minimumSize(), QSize(400, 300));
    host.show();
    form.resize(600, 450);
    EXPECT_EQ(list->geometry(), QRect(10, 40, 580, 350));
    EXPECT_EQ(ok->geometry(), QRect(500, 400, 90, 30));
    EXPECT_EQ(caption->geometry(), QRect(10, 10, 100, 20));
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(ok)})
        EXPECT_TRUE(form.rect().contains(w->geometry())) << w->objectName().toStdString();

    form.resize(200, 100); // refused below the design size
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_EQ(list->geometry(), QRect(10, 40, 380, 200));
    EXPECT_EQ(ok->geometry(), QRect(300, 250, 90, 30));
}

TEST(FormResize, ProportionalFormScalesPlacesAndFonts)
{
    QWidget host;
    host.resize(1000, 800);
    QWidget& form = *new QWidget(&host);
    form.resize(500, 400);
    auto* name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("txtfName"));
    name->setGeometry(100, 200, 300, 30);
    QFont f = name->font();
    f.setPointSizeF(9);
    name->setFont(f);
    auto* kind = new QComboBox(&form);
    kind->setObjectName(QStringLiteral("cboKind"));
    kind->setGeometry(100, 250, 200, 24);
    new ProportionalResizer(&form);

    host.show();
    form.resize(600, 480); // 1.2 in both directions
    EXPECT_EQ(name->geometry(), QRect(120, 240, 360, 36));
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 10.8);
    EXPECT_EQ(kind->geometry(), QRect(120, 300, 240, 24)); // a combo box keeps its height
    form.resize(500, 400);
    EXPECT_EQ(name->geometry(), QRect(100, 200, 300, 30));
    EXPECT_EQ(form.minimumSize(), QSize(500, 400));
}

TEST(FormResize, LayoutFormsTakeTheirDesignSizeAsMinimum)
{
    QWidget host;
    QWidget& form = *new QWidget(&host);
    SetDesignSize(&form, QSize(640, 480));
    EXPECT_EQ(form.size(), QSize(640, 480));
    form.resize(300, 200);
    EXPECT_EQ(form.size(), QSize(640, 480));
}
