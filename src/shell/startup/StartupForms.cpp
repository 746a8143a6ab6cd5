// Registration of the start-up area's forms.
#include "shell/startup/StartupForms.h"

#include "formkit/FormRegistry.h"
#include "shell/startup/frmAbout.h"
#include "shell/startup/frmDBaseBackUp.h"
#include "shell/startup/frmDBaseRecover.h"
#include "shell/startup/frmSelectAssetStyle.h"

namespace temvora {

// Fills the shared form registry with four modal dialogs, each under the name by which it is
// opened. The lambdas only say how to build a dialog, so none exists until its factory is called,
// and each call makes a new one on the given parent.
void RegisterStartupForms()
{
    FormRegistry& r = FormRegistry::instance();
    r.add(QStringLiteral("frmAbout"), FormKind::Modal, [](QWidget* parent) { return new frmAbout(parent); });
    r.add(QStringLiteral("frmDBaseBackUp"), FormKind::Modal,
          [](QWidget* parent) { return new frmDBaseBackUp(parent); });
    r.add(QStringLiteral("frmDBaseRecover"), FormKind::Modal,
          [](QWidget* parent) { return new frmDBaseRecover(parent); });
    r.add(QStringLiteral("frmSelectAssetStyle"), FormKind::Modal,
          [](QWidget* parent) { return new frmSelectAssetStyle(parent); });
}

} // namespace temvora
