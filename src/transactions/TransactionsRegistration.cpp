// The forms of the scrapping and transfer bills, by name.
#include "transactions/TransactionsRegistration.h"

#include "formkit/FormRegistry.h"
#include "transactions/lending/LendingRegistration.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

namespace temvora {

// Adds the list and editor windows of the two bill kinds to the shared form registry, each under a
// fixed name with a function that builds it on demand. No window is created here; the given parent
// is passed on when one is built.
void RegisterTransactions()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_AssetQuitView"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetQuitView(parent); });
    forms.add(QStringLiteral("frm_Bus_AssetQuit"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_AssetQuit(parent); });
    forms.add(QStringLiteral("frm_Bas_RemoveView"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_RemoveView(parent); });
    forms.add(QStringLiteral("frm_Bas_Remove"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Bas_Remove(parent); });
    // Lending keeps its own registration, so this one call also brings in its forms.
    RegisterLending();
}

} // namespace temvora
