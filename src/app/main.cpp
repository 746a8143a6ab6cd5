// Temvora: the program's entry. Creates the application, plugs the areas in, runs
// the start-up and then the event loop of the main window until it is closed.
#include "AreaRegistration.h"

#include "shell/startup/Startup.h"

#include <QApplication>
#include <memory>

#if __has_include("formkit/Theme.h")
#include "formkit/Theme.h"
#define TEMVORA_HAS_THEME 1
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Temvora"));
    QApplication::setApplicationVersion(QStringLiteral(TEMVORA_VERSION));
#ifdef TEMVORA_HAS_THEME
    temvora::InstallApplicationTheme();
#endif
    temvora::RegisterAreas();
    const temvora::StartupResult started = temvora::Main();
    std::unique_ptr<QWidget> mainWindow(started.mainWindow);
    if (!started.running)
        return 0;
    return app.exec();
}
