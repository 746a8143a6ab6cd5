// Registration of the consumables catalogue's forms.
#pragma once

namespace temvora {

void RegisterConsumables();

} // namespace temvora
