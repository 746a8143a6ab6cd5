// Temvora: the program's entry. Creates the application, plugs the areas in, runs
// the start-up and then the event loop of the main window until it is closed.
#include "AreaRegistration.h"

#include "formkit/Theme.h"
#include "shell/startup/Startup.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Temvora"));
    QApplication::setApplicationVersion(QStringLiteral(TEMVORA_VERSION));
    temvora::InstallApplicationTheme();
    temvora::RegisterAreas();
    const temvora::StartupResult started = temvora::Main();
    std::unique_ptr<QWidget> mainWindow(started.mainWindow);
    if (!started.running)
        return 0;
    return app.exec();
}
