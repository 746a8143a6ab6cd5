// The asset browse forms in the form registry, under the names the main menu uses.
#include "assets/forms/AssetBrowseRegistration.h"

#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsScan.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "formkit/FormRegistry.h"

namespace temvora {

namespace {

// A window of the main window that is gone once it is closed.
template <typename Form>
QWidget* closingWindow(QWidget* parent)
{
    auto* form = new Form(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

} // namespace

void RegisterAssetBrowseForms()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_AssetsView"), FormKind::MdiChild,
              closingWindow<frm_Bus_AssetsView>);
    forms.add(QStringLiteral("frm_Bus_AssetsBrowse"), FormKind::MdiChild,
              closingWindow<frm_Bus_AssetsBrowse>);
    forms.add(QStringLiteral("frm_Bus_AssetsScan"), FormKind::MdiChild,
              closingWindow<frm_Bus_AssetsScan>);
}

} // namespace temvora
