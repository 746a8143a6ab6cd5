// Registers the asset cards' forms.
#pragma once

namespace temvora {

void RegisterAssetCardForms();

} // namespace temvora
