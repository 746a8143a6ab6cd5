// The asset picture viewer: one picture of an asset in a window of its own, at the
// picture's natural size (never stretched, no scroll bars: a picture larger than
// the window is cut by its edge), centred against the window's outer size when it
// is smaller, and printed on a printer the operator chooses. The print and close
// buttons follow the window's bottom edge; the picture stays where it was placed.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace temvora {

class AnchorResizer;

class frm_Bus_AssetStockPicView : public QDialog {
    Q_OBJECT
public:
    explicit frm_Bus_AssetStockPicView(QWidget* parent = nullptr);

    // The picture shown (an empty image shows nothing).
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    QLabel* imgfPicture() const { return imgfPicture_; }
    QPushButton* imgPrint() const { return imgPrint_; }
    QPushButton* imgClose() const { return imgClose_; }

    // Prints the picture after the printer dialog (a cancelled dialog prints
    // nothing and says nothing); a failure is shown and the viewer stays open.
    void printPicture();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placePicture();

    QImage picture_;
    QLabel* imgfPicture_ = nullptr;
    QPushButton* imgPrint_ = nullptr;
    QPushButton* imgClose_ = nullptr;
};

// Shows the picture of the file at path (an empty or unreadable path: an empty
// viewer) modally over parent.
void ShowAssetPicture(const QString& path, QWidget* parent);

} // namespace temvora
