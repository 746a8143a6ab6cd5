// The add-mode dialog, the first step of entering new assets: one asset, or a
// batch of like assets with a number of copies. Confirming hands over to the
// asset entry form in add mode, set up for that choice; the dialog itself
// returns nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace temvora {

// What the add-mode dialog asks of the asset entry form.
struct AssetEntryRequest {
    int formOprClass = 1; // inPPFormOprClass: 1 new asset
    qint16 addNum = 1;    // inPPAddNum: copies (the entry form takes 0 or less as 1)
    bool batch = false;   // the entry form's batch option is chosen
};

// Opens the entry form for a request, modally over parent, and returns when it
// closes. The program's opener makes the registered "frm_Bus_AssetsStockNew"
// and hands it the request as the properties "inPPFormOprClass", "inPPAddNum"
// and "inPPBatch"; tests put their own in its place.
using AssetEntryOpener = std::function<void(const AssetEntryRequest& request, QWidget* parent)>;
// Replaces the opener; returns the previous one. An empty opener restores the
// program's own.
AssetEntryOpener SetAssetEntryOpener(AssetEntryOpener opener);
// Whether an entry form can be opened (a test's opener, or a registered form).
bool AssetEntryAvailable();

// The copy count a count box's text gives: leading blanks skipped, the longest
// leading part that reads as a number (0 when none), rounded to the nearest whole
// number with halves to the even neighbour, and held within -32768..32767.
qint16 AddCountFromText(const QString& text);

// What a new asset cannot be saved without and an account set may not have yet
// (a new formal set has none): its category, storage site and department, each
// chosen from base data. The sentence the operator is told before anything is
// typed, naming what is missing and the menu item that adds it, in the run's
// language; empty when everything is there, or when it could not be read (the
// entry form then reads it and says so itself).
QString MissingAssetBaseDataMessage();

// The dialog does not open on an account set without that base data: the operator
// is told what is missing and where to add it (the window's load is marked failed).
class frm_bus_AssetNewMode : public QDialog {
    Q_OBJECT
public:
    explicit frm_bus_AssetNewMode(QWidget* parent = nullptr);

    QGroupBox* Frame1() const { return frame_; }
    QRadioButton* optAddType(int index) const { return index == 0 ? single_ : batch_; }
    QLineEdit* txtfNumber() const { return number_; }
    QPushButton* imgEnter() const { return enter_; }
    QPushButton* imgCancel() const { return cancel_; }

    // The request a confirm would hand over now.
    AssetEntryRequest request() const;

    // Closes the dialog and opens the entry form for the current choice.
    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCountBox();

    QGroupBox* frame_ = nullptr;
    QRadioButton* single_ = nullptr;
    QRadioButton* batch_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* enter_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace temvora
