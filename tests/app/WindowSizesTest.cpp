// The opening sizes of the list, report and batch windows, opened from the real
// main window's menu on the demonstration set: each shows every column of its
// grids at their widths, or takes the whole width of the main window's work area,
// and lies inside that area. Every window of the program opens whole on the
// smallest screen an office has (a work area of 1280 x 680), and a window opened
// while another is maximised opens normal and centred.
#include "MainWindowDbTest.h"
#include "MessageRecorder.h"
#include "ScreenRun.h"
#include "WhenShown.h"

#include "core/Globals.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "formkit/ScreenFit.h"
#include "shell/mainwindow/mFrmMain.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QTableView>

using namespace temvora;

namespace {

class WindowSizesTest : public test::MainWindowDbTest {
protected:
    // What keeps a window from showing its grids: an empty text when nothing does.
    static std::string fault(const QWidget* window, const QRect& area)
    {
        const QRect placed = window->isWindow() ? window->frameGeometry() : window->geometry();
        if (!area.contains(placed))
            return "lies outside the work area";
        const bool wholeWidth = placed.width() >= area.width() - 1;
        for (const QTableView* grid : window->findChildren<QTableView*>()) {
            if (!grid->isVisible())
                continue;
            const int columns = grid->horizontalHeader()->length();
            if (columns > grid->viewport()->width() && !wholeWidth)
                return "grid " + grid->objectName().toStdString() + " shows " +
                       std::to_string(grid->viewport()->width()) + " of " + std::to_string(columns) + " pixels";
        }
        return {};
    }
};

} // namespace

TEST_P(WindowSizesTest, ListAndReportWindowsShowTheirColumns)
{
    test::MessageRecorder boxes;
    mFrmMain main;
    main.showNormal();
    main.setGeometry(20, 20, 1600, 1100);
    QApplication::processEvents();
    const QRect area = main.mdiArea()->viewport()->rect();

    // Child windows of the work area.
    for (const char* item : {"mnuWarrantyReminder", "mnuOldReg", "mnuAssetsStockBatchUpdate", "mnuAssetsSplitSingle",
                             "mnuAssetsSplitMain", "mnuExpendableSeek", "mnuExpStockSummaryReport",
                             "mnuExpRukuSummaryReport", "mnuExpChukuDetailReport"}) {
        main.menuItem(QLatin1String(item))->trigger();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr) << item;
        EXPECT_EQ(fault(sub, area), "") << item;
        // The form keeps the size it gave itself where that shows its grids.
        EXPECT_GE(sub->widget()->height(), 500) << item;
        sub->close();
        QApplication::processEvents();
    }

    // Separate windows, placed within the main window.
    main.menuItem(QStringLiteral("mnuImportUFIDA"))->trigger();
    QWidget* ufida = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmImportUFIDA1") && w->isVisible())
            ufida = w;
    ASSERT_NE(ufida, nullptr);
    EXPECT_EQ(fault(ufida, main.geometry()), "");
    ufida->close();

    std::string army = "not shown";
    test::whenShown<QDialog>([&](QDialog* dialog) {
        army = fault(dialog, main.geometry());
        dialog->reject();
    });
    main.menuItem(QStringLiteral("mnuImportArmy"))->trigger();
    EXPECT_EQ(army, "");
}

namespace {

// The work area of the smallest office screen: 1366 x 768 less the panel, and
// 1920 x 1080 at 150 %.
const QSize SmallWorkArea(1280, 680);
// What a window manager's title bar and borders take beyond the window's own
// rectangle, at most.
const QSize FrameAllowance(12, 36);

// What keeps a window from being whole in room: an empty text when nothing does.
std::string notWhole(QWidget* window, const QRect& room)
{
    const bool child = qobject_cast<QMdiSubWindow*>(window) != nullptr;
    const QRect placed = child ? window->geometry() : window->frameGeometry();
    if (!room.contains(placed))
        return "lies at " + std::to_string(placed.x()) + "," + std::to_string(placed.y()) + " " +
               std::to_string(placed.width()) + "x" + std::to_string(placed.height()) + ", outside the room";
    const QSize need = NeededSize(window) + (child ? QSize() : FrameAllowance);
    if (need.width() > room.width() || need.height() > room.height())
        return "needs " + std::to_string(need.width()) + "x" + std::to_string(need.height());
    QWidget* form = child ? static_cast<QMdiSubWindow*>(window)->widget() : window;
    const QSize squeezed = NeededSize(form);
    if (form->width() < squeezed.width() || form->height() < squeezed.height())
        return "its controls are squeezed";
    return {};
}

} // namespace

