// The registration calls of the areas built into the program. Each area's header
// is looked for, so an area joins as soon as its library is part of the build.
#include "AreaRegistration.h"

#include "shell/startup/StartupForms.h"
#include "shell/startup/StartupHooks.h"

#if __has_include("shell/mainwindow/mFrmMain.h")
#include "shell/mainwindow/mFrmMain.h"
#define TEMVORA_HAS_MAINWINDOW 1
#endif
#if __has_include("security/SecurityRegistration.h")
#include "security/SecurityRegistration.h"
#define TEMVORA_HAS_SECURITY 1
#endif
#if __has_include("reportdef/ReportDefRegistration.h")
#include "reportdef/ReportDefRegistration.h"
#define TEMVORA_HAS_REPORTDEF 1
#endif

namespace temvora {

void RegisterAreas()
{
    RegisterStartupForms();
#ifdef TEMVORA_HAS_MAINWINDOW
    Hooks().createMainWindow = [] { return static_cast<QWidget*>(new mFrmMain); };
#endif
#ifdef TEMVORA_HAS_SECURITY
    RegisterSecurity();
#endif
#ifdef TEMVORA_HAS_REPORTDEF
    RegisterReportDefinitions();
#endif
}

} // namespace temvora
