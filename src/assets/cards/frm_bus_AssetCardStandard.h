// The national-standard asset card: each asset on the sheet of its card type
// (one tab per type, only the current asset's enabled), the histories beside it,
// and extension values typed on the sheet stored at once.
#pragma once

#include "assets/cards/AssetCardDialog.h"
#include "assets/cards/mod_AssetCardStandard.h"

#include <QHash>
#include <array>

class QGroupBox;

namespace temvora {

class frm_bus_AssetCardStandard : public AssetCardDialog {
    Q_OBJECT
public:
    explicit frm_bus_AssetCardStandard(QWidget* parent = nullptr);

    QTabWidget* SSTabCard = nullptr;
    std::array<QGroupBox*, 11> frmInfo{};
    std::array<SpreadGrid*, 11> fpSpreadAssetStyle{};
    int cardType() const { return cardType_; }
    // The extension texts saved on this card, by asset id (the recordset is
    // read-only, so a later drawing or printout takes them from here).
    const CardRowOverlay* savedOf(const QString& assetId) const;

    // A cell of sheet index changed: the sheet's extension values are stored.
    void SheetChanged(int index);

protected:
    void showCard() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setPrintInputs(QWidget* form) override;

private:
    // The card's value columns share the sheet's spare width on screen, so the
    // card fills its frame; the printed card keeps its own widths.
    void spreadAcross(int index);
    // Grows the window until the largest card type fits its frame.
    void fitLargestCard();

    bool fitted_ = false;
    int cardType_ = 99;
    bool drawing_ = false;
    QHash<QString, CardRowOverlay> saved_;
};

} // namespace temvora
