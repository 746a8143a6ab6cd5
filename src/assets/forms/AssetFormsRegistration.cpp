/*
 * Enters the asset entry form in the form registry as a modal form built on demand, then has
 * RegisterAssetBrowseForms add its own.
 */
#include "assets/forms/AssetFormsRegistration.h"

#include "assets/forms/AssetBrowseRegistration.h"
#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterAssetForms()
{
    FormRegistry::instance().add(QStringLiteral("frm_Bus_AssetsStockNew"), FormKind::Modal,
                                 [](QWidget* parent) { return new frm_Bus_AssetsStockNew(parent); });
    RegisterAssetBrowseForms();
}

} // namespace temvora
