// Registers the batch operations' forms.
#pragma once

namespace temvora {

void RegisterAssetBatchForms();

} // namespace temvora
