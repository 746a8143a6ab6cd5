// Registration of the label design forms.
#pragma once

namespace temvora {

// The template manager "frmLabelSetting11" (modal) into the form registry.
void RegisterLabels();

} // namespace temvora
