// Registers the asset browse forms: the summary, the tree browse and the view
// exchange with the terminal.
#pragma once

namespace temvora {

void RegisterAssetBrowseForms();

} // namespace temvora
