// Registers the scrapping and transfer bills and their lists with the form registry.
#pragma once

namespace temvora {
void RegisterTransactions();
} // namespace temvora
