// The import windows the main menu opens by name.
#include "import/ImportRegistration.h"

#include "formkit/FormRegistry.h"
#include "import/frmExportData.h"
#include "import/frmImportBaseData.h"
#include "import/frmImportData.h"
#include "import/frmSdImportData.h"

namespace temvora {

// Hands the form registry four names, each with the modal kind and a small factory. No window is
// built here: a factory makes a new one each time it is called and passes on the parent it
// receives. Whoever asks for a window must use the same name, letter for letter.
void RegisterImports()
{
    FormRegistry::instance().add(QStringLiteral("frmImportData"), FormKind::Modal,
                                 [](QWidget* parent) { return new frmImportData(parent); });
    FormRegistry::instance().add(QStringLiteral("frmSdImportData"), FormKind::Modal,
                                 [](QWidget* parent) { return new frmSdImportData(parent); });
    FormRegistry::instance().add(QStringLiteral("frmImportBaseData"), FormKind::Modal,
                                 [](QWidget* parent) { return new frmImportBaseData(parent); });
    FormRegistry::instance().add(QStringLiteral("frmExportData"), FormKind::Modal,
                                 [](QWidget* parent) { return new frmExportData(parent); });
}

} // namespace temvora
