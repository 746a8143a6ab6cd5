// Registers the forms of the report definitions with the form registry, so that
// menus and other areas open them by name.
#pragma once

namespace temvora {

void RegisterReportDefinitions();

} // namespace temvora
