// Temvora: the program's entry. Creates the application, plugs the areas in, runs
// the start-up and then the event loop of the main window until it is closed.
#include "AreaRegistration.h"
#include "TestDrive.h"

#include "core/Database.h"
#include "formkit/ScreenFit.h"
#include "formkit/Theme.h"
#include "shell/startup/Startup.h"

#include <QApplication>
#include <memory>

namespace {

int run()
{
    temvora::StartupOptions options;
    const bool driven = temvora::StartTestDrive(&options);
    const temvora::StartupResult started = temvora::Main(options);
    std::unique_ptr<QWidget> mainWindow(started.mainWindow);
    if (!started.running)
        return 0;
    if (driven)
        temvora::FinishTestDrive(mainWindow.get());
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Temvora"));
    QApplication::setApplicationVersion(QStringLiteral(TEMVORA_VERSION));
    temvora::InstallApplicationTheme();
    temvora::InstallScreenFit();
    temvora::RegisterAreas();
    const int status = run();
    // The windows are gone; every connection goes while Qt still stands.
    temvora::ReleaseConnections();
    return status;
}
