// The main of every benchmark program: the application object on the offscreen
// platform (unless QT_QPA_PLATFORM names another), a private program folder, no
// box waiting for a person, the fresh-process job when the program was started as
// one, then the program's cases; the registers go before the application does.
#include "BenchRun.h"

#include "core/AppPaths.h"
#include "core/MessageHook.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace temvora;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path());
    SetMessageHandler([](const MessageRequest& request) {
        std::fprintf(stderr, "box: %s\n", request.text.left(200).toUtf8().constData());
        return MsgResult::Ok;
    });
    bench::RegisterBenchmarks();
    int exitCode = 0;
    if (!bench::RunFreshJobIfAsked(argc, argv, &exitCode))
        exitCode = bench::RunRegisteredBenchmarks(argc, argv);
    bench::ReleaseDatabases();
    return exitCode;
}
