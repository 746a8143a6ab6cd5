// Detaching every attached asset and component of one main asset: the main asset
// in the upper grid, what is attached to it in the lower one, saved by SaveDetach.
#pragma once

#include "assets/batch/AssetOperationForm.h"

namespace temvora {

class frm_Bus_AssetsSplitMain : public AssetOperationForm {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsSplitMain(QWidget* parent = nullptr);

    // Fills both grids for the main asset.
    void LoadMain(const QString& assetId);

protected:
    bool validate(int state) override;
    bool save() override;
    void addAssetIds(const QStringList& ids) override;
    void reduceSubClicked() override;
};

} // namespace temvora
