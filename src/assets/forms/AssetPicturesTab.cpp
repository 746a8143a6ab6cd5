/*
 * Shows five pictures on tab pages and keeps the state of each slot in its label: the pixmap is
 * what the operator sees, the tool tip is the path of the file behind it. Loading checks and
 * decodes the chosen file, writes the same bytes to a cache file and changes the slot last, so a
 * failure on the way leaves the old picture in place. The cache paths gather in one list until the
 * destructor removes them or takeCacheFiles hands over those still shown. Viewing reads the
 * picture again from the slot's path, not from the scaled label.
 */
#include "assets/forms/AssetPicturesTab.h"

#include "assets/frm_Bus_AssetStockPicView.h"
#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "formkit/CommandButton.h"
#include "formkit/Theme.h"
#include "register/PictureCache.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

namespace temvora {

namespace {

// One chooser shared by all frames, created on first use; while it is empty, the real dialog is
// used.
AssetPicturesTab::FileChooser& fileChooser()
{
    static AssetPicturesTab::FileChooser chooser;
    return chooser;
}

// The dialog reports a cancel as an empty path, which becomes "nothing" here; a replacement
// chooser's answer is passed on unchanged.
std::optional<QString> chooseFile(QWidget* parent, const QString& filter, const QString& lastFile)
{
    if (fileChooser())
        return fileChooser()(parent, filter, lastFile);
    const QString path = ChooseOpenFile(parent, QString(), lastFile, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString unreadableText(const QString& path)
{
    return IsEnglish ? QStringLiteral("The file \"%1\" cannot be read as a JPG picture; the picture shown is kept.").arg(path)
                     : QStringLiteral("文件“%1”不是可读的JPG图片，原图片保持不变。").arg(path);
}

QString tooLargeText(const QString& path)
{
    return IsEnglish ? QStringLiteral("The picture file \"%1\" is larger than 20 MB; the picture shown is kept.").arg(path)
                     : QStringLiteral("图片文件“%1”超过20MB，原图片保持不变。").arg(path);
}

void warn(const QString& text, QWidget* parent)
{
    MessageRequest request;
    request.text = text;
    request.icon = MsgIcon::Exclamation;
    request.parent = parent;
    ShowMessage(request);
}

} // namespace

AssetPicturesTab::AssetPicturesTab(Host host, QWidget* parent) : QGroupBox(parent), host_(host)
{
    setObjectName(QStringLiteral("Frame6"));
    setProperty("Tag", QStringLiteral("[20236]"));
    setTitle(LoadResText(QStringLiteral("[20236]"), QStringLiteral("资产图片")));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab2"));
    tabs_->setUsesScrollButtons(false); // all five pages stay in sight
    // Slots count from 1 and the array from 0. The first label has no number in its name, so the
    // names run imgfPicture, imgfPicture2 to imgfPicture5.
    for (int slot = 1; slot <= 5; ++slot) {
        auto* page = new QWidget(tabs_);
        auto* image = new QLabel(page);
        image->setObjectName(slot == 1 ? QStringLiteral("imgfPicture") : QStringLiteral("imgfPicture%1").arg(slot));
        image->setProperty("Tag", QStringLiteral("|save|enabled|cls|"));
        image->setScaledContents(true); // a slot shows the whole picture; the viewer shows it at natural size
        image->setMinimumSize(160, 120);
        image->setFrameShape(QFrame::StyledPanel);
        image->setAlignment(Qt::AlignCenter);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(4, 4, 4, 4);
        pageLayout->addWidget(image);
        tabs_->addTab(page, (IsEnglish ? QStringLiteral("Picture%1") : QStringLiteral("图片%1")).arg(slot));
        slots_[slot - 1] = image;
    }

    upload_ = MakeCommandButton(this, QStringLiteral("imgUpLoad"), IsEnglish ? QStringLiteral("Load") : QStringLiteral("上传"),
                                QStringLiteral("open.png"));
    delete_ = MakeCommandButton(this, QStringLiteral("imgPicDelete"),
                                IsEnglish ? QStringLiteral("Clear") : QStringLiteral("清除"), QStringLiteral("delete.png"));
    view_ = MakeCommandButton(this, QStringLiteral("imgPicView"), IsEnglish ? QStringLiteral("View") : QStringLiteral("查看"),
                              QStringLiteral("view.png"));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : {upload_, delete_, view_}) {
        b->setMinimumSize(68, 24);
        buttons->addWidget(b);
    }
    // The stretch takes the spare height, so the buttons stay together at the top.
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    SetFrameBackColor(this);
    SetTabTheme(tabs_);

    connect(upload_, &QPushButton::clicked, this, &AssetPicturesTab::uploadPicture);
    connect(delete_, &QPushButton::clicked, this, &AssetPicturesTab::clearPicture);
    connect(view_, &QPushButton::clicked, this, &AssetPicturesTab::viewPicture);
}

// Files handed over by takeCacheFiles are no longer in the list, so they outlive the frame.
AssetPicturesTab::~AssetPicturesTab()
{
    RemoveCacheFiles(cacheFiles_);
}

QLabel* AssetPicturesTab::imgfPicture(int slot) const
{
    return slot >= 1 && slot <= 5 ? slots_[slot - 1] : nullptr;
}

// Page index 0 is slot 1; the tab box reports -1 when it has no current page, which becomes 0.
int AssetPicturesTab::currentSlot() const
{
    const int index = tabs_->currentIndex();
    return index >= 0 && index < 5 ? index + 1 : 0;
}

// Slot 0 has no label and gives an empty path, so the result of currentSlot can be passed in
// unchecked.
QString AssetPicturesTab::picturePath(int slot) const
{
    const QLabel* image = imgfPicture(slot);
    return image ? image->toolTip() : QString();
}

QString AssetPicturesTab::jpgFilter()
{
    return IsEnglish ? QStringLiteral("JPG pictures (*.jpg *.JPG *.jpeg *.JPEG)")
                     : QStringLiteral("JPG图片(*.jpg *.JPG *.jpeg *.JPEG)");
}

// Returns the chooser it replaces so that the caller can put it back; setting an empty function
// brings back the real dialog.
AssetPicturesTab::FileChooser AssetPicturesTab::SetFileChooser(FileChooser chooser)
{
    FileChooser previous = fileChooser();
    fileChooser() = std::move(chooser);
    return previous;
}

// The slot must be 1 to 5, as the label is used without a check. Path and pixmap are set together
// so that the file to be saved matches the picture shown; an empty path with a null image empties
// the slot.
void AssetPicturesTab::setSlot(int slot, const QString& path, const QImage& picture)
{
    QLabel* image = imgfPicture(slot);
    image->setToolTip(path);
    image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

bool AssetPicturesTab::loadFile(const QString& path)
{
    const int slot = currentSlot();
    if (slot == 0)
        return false;
    const QFileInfo info(path);
    // Only a regular file: a device or pipe chosen by name would hang the read.
    if (!info.isFile()) {
        warn(unreadableText(path), this);
        return false;
    }
    // Tested before the read, so an oversized file is not pulled into memory. The limit is
    // 20971520 bytes, and a file of exactly that size still passes.
    if (info.size() > MaxPictureBytes) {
        warn(tooLargeText(path), this);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(unreadableText(path), this);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QImage picture;
    // A byte count that differs from the size seen above means the read was cut short or the file
    // changed meanwhile, so it is refused like an undecodable one.
    if (bytes.size() != info.size() || !picture.loadFromData(bytes, "JPG")) {
        warn(unreadableText(path), this);
        return false;
    }
    // The save reads the slot's file again; a private copy keeps it what was shown.
    const QString copy = WritePictureCacheFile(bytes, QString(), slot);
    if (copy.isEmpty())
        return false; // the cache could not be written; that was shown
    // A copy that this one replaces stays in the list; it is removed by takeCacheFiles or by the
    // destructor.
    cacheFiles_.append(copy);
    setSlot(slot, copy, picture);
    emit changed();
    return true;
}

void AssetPicturesTab::uploadPicture()
{
    if (currentSlot() == 0)
        return;
    // A replacement chooser may answer with an empty path instead of nothing, so both count as a
    // cancel.
    const std::optional<QString> chosen = chooseFile(this, jpgFilter(), lastFile_);
    if (!chosen || chosen->isEmpty())
        return;
    // Remembered before the load, so the dialog gets this file as its last one even when it is
    // refused.
    lastFile_ = *chosen;
    loadFile(*chosen);
}

// The last file is forgotten even when there is no current slot; changed() is emitted only when a
// slot was emptied.
void AssetPicturesTab::clearPicture()
{
    const int slot = currentSlot();
    lastFile_.clear();
    if (slot == 0)
        return;
    setSlot(slot, QString(), QImage());
    emit changed();
}

// Unlike clearPicture this emits no changed(), because the host resets the frame here and not the
// operator. The cache files stay listed for later removal.
void AssetPicturesTab::clearSlots()
{
    lastFile_.clear();
    for (int slot = 1; slot <= 5; ++slot)
        setSlot(slot, QString(), QImage());
}

void AssetPicturesTab::viewPicture()
{
    const QString path = picturePath(currentSlot());
    QImage picture;
    // A file that is missing or unreadable leaves the picture null, the same as an empty slot;
    // each host type then treats that case its own way.
    if (!path.isEmpty())
        picture.load(path);
    if (host_ == Host::AttachedDialog) {
        if (picture.isNull())
            return; // the dialog passes an unloadable picture over silently
        frm_Bus_AssetStockPicView viewer(window());
        viewer.setPicture(picture);
        viewer.exec();
        return;
    }
    QWidget* form = window();
    // window() returns the frame itself when it stands alone, and then there is no form to hide.
    // The flag also remembers whether the form was visible, so that only a form hidden here is
    // shown again.
    const bool hide = form && form != this && form->isVisible();
    // Hidden as a plain window: hiding a dialog through its own setVisible would end
    // its modal run, and the entry form would close behind the viewer.
    if (hide)
        form->QWidget::setVisible(false);
    frm_Bus_AssetStockPicView viewer(hide ? nullptr : form);
    viewer.setPicture(picture);
    viewer.exec();
    if (hide)
        form->show();
}

// If A is loaded into slot 1 and then replaced by B, A is deleted and B is returned. Paths that
// the host put into a slot itself are not in the list, so they are neither returned nor deleted.
QStringList AssetPicturesTab::takeCacheFiles()
{
    QStringList shown;
    QStringList dropped;
    for (const QString& file : cacheFiles_) {
        bool inSlot = false;
        for (int slot = 1; slot <= 5; ++slot)
            inSlot = inSlot || picturePath(slot) == file;
        (inSlot ? shown : dropped).append(file);
    }
    RemoveCacheFiles(dropped); // pictures loaded and then replaced or cleared
    // Emptied so that the destructor does not delete files that now belong to the caller.
    cacheFiles_.clear();
    return shown;
}

} // namespace temvora
