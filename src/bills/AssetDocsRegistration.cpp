// The asset documents in the form registry: the asset lists find the
// appropriation sheet by name, the asset cards the device card and the
// acceptance report.
#include "bills/AssetDocForms.h"
#include "formkit/FormRegistry.h"

namespace temvora {

namespace {

template <class Form>
void registerAssetDocForm(const char* name)
{
    FormRegistry::instance().add(QString::fromLatin1(name), FormKind::Modal,
                                 [](QWidget* parent) -> QWidget* { return new Form(parent); });
}

} // namespace

void RegisterAssetDocs()
{
    registerAssetDocForm<frm_Prt_DeviceCard>("frm_Prt_DeviceCard");
    registerAssetDocForm<frm_Prt_AcceptanceReport>("frm_Prt_AcceptanceReport");
    registerAssetDocForm<frm_Prt_AppropriationSheet>("frm_Prt_AppropriationSheet");
}

} // namespace temvora
