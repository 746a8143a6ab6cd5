// Windows that fit the room they open in: a form designed larger than its room
// takes the room, down to what its controls need; a window partly outside is
// moved in; an anchored form gives up what its stretching controls can spare; a
// child window opened over a maximised one opens normal.
#include "formkit/FormResize.h"
#include "formkit/ScreenFit.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace temvora;

TEST(ScreenFit, AWindowTakesItsRoomDownToWhatItsControlsNeed)
{
    const QRect room(0, 0, 1280, 680);
    struct Case {
        const char* what;
        QSize design;   // the form's minimum and opening size
        QSize controls; // the least its one control needs
        QPoint at;
        bool fits;
    } cases[] = {
        {"a form designed taller than the screen", {1180, 760}, {600, 400}, {50, 0}, true},
        {"a form that fits, lying partly off the screen", {400, 300}, {200, 100}, {1100, 500}, true},
        {"controls that need more than the screen", {900, 700}, {900, 700}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* control = new QLabel(QStringLiteral("x"), &form);
        control->setMinimumSize(c.controls);
        layout->addWidget(control);
        form.setMinimumSize(c.design);
        form.resize(c.design);
        form.move(c.at);
        EXPECT_EQ(FitWindowToRoom(&form, room), c.fits) << c.what;
        if (!c.fits) {
            EXPECT_EQ(form.size(), c.design) << c.what << ": never squeezed below its controls";
            continue;
        }
        EXPECT_TRUE(room.contains(QRect(form.pos(), form.size()))) << c.what;
        EXPECT_LE(form.height(), room.height()) << c.what;
        EXPECT_GE(form.width(), c.controls.width()) << c.what;
        EXPECT_GE(form.height(), c.controls.height()) << c.what;
        if (c.design.height() <= room.height()) {
            EXPECT_EQ(form.size(), c.design) << c.what << ": a form that fits keeps its size";
        }
    }
}

TEST(ScreenFit, AWindowIsCentredInItsRoom)
{
    QWidget form;
    form.resize(400, 300);
    CentreWindowInRoom(&form, QRect(100, 50, 1000, 600));
    EXPECT_EQ(QRect(form.pos(), form.size()).center(), QRect(100, 50, 1000, 600).center());
    // Larger than the room: its top left corner stays in it.
    form.resize(1200, 300);
    CentreWindowInRoom(&form, QRect(100, 50, 1000, 600));
    EXPECT_EQ(form.pos().x(), 100);
}

TEST(ScreenFit, AnAnchoredFormGivesUpWhatItsStretchingControlsCanSpare)
{
    QWidget form;
    form.resize(1000, 640);
    auto* grid = new QTableWidget(&form);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setProperty("Tag", QStringLiteral("#width#height"));
    grid->setGeometry(10, 60, 980, 530);
    auto* button = new QPushButton(QStringLiteral("OK"), &form);
    button->setObjectName(QStringLiteral("button"));
    button->setProperty("Tag", QStringLiteral("#top"));
    button->setGeometry(10, 600, 80, 30);
    auto* resizer = new AnchorResizer(&form);
    form.show();
    const QSize least = resizer->leastSize();
    EXPECT_LT(least.height(), 640);
    EXPECT_LT(least.width(), 1000);

    ASSERT_TRUE(FitWindowToRoom(&form, QRect(0, 0, 800, 500)));
    EXPECT_LE(form.height(), 500);
    // The grid gave up the height the form lost, and the button moved up with
    // the bottom edge, still under the grid.
    EXPECT_EQ(grid->height(), 530 - (640 - form.height()));
    EXPECT_EQ(button->y(), 600 - (640 - form.height()));
    EXPECT_GE(button->y(), grid->geometry().bottom());
    EXPECT_GE(grid->height(), 60);
    // Made its design size again, the controls return to their design places.
    form.resize(1000, 640);
    EXPECT_EQ(grid->geometry(), QRect(10, 60, 980, 530));
    EXPECT_EQ(button->y(), 600);
}

TEST(ScreenFit, AChildWindowOpenedOverAMaximisedOneOpensNormal)
{
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    QMdiSubWindow* first = area.addSubWindow(new QLabel(QStringLiteral("first")));
    first->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(first->isMaximized());

    QMdiSubWindow* second = area.addSubWindow(new QLabel(QStringLiteral("second")));
    ShowChildWindowNormal(second);
    QApplication::processEvents();
    EXPECT_FALSE(second->isMaximized());
    EXPECT_TRUE(second->isVisible());
    // The area still maximises a window switched to later, as it does by itself.
    EXPECT_FALSE(area.testOption(QMdiArea::DontMaximizeSubWindowOnActivation));
}
