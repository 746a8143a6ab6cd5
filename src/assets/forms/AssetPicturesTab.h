// The picture frame of the asset forms ("资产图片"): five picture slots on the
// pages "图片1" to "图片5" of a tab box and the three picture buttons beside it
// (load a JPG file into the current slot, clear it, view it at natural size in
// the picture viewer, which also prints it).
//
// A slot is an image label (imgfPicture, imgfPicture2 .. imgfPicture5, Tag
// "|save|enabled|cls|") whose tool tip holds the path of the picture file, so
// the host's tag binders (LoadRecordToControls / SaveControlsToRecord with
// "|cls|") carry the slots to and from the record's dfPicture .. dfPicture5 like
// any other control of the host; the frame has no load or save of its own.
//
// A chosen file is copied at once into a picture cache file owned by the frame,
// so the picture that is saved is the one that was shown, even when the chosen
// file changes or vanishes before the save. The frame removes its cache files
// when it goes, unless they were handed to a record (takeCacheFiles) whose life
// then decides.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace temvora {

class AssetPicturesTab : public QGroupBox {
    Q_OBJECT
public:
    // How viewing behaves for the host.
    enum class Host {
        EntryForm,     // the entry form hides while the viewer is open; an empty slot opens an empty viewer
        AttachedDialog // the dialog stays behind the viewer; a slot that does not load opens nothing, silently
    };

    explicit AssetPicturesTab(Host host, QWidget* parent = nullptr);
    ~AssetPicturesTab() override;

    // --- controls -------------------------------------------------------------
    QTabWidget* SSTab2() const { return tabs_; }
    // Slot 1..5 (nullptr outside).
    QLabel* imgfPicture(int slot) const;
    QPushButton* imgUpLoad() const { return upload_; }
    QPushButton* imgPicDelete() const { return delete_; }
    QPushButton* imgPicView() const { return view_; }

    // --- slots ----------------------------------------------------------------
    // The current slot (1..5), or 0 when the tab box shows none.
    int currentSlot() const;
    // The path of a slot's picture file ("" for an empty slot).
    QString picturePath(int slot) const;

    // Loads a JPG file into the current slot (the button without its dialog).
    // False, with a message in the operator's language, when the file is not a
    // readable picture or is too large; the slot then keeps what it showed.
    bool loadFile(const QString& path);
    // The button: the open-file dialog, then loadFile. A cancelled dialog changes nothing.
    void uploadPicture();
    // Empties the current slot.
    void clearPicture();
    // Empties all five slots (a fresh entry: the tag clearing leaves images alone).
    void clearSlots();
    // Shows the current slot's picture in the viewer, modally.
    void viewPicture();

    // The cache files made for chosen pictures that are still shown, handed to
    // the caller (who must see that they are removed, e.g. by putting them into
    // a record's ownedCacheFiles); the frame forgets them.
    QStringList takeCacheFiles();

    // The largest picture file accepted, in bytes.
    static constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;

    // The open-file dialog, behind a replaceable function so that tests choose a
    // file without a screen: the chosen path, or nothing when cancelled.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent, const QString& filter,
                                                             const QString& lastFile)>;
    static FileChooser SetFileChooser(FileChooser chooser);
    // The filter the dialog offers: JPG files whatever the letter case of ".jpg".
    static QString jpgFilter();

signals:
    // A slot was loaded or cleared by the operator.
    void changed();

private:
    void setSlot(int slot, const QString& path, const QImage& picture);

    Host host_;
    QTabWidget* tabs_ = nullptr;
    QLabel* slots_[5] = {};
    QPushButton* upload_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* view_ = nullptr;
    QString lastFile_;
    QStringList cacheFiles_;
};

} // namespace temvora
