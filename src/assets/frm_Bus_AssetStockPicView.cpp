/*
 * Shows one image in a modal dialog at its own size and prints it on request. ShowAssetPicture
 * loads the file, hands the image to setPicture and runs the dialog until it is closed. The image
 * is kept twice: as a pixmap in the label for the screen, and as the QImage that printPicture
 * sends to the printer. setPicture only sizes the label; its position is worked out when the
 * window is shown and each time it is activated, so the picture should be set before the dialog is
 * shown.
 */
#include "assets/frm_Bus_AssetStockPicView.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageHook.h"
#include "formkit/CommandButton.h"
#include "formkit/FormResize.h"
#include "formkit/Theme.h"
#include "grid/PicturePrint.h"
#include "reportdef/PrinterDialog.h"

#include <QEvent>
#include <QLabel>
#include <QPrinter>

namespace temvora {

namespace {
// Design places in screen pixels of a 96 dpi screen (15 twips each).
constexpr int kDesignWidth = 635;  // 9525 twips
constexpr int kDesignHeight = 473; // 7095 twips
// The twips do not divide evenly here: 250 / 15 is 16.67 and becomes 17, and 200 / 15 is 13.33 and
// becomes 13.
constexpr int kPictureLeft = 17;   // 250 twips
constexpr int kPictureTop = 13;    // 200 twips
// The buttons end at 432 + 24 = 456, which leaves 17 pixels below them in the design height of
// 473.
constexpr int kButtonTop = 432;    // 6480 twips
constexpr int kButtonWidth = 68;   // 1020 twips
constexpr int kButtonHeight = 24;  // 360 twips
} // namespace

frm_Bus_AssetStockPicView::frm_Bus_AssetStockPicView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetStockPicView"));
    setWindowTitle(QStringLiteral("资产图片"));
    setModal(true);

    imgfPicture_ = new QLabel(this);
    imgfPicture_->setObjectName(QStringLiteral("imgfPicture"));
    imgfPicture_->setScaledContents(false);
    imgfPicture_->move(kPictureLeft, kPictureTop);
    // The label has no size until setPicture gives it that of an image, so an empty viewer shows
    // only the buttons.
    imgfPicture_->resize(0, 0);

    imgPrint_ = MakeCommandButton(this, QStringLiteral("imgPrint"), IsEnglish ? QStringLiteral("Print") : QStringLiteral("打印"),
                                  QStringLiteral("print.png"));
    imgClose_ = MakeCommandButton(this, QStringLiteral("imgClose"), IsEnglish ? QStringLiteral("Close") : QStringLiteral("关闭"),
                                  QStringLiteral("exit.png"));
    imgPrint_->setGeometry(168, kButtonTop, kButtonWidth, kButtonHeight);   // 2520 twips from the left
    imgClose_->setGeometry(400, kButtonTop, kButtonWidth, kButtonHeight);   // 6000 twips from the left
    imgPrint_->setProperty("Tag", QStringLiteral("#top"));
    imgClose_->setProperty("Tag", QStringLiteral("#top"));
    connect(imgPrint_, &QPushButton::clicked, this, &frm_Bus_AssetStockPicView::printPicture);
    connect(imgClose_, &QPushButton::clicked, this, &QDialog::reject);

    SetFormBackColor(this);
    resize(kDesignWidth, kDesignHeight);
    new AnchorResizer(this);
}

void frm_Bus_AssetStockPicView::setPicture(const QImage& picture)
{
    picture_ = picture;
    if (picture.isNull()) {
        imgfPicture_->clear();
        imgfPicture_->resize(0, 0);
    } else {
        imgfPicture_->setPixmap(QPixmap::fromImage(picture));
        imgfPicture_->resize(picture.size()); // natural size, never stretched
    }
    imgfPicture_->lower(); // the buttons stay above a picture larger than the window, so they can still be clicked
}

// Width and height are judged separately, so a wide, low picture starts at the left margin but is
// centred vertically. With an outer size of 651 x 512 and a picture of 300 x 200 the label goes to
// (175, 156). A picture exactly as large as the window counts as too large and gets the fixed
// margin.
void frm_Bus_AssetStockPicView::placePicture()
{
    const QSize outer = frameGeometry().size();
    const QSize box = imgfPicture_->size();
    QPoint at = imgfPicture_->pos();
    if (outer.width() > box.width())
        at.setX((outer.width() - box.width()) / 2);
    else
        at.setX(kPictureLeft);
    if (outer.height() > box.height())
        at.setY((outer.height() - box.height()) / 2);
    else
        at.setY(kPictureTop);
    imgfPicture_->move(at);
}

void frm_Bus_AssetStockPicView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placePicture();
}

// The outer size can still change when the window system adds the frame, so the picture is placed
// again on activation. A resize alone does not move it; the next activation does.
bool frm_Bus_AssetStockPicView::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        placePicture();
    return QDialog::event(event);
}

void frm_Bus_AssetStockPicView::printPicture()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrinterDialog(printer, this))
        return; // the operator chose not to print
    QString error;
    if (!PrintPicture(picture_, printer, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    ShowMessage(QStringLiteral("图片已打印！"));
}

// An image that fails to load stays null, and setPicture then clears the label. The viewer can
// live on the stack because exec returns only after it is closed.
void ShowAssetPicture(const QString& path, QWidget* parent)
{
    frm_Bus_AssetStockPicView viewer(parent);
    QImage picture;
    if (!path.isEmpty())
        picture.load(path);
    viewer.setPicture(picture);
    viewer.exec();
}

} // namespace temvora
