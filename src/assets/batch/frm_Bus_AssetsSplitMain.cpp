// The detach form over SaveDetach; both grids are laid out by the asset listing.
#include "assets/batch/frm_Bus_AssetsSplitMain.h"

#include "assets/batch/AssetOperations.h"
#include "assets/batch/BatchFormParts.h"
#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

#include <QPushButton>

namespace temvora {

namespace {

// Turns the assets and components attached to one main asset into main assets of their own. Both
// grids are filled from this one report listing with different conditions: the asset itself above,
// the rows naming it as their parent below. A pick goes through addAssetIds to LoadMain, which
// fills both grids; validate wants rows in each, and save passes the main id and the ids of the
// lower rows to SaveDetach.
const QString kListing = QStringLiteral("RS05000010");

// condition is a whole where clause; its ? marks take their values from the list in order.
void fill(SpreadGrid* grid, const QString& condition, const QVariantList& values = {})
{
    ReportFillOptions options;
    FillGridFromReportSet(*grid, kListing, BoundStatement(condition, values), options);
}

} // namespace

frm_Bus_AssetsSplitMain::frm_Bus_AssetsSplitMain(QWidget* parent)
    : AssetOperationForm(
          {.name = "frm_Bus_AssetsSplitMain",
           .caption = "主附资产拆分",
           .upper = "主资产选择",
           .lower = "所属附资产、部件",
           .operation = "拆分",
           .note = "点击拆分后，该主资产所属的附资产或部件将升级为主资产，并取消原有的附属关系。注意，此过程不可逆。",
           .note2 = nullptr,
           .lowerButtons = false,
           .success = "拆分成功",
           // Only assets that something names as its main asset, and not scrapped.
           .pick = " INNER JOIN (Select fParentAssetID as fParentID From tAssetsStock as aa Where fParentAssetID <>'' "
                   "group by fParentAssetID) AS z ON v_AssetsStock.fAssetId = z.fParentID Where fUseStatus<>'3'",
           .pickOne = true,
           .pickNotAddWhere = true},
          parent)
{
    // A condition that is never true lays out the listing's columns without loading a row.
    fill(fpSpread1, QStringLiteral(" where 1=2"));
    fill(fpSpread2, QStringLiteral(" where 1=2"));
    fpSpread1->setLocked(-1, -1, true);
    fpSpread2->setLocked(-1, -1, true);
    cmdDetail->setEnabled(false);
}

void frm_Bus_AssetsSplitMain::addAssetIds(const QStringList& ids)
{
    // The picker is limited to one asset by pickOne, so the first id is the whole choice. The list
    // must not be empty, since first() needs an element.
    LoadMain(ids.first());
}

void frm_Bus_AssetsSplitMain::LoadMain(const QString& assetId)
{
    fill(fpSpread1, QStringLiteral(" where fAssetId = ?"), {assetId});
    fill(fpSpread2, QStringLiteral(" where fParentAssetID = ?"), {assetId});
    // Repeated after the fill so that the lock covers the rows just loaded.
    fpSpread1->setLocked(-1, -1, true);
    fpSpread2->setLocked(-1, -1, true);
    cmdDetail->setEnabled(true);
}

void frm_Bus_AssetsSplitMain::reduceSubClicked()
{
    if (!RemoveActiveRow(fpSpread1))
        return;
    // The lower rows belong to the asset just removed; left standing, they could be saved under
    // the next main asset.
    fpSpread2->setMaxRows(0);
    cmdAddSub->setEnabled(true);
    cmdDetail->setEnabled(false);
}

bool frm_Bus_AssetsSplitMain::validate(int)
{
    if (fpSpread1->maxRows() == 0) {
        ShowMessage(QStringLiteral("请选择要拆分的主资产"));
        return false;
    }
    if (fpSpread2->maxRows() == 0) {
        ShowMessage(QStringLiteral("该资产无附资产或部件"));
        return false;
    }
    return true;
}

bool frm_Bus_AssetsSplitMain::save()
{
    if (!MainConnection)
        return false;
    // The listing decides where its columns stand, so the id column is looked up by its field id,
    // with column 1 as the fallback when it is not found.
    const int idCol = fpSpread2->findColById(QStringLiteral("dfAssetId"));
    const int c = idCol > 0 ? idCol : 1;
    QStringList ids;
    for (int r = 1; r <= fpSpread2->maxRows(); ++r)
        ids << fpSpread2->getText(c, r);
    QString error;
    if (!assetbatch::SaveDetach(*MainConnection, fpSpread1->getText(1, 1), ids, &error)) {
        ShowError(error);
        return false;
    }
    return true;
}

} // namespace temvora
