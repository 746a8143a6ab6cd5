// The asset picture viewer offscreen: where the picture sits, what resizing moves,
// and printing through the printer dialog (cancel, success, failure).
#include "MessageRecorder.h"
#include "WhenShown.h"
#include "assets/frm_Bus_AssetStockPicView.h"
#include "reportdef/PrinterDialog.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace temvora {
namespace {

// Checks the picture viewer with one-colour images made in memory: its layout from the widgets'
// positions, its printing from the message boxes and the file left on disk. No real printer dialog
// opens, because PrinterDialogScope puts a scripted function in its place for the length of a
// test. The last test goes through ShowAssetPicture instead of building the viewer itself.
QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Swaps the printer dialog function for the life of the object. The destructor puts the former one
// back even when a failed ASSERT leaves the test early.
class PrinterDialogScope {
public:
    explicit PrinterDialogScope(PrinterDialogFunction f) : previous_(SetPrinterDialog(std::move(f))) {}
    ~PrinterDialogScope() { SetPrinterDialog(previous_); }

private:
    PrinterDialogFunction previous_;
};

TEST(AssetPictureViewer, PlacesPictureAgainstOuterSizeOrAtDesignPlace)
{
    struct Case {
        QSize picture;
        // Each axis is decided by itself, so a picture too wide but low enough is still centred
        // vertically.
        bool centredX, centredY;
    } cases[] = {
        {{100, 80}, true, true},
        {{2000, 80}, false, true},
        {{100, 1500}, true, false},
        {{2000, 1500}, false, false},
    };
    for (const Case& c : cases) {
        frm_Bus_AssetStockPicView viewer;
        viewer.setPicture(solid(c.picture.width(), c.picture.height()));
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        const QSize outer = viewer.frameGeometry().size();
        QLabel* box = viewer.imgfPicture();
        EXPECT_EQ(box->size(), c.picture) << "never stretched";
        // The centring counts the window's frame, not just its inside. In a frame 700 wide, a
        // picture of 100 would sit at (700 - 100) / 2 = 300; one that is too wide starts at 17.
        EXPECT_EQ(box->x(), c.centredX ? (outer.width() - c.picture.width()) / 2 : 17);
        EXPECT_EQ(box->y(), c.centredY ? (outer.height() - c.picture.height()) / 2 : 13);
    }
}

TEST(AssetPictureViewer, ResizingMovesButtonsNotPicture)
{
    frm_Bus_AssetStockPicView viewer;
    viewer.setPicture(solid(120, 90));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QPoint picture = viewer.imgfPicture()->pos();
    const QPoint print = viewer.imgPrint()->pos();
    const QPoint close = viewer.imgClose()->pos();
    viewer.resize(viewer.width() + 100, viewer.height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(viewer.imgfPicture()->pos(), picture);
    // The buttons follow the 60 added to the height and ignore the 100 added to the width.
    EXPECT_EQ(viewer.imgPrint()->pos(), print + QPoint(0, 60));
    EXPECT_EQ(viewer.imgClose()->pos(), close + QPoint(0, 60));
}

TEST(AssetPictureViewer, PrintsThroughChosenPrinterAndCancelIsSilent)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
    bool cancel = true;
    QString target = pdf;
    // The lambda reads cancel and target by reference, so the steps below change its answer
    // without installing it again. Both are declared before the scope and so outlive it.
    PrinterDialogScope scope([&](QPrinter& printer, QWidget*) {
        if (cancel)
            return false;
        // Printing goes to a PDF file, which lets the test see the result without a printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    test::MessageRecorder boxes;
    frm_Bus_AssetStockPicView viewer;
    viewer.setPicture(solid(200, 150));

    QTest::mouseClick(viewer.imgPrint(), Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << "a cancelled printer dialog says nothing";
    EXPECT_FALSE(QFile::exists(pdf));

    cancel = false;
    QTest::mouseClick(viewer.imgPrint(), Qt::LeftButton);
    EXPECT_TRUE(boxes.contains(QStringLiteral("图片已打印！")));
    QFileInfo printed(pdf);
    EXPECT_TRUE(printed.exists());
    EXPECT_GT(printed.size(), 0);

    // Drops the success message of the step before, so that the count of 1 below is the failure's
    // own box.
    boxes.clear();
    // The folders in this path do not exist, so the output file cannot be created.
    target = dir.filePath(QStringLiteral("missing/folder/picture.pdf"));
    QTest::mouseClick(viewer.imgPrint(), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.contains(QStringLiteral("图片已打印！"))) << "a failed print is not reported as printed";
}

TEST(AssetPictureViewer, EmptyPathOpensEmptyAndCloseButtonCloses)
{
    bool shownEmpty = false;
    // The callback has to be registered before the viewer opens. It closes the viewer itself, and
    // shownEmpty stays false if no viewer appears.
    test::whenShown<frm_Bus_AssetStockPicView>([&](frm_Bus_AssetStockPicView* viewer) {
        shownEmpty = viewer->picture().isNull() && viewer->imgfPicture()->size().isEmpty();
        QTest::mouseClick(viewer->imgClose(), Qt::LeftButton);
    });
    ShowAssetPicture(QString(), nullptr);
    EXPECT_TRUE(shownEmpty);
}

} // namespace
} // namespace temvora
