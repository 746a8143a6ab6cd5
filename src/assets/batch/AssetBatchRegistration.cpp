// The batch operations' forms in the form registry, for the main menu.
#include "assets/batch/AssetBatchRegistration.h"

#include "assets/batch/frm_Bus_AssetStockBatchSearch.h"
#include "assets/batch/frm_Bus_AssetsMerge.h"
#include "assets/batch/frm_Bus_AssetsSplitMain.h"
#include "assets/batch/frm_Bus_AssetsSplitSingle.h"
#include "assets/batch/frm_Bus_AssetsStockBatch.h"
#include "assets/batch/frm_Bus_AssetsStockBatchUpdate.h"
#include "formkit/FormRegistry.h"

namespace temvora {

// Each form is stored under its class name with a factory, so no form is constructed here. The
// name is the key by which a form is looked up, so a renamed class needs its text changed along
// with it.
void RegisterAssetBatchForms()
{
    // Bound by reference, so that the entries go into the shared registry.
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_AssetsStockBatch"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsStockBatch(parent); });
    // The one modal form of the six; the others are registered as MDI children. The factories
    // capture nothing and pass on the parent they are given, which as a Qt parent then owns the
    // form.
    forms.add(QStringLiteral("frm_Bus_AssetStockBatchSearch"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Bus_AssetStockBatchSearch(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsStockBatchUpdate"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsStockBatchUpdate(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsSplitSingle"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsSplitSingle(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsSplitMain"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsSplitMain(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsMerge"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsMerge(parent); });
}

} // namespace temvora
