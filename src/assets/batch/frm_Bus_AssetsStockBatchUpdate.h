// Setting chosen attributes to chosen values over many assets: the assets in one
// list, the changes in another, saved by SaveFieldChanges. Removed rows stay in
// the lists, hidden, and are skipped.
#pragma once

#include "assets/batch/BatchFieldUpdate.h"
#include "assets/batch/BatchFormParts.h"

#include <QWidget>

class QLabel;

namespace temvora {

class uclProgressWithCaption;

// The assets in fpSpread1, the changes in fpSpread2.
class frm_Bus_AssetsStockBatchUpdate : public QWidget, public AssetGridFrames {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsStockBatchUpdate(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;

    // Appends the assets of the ids (read by 50), passing over those visible already.
    void addAssetIds(const QStringList& ids);
    // Adds a change as the attribute dialog gave it; false (with the message shown)
    // when it is refused.
    bool addChange(assetbatch::FieldChange change);
    // The save as the toolbar runs it (closeAfter) or as Ctrl+Enter does.
    void Toolbar1_ButtonClick(const QString& key);
    bool saveChanges(bool closeAfter);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void removeRow(SpreadGrid* grid);
    std::vector<assetbatch::FieldChange> visibleChanges() const;
    QStringList visibleAssetIds() const;
    std::vector<assetbatch::FieldChange> changes_;  // one per row of fpSpread2
};

} // namespace temvora
