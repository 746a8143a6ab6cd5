// Splitting one asset into several parts: the source in the upper grid, the parts
// in the lower one (row 1 is the source itself), names, categories and values
// typed there, saved by SaveSplit.
#pragma once

#include "assets/batch/AssetOperationForm.h"

namespace temvora {

class frm_Bus_AssetsSplitSingle : public AssetOperationForm {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsSplitSingle(QWidget* parent = nullptr);

    // Puts the asset into both grids.
    void LoadMe(const QString& assetId);
    // The ids of the new parts of the last successful split.
    QStringList lastNewIds() const { return lastNewIds_; }

protected:
    bool validate(int state) override;
    bool save() override;
    void addAssetIds(const QStringList& ids) override;
    void reduceSubClicked() override;
    void addSub2Clicked() override;
    void reduceSub2Clicked() override;

private:
    void setLoaded(bool loaded);
    void appendPartRow(const QStringList& values);
    QString categoryList_;
    QStringList lastNewIds_;
};

} // namespace temvora
