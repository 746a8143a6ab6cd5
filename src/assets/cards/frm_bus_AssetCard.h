// The ordinary asset card: the selected assets one at a time with their basic
// data, photo, transfer history and repair history. The card only reads.
#pragma once

#include "assets/cards/AssetCardDialog.h"
#include "register/AssetCollection.h"

#include <QRect>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace temvora {

// The photo frames, in pixels within Frame1 (the design's twips / 15).
inline const QRect kCardPortraitFrame{392, 24, 160, 205};
inline const QRect kCardLandscapeFrame{347, 73, 213, 160};

class frm_bus_AssetCard : public AssetCardDialog {
    Q_OBJECT
public:
    explicit frm_bus_AssetCard(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkPrint = nullptr;
    QLabel* imgfPicture = nullptr;
    QLineEdit* field(const QString& column) const; // "fBarCode" -> txtfBarCode
    bool portrait() const { return portrait_; }

protected:
    void showCard() override;
    void setPrintInputs(QWidget* form) override;

private:
    bool portrait_ = false;
    cls_Bus_AssetsStock assets_;
};

} // namespace temvora
