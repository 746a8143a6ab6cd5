// Registers the accounting-package and ledger import windows with the form registry.
#pragma once

namespace temvora {

void RegisterLedgerImports();

} // namespace temvora
