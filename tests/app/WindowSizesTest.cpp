// The opening sizes of the list, report and batch windows, opened from the real
// main window's menu on the demonstration set: each shows every column of its
// grids at their widths, or takes the whole width of the main window's work area,
// and lies inside that area.
#include "MessageRecorder.h"
#include "ProgramWindows.h"
#include "WhenShown.h"

#include "shell/mainwindow/mFrmMain.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

using namespace temvora;

namespace {

class WindowSizesTest : public test::ProgramWindowsTest {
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

TEMVORA_INSTANTIATE_DB_TEST(WindowSizesTest);
