// The asset cards in the form registry; the asset lists open them by name.
#include "assets/cards/AssetCardsRegistration.h"

#include "assets/cards/frm_bus_AssetCard.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterAssetCardForms()
{
    FormRegistry::instance().add(QStringLiteral("frm_bus_AssetCard"), FormKind::Modal,
                                 [](QWidget* parent) { return new frm_bus_AssetCard(parent); });
}

} // namespace temvora
