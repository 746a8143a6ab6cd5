// The import windows the main menu opens by name.
#include "import/ImportRegistration.h"

#include "formkit/FormRegistry.h"
#include "import/frmImportData.h"

namespace temvora {

void RegisterImports()
{
    FormRegistry::instance().add(QStringLiteral("frmImportData"), FormKind::Modal,
                                 [](QWidget* parent) { return new frmImportData(parent); });
}

} // namespace temvora
