// Setvane: the configuration tool beside the main program. Started with "/s" on
// the database server it also creates the server database; with the options of
// its script (SetvaneScript.h) it does the same without a window.
#include "configtool/Form1.h"
#include "configtool/SetvaneConfig.h"
#include "configtool/SetvaneScript.h"
#include "core/AppPaths.h"
#include "core/CommandLine.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/ResText.h"
#include "dbsetup/HomeSetup.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>

#include <cstdio>

namespace {

// The user's home of an installed program, made here when Setvane is the first
// of the two programs started; false when it cannot be made (said on stderr).
bool homeReady()
{
    QString error;
    const temvora::dbsetup::UserHome home = temvora::dbsetup::EnsureUserHome(&error);
    if (home == temvora::dbsetup::UserHome::Failed || home == temvora::dbsetup::UserHome::NoData) {
        qCWarning(temvora::lcStart).noquote() << QStringLiteral("the home %1 cannot be made: %2")
                                                     .arg(temvora::UserHomeFolder(), error);
        return home == temvora::dbsetup::UserHome::NoData; // the files' own checks then name what is missing
    }
    return true;
}

void printLine(FILE* to, const QString& line)
{
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
    std::fflush(to);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace temvora;
    IsEnglish = DeriveIsEnglish();
    ProgramOptions options;
    options.program = QStringLiteral("Setvane");
    options.version = QStringLiteral(TEMVORA_VERSION);
    options.usage = setvane::SetvaneUsage();
    options.valued = setvane::ScriptValueOptions();
    options.flags = setvane::ScriptFlagOptions();
    options.takesArguments = true; // "/s", and what the window's own rule makes of others
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, options))
        return *answered;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (setvane::IsScriptCommandLine(args)) {
        // No window: the sample pictures of a home made now are drawn offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Setvane"));
        LogOptions log;
        log.toStandardError = false; // the script says what it did itself
        InstallLog(QStringLiteral("Setvane"), log);
        qCInfo(lcStart).noquote() << QStringLiteral("Setvane %1 runs for a script, home %2")
                                         .arg(QStringLiteral(TEMVORA_VERSION), ProgramFolder());
        if (!homeReady())
            return 1;
        setvane::ScriptIo io;
        io.out = [](const QString& line) {
            qCInfo(lcStart).noquote() << line;
            printLine(stdout, line);
        };
        io.err = [](const QString& line) {
            qCWarning(lcStart).noquote() << line;
            printLine(stderr, line);
        };
        io.readInput = [] {
            QFile in;
            return in.open(stdin, QIODevice::ReadOnly) ? in.readLine() : QByteArray();
        };
        const int status = setvane::RunScript(args, BarCodeIniPath(), BarCodeWqPath(), io);
        RemoveLog();
        return status;
    }

    GuardDisplay(QStringLiteral("Setvane"));
    QApplication app(argc, argv);
    DisplayReached();
    StartProgramLog(options, QStringLiteral("example.ardentis.Setvane"));
    if (!homeReady())
        return 1;
    const bool serverMode = setvane::IsServerModeCommandLine(QApplication::arguments().mid(1));
    ApplyRunLocale();
    InstallQtTranslations();
    int rc = 0;
    {
        setvane::Form1 form(BarCodeIniPath(), BarCodeWqPath(), serverMode);
        form.show();
        rc = app.exec();
    }
    qCInfo(lcStart) << "Setvane ends";
    RemoveLog();
    return rc;
}
