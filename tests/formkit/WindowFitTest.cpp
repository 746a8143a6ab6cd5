// Opening sizes of windows with grids: a window grows until its grids show every
// column, never beyond its room, and is moved inside the room.
#include "formkit/WindowFit.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// The member order matters: the grid is created as a child of frame, which deletes it, so frame
// must be declared first. The view only refers to the model and does not own it.
struct Window {
    QWidget frame;
    QTableView* grid = new QTableView(&frame);
    QStandardItemModel model{1, 6};

    explicit Window(int columnWidth, bool stretchLast = false)
    {
        (new QVBoxLayout(&frame))->addWidget(grid);
        grid->setModel(&model);
        grid->horizontalHeader()->setStretchLastSection(stretchLast);
        // The columns exist only once the model is set, so their widths come after it.
        for (int c = 0; c < model.columnCount(); ++c)
            grid->setColumnWidth(c, columnWidth);
        frame.setGeometry(100, 50, 320, 240);
        frame.show();
    }
    // Compares the sum of the column widths with the viewport, which leaves out the row header and
    // any scroll bar.
    bool showsEveryColumn() const { return grid->horizontalHeader()->length() <= grid->viewport()->width(); }
};

} // namespace

TEST(WindowFit, AWindowGrowsUntilItsGridsShowEveryColumnWithinItsRoom)
{
    struct Case {
        int columnWidth;
        int roomWidth;
        bool showsAll;
    } cases[] = {{150, 2000, true}, {150, 600, false}, {20, 2000, true}};
    // Six columns of 150 need 900 pixels: they fit a room of 2000 but not one of 600. Six of 20
    // need 120, which the opening width of 320 already holds.
    for (const Case& c : cases) {
        Window w(c.columnWidth);
        const QRect room(0, 0, c.roomWidth, 900);
        FitWindowToGrids(&w.frame, room);
        EXPECT_EQ(w.showsEveryColumn(), c.showsAll) << c.columnWidth << " in " << c.roomWidth;
        // The window starts at x = 100, so filling a room 600 wide also means moving to x = 0.
        EXPECT_TRUE(room.contains(w.frame.frameGeometry())) << c.columnWidth << " in " << c.roomWidth;
        if (!c.showsAll)
            EXPECT_EQ(w.frame.frameGeometry().width(), c.roomWidth) << "the whole room";
        if (c.columnWidth * 6 < 320)
            EXPECT_EQ(w.frame.width(), 320) << "a window that shows its grid keeps its size";
    }
}

TEST(WindowFit, AStretchedLastColumnAndAMaximisedWindowAreLeftAlone)
{
    Window stretched(20, true);
    FitWindowToGrids(&stretched.frame, QRect(0, 0, 2000, 900));
    EXPECT_EQ(stretched.frame.width(), 320);

    Window maximised(150);
    maximised.frame.setWindowState(Qt::WindowMaximized);
    // The width is read after maximising, so the check holds whatever size the platform gave the
    // window.
    const int width = maximised.frame.width();
    FitWindowToGrids(&maximised.frame, QRect(0, 0, 2000, 900));
    EXPECT_EQ(maximised.frame.width(), width);
}
