// Registers the lending and return forms by name.
#pragma once

namespace temvora {

void RegisterLending();

} // namespace temvora
