// The accounting-package and ledger import windows the main menu opens by name.
#include "import/LedgerRegistration.h"

#include "formkit/FormRegistry.h"
#include "import/LedgerImportForms.h"

namespace temvora {

// Ties four window names to factories that build the window under the parent they are given, so no
// window is made here. frmImportUFIDA1 is registered as modeless, the other three as modal;
// callers must use exactly these names.
void RegisterLedgerImports()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.add(QStringLiteral("frmImportKD1"), FormKind::Modal, [](QWidget* parent) { return new frmImportKD1(parent); });
    registry.add(QStringLiteral("frmImportKD2"), FormKind::Modal, [](QWidget* parent) { return new frmImportKD2(parent); });
    registry.add(QStringLiteral("frmImportUFIDA1"), FormKind::Modeless,
                 [](QWidget* parent) { return new frmImportUFIDA1(parent); });
    registry.add(QStringLiteral("frmImportArmy"), FormKind::Modal, [](QWidget* parent) { return new frmImportArmy(parent); });
}

} // namespace temvora
