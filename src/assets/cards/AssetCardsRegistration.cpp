// The asset cards in the form registry; the asset lists open them by name.
#include "assets/cards/AssetCardsRegistration.h"

#include "assets/cards/CardPrintouts.h"
#include "assets/cards/frm_bus_AssetCard.h"
#include "assets/cards/frm_bus_AssetCardStandard.h"
#include "formkit/FormRegistry.h"

namespace temvora {

// Adds the two asset cards and their two printouts to the shared form registry, as modal forms
// made by a factory on the parent given.
void RegisterAssetCardForms()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_bus_AssetCard"), FormKind::Modal,
              [](QWidget* parent) { return new frm_bus_AssetCard(parent); });
    forms.add(QStringLiteral("frm_bus_AssetCardStandard"), FormKind::Modal,
              [](QWidget* parent) { return new frm_bus_AssetCardStandard(parent); });
    // The cards hand these two printout names to AssetCardDialog in their constructors, so a
    // renamed form has to be changed in both places.
    forms.add(QStringLiteral("frm_Prt_AssetCardView"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Prt_AssetCardView(parent); });
    forms.add(QStringLiteral("frm_Prt_AssetCardStandardView"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Prt_AssetCardStandardView(parent); });
}

} // namespace temvora
