// The asset browse forms in the form registry, under the names the main menu uses.
#include "assets/forms/AssetBrowseRegistration.h"

#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsScan.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterAssetBrowseForms()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_AssetsView"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsView(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsBrowse"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsBrowse(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetsScan"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetsScan(parent); });
}

} // namespace temvora
