// Merging two or more assets into one new asset: the sources in the upper grid,
// the preview of the merged asset in the lower one, saved by SaveMerge. The form
// stays open after a merge and shows the new asset's id and barcode.
#pragma once

#include "assets/batch/AssetOperationForm.h"

namespace temvora {

class frm_Bus_AssetsMerge : public AssetOperationForm {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsMerge(QWidget* parent = nullptr);

    // Appends the asset to the sources and its value to the preview.
    void LoadMe(const QString& assetId);
    // Adds the chosen ids (by 50 per look-up), passing over those already listed.
    void addAssetIds(const QStringList& ids) override;

protected:
    bool validate(int state) override;
    bool save() override;
    void reduceSubClicked() override;
};

} // namespace temvora
