// Registers the forms of the search framework (and the report centre with its
// builders) with the form registry.
#pragma once

namespace temvora {

void RegisterSearch();

} // namespace temvora
