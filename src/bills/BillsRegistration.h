// Registers the print windows of the bills and of the cards' history grids.
#pragma once

namespace temvora {
void RegisterBills();
} // namespace temvora