TEST_P(WindowSizesTest, EveryWindowOpensWholeOnTheSmallestOfficeScreen)
{
    // At 100 % and at 150 %, whose fonts take other sizes.
    if (!test::OnScreens({{SmallWorkArea, 1.0}, {SmallWorkArea, 1.5}}))
        return;
    test::MessageRecorder boxes;
    mFrmMain main;
    main.showMaximized();
    QApplication::processEvents();
    const QRect screen = ScreenWorkArea(&main);
    ASSERT_EQ(screen.size(), SmallWorkArea);
    const QRect area = main.mdiArea()->viewport()->rect();
    // A window that opens a dialog of its own as it is shown gets it answered.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    dismiss.start(200);
    int checked = 0;
    for (const FormEntry& entry : FormRegistry::instance().entries()) {
        SCOPED_TRACE(entry.name.toStdString());
        if (entry.kind == FormKind::MdiChild) {
            QWidget* form = main.openForm(entry.name, OpenKind::NewAlways);
            if (!form)
                continue; // a window that needs what its caller gives it
            QApplication::processEvents();
            auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(notWhole(sub, area), "");
            delete sub;
        } else {
            bool failed = false;
            QPointer<QWidget> form = FormRegistry::instance().create(entry.name, &main, &failed);
            if (!form)
                continue;
            if (!form->isWindow())
                form->setParent(&main, form->windowFlags() | Qt::Dialog);
            form->show();
            QApplication::processEvents();
            if (form) {
                EXPECT_EQ(notWhole(form, screen), "");
                delete form.data();
            }
        }
        ++checked;
        QApplication::processEvents();
    }
    EXPECT_GT(checked, 100);
}

TEST_P(WindowSizesTest, AWindowOpenedOverAMaximisedOneOpensNormalWholeAndCentred)
{
    test::MessageRecorder boxes;
    mFrmMain main;
    main.showNormal();
    main.setGeometry(0, 0, SmallWorkArea.width(), SmallWorkArea.height());
    QApplication::processEvents();
    const QRect area = main.mdiArea()->viewport()->rect();
    main.menuItem(QStringLiteral("mnuAssetsStock"))->trigger();
    QMdiSubWindow* maximised = main.mdiArea()->activeSubWindow();
    ASSERT_NE(maximised, nullptr);
    maximised->showMaximized();
    QApplication::processEvents();

    // The lists open one over the other, each left open as the next one opens.
    for (const char* item : {"mnuAssetMove", "mnuAssetLend", "mnuRepair", "mnuSearch"}) {
        main.menuItem(QLatin1String(item))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr) << item;
        ASSERT_NE(sub, maximised) << item;
        EXPECT_FALSE(sub->isMaximized()) << item;
        EXPECT_TRUE(area.contains(sub->geometry())) << item;
        const QPoint off = sub->geometry().center() - area.center();
        EXPECT_LE(off.manhattanLength(), 2) << item << " is not centred";
    }
    EXPECT_TRUE(maximised->isMaximized());
    EXPECT_EQ(maximised->geometry(), area);

    // A window the program opens maximised fills the area.
    main.menuItem(QStringLiteral("mnuAssetYearReport"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* year = main.mdiArea()->activeSubWindow();
    ASSERT_NE(year, nullptr);
    EXPECT_TRUE(year->isMaximized());
    EXPECT_EQ(year->geometry(), area);
}

TEMVORA_INSTANTIATE_DB_TEST(WindowSizesTest);
