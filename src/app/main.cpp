// Temvora: the program's entry. Answers its command line, creates the
// application, makes the user's own home at the first start of an installed
// program, plugs the areas in, runs the start-up and then the event loop of the
// main window until it is closed.
#include "AreaRegistration.h"
#include "TestDrive.h"

#include "core/AppPaths.h"
#include "core/CommandLine.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "dbsetup/HomeSetup.h"
#include "formkit/ScreenFit.h"
#include "formkit/Theme.h"
#include "shell/startup/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <memory>

namespace {

// Built before QApplication exists, and on every start, because main passes the finished text
// along in ProgramOptions whether or not help is asked for. Nothing in here may therefore rely on
// an application object.
QString usage()
{
    const bool english = temvora::RunLanguage() == temvora::UiLanguage::English;
    return english ? QStringLiteral(
                         "usage: Temvora [--help] [--version] [Qt's options, such as -platform offscreen]\n"
                         "Ardentis fixed-asset management.\n"
                         "The home (settings, databases, working folders): the folder TEMVORA_HOME names; else the\n"
                         "program's folder when it holds BarCode.INI; else the user's own $XDG_DATA_HOME/temvora\n"
                         "(~/.local/share/temvora), made at the first start from the installed data.\n"
                         "The log: $XDG_STATE_HOME/temvora/temvora.log (~/.local/state/temvora/temvora.log), or\n"
                         "log/temvora.log in a home named by TEMVORA_HOME; QT_LOGGING_RULES=\"temvora.*.debug=true\"\n"
                         "adds the detail. TEMVORA_LANG=zh|en chooses the language. The stored server password is\n"
                         "sealed with this user's key ~/.config/temvora/machine.key: a home copied to another user or\n"
                         "machine is set up again with Setvane.")
                   : QStringLiteral(
                         "用法：Temvora [--help] [--version] [Qt 的选项，如 -platform offscreen]\n"
                         "Ardentis 固定资产管理系统。\n"
                         "程序目录（配置文件、数据库、工作目录）：环境变量 TEMVORA_HOME 指定的目录；否则为程序所在的目录\n"
                         "（其中有 BarCode.INI 时）；否则为本用户的 $XDG_DATA_HOME/temvora（~/.local/share/temvora），\n"
                         "首次启动时由安装的数据建立。\n"
                         "日志：$XDG_STATE_HOME/temvora/temvora.log（~/.local/state/temvora/temvora.log），\n"
                         "或 TEMVORA_HOME 目录下的 log/temvora.log；QT_LOGGING_RULES=\"temvora.*.debug=true\" 记录详情。\n"
                         "TEMVORA_LANG=zh|en 选择语言。保存的服务器密码用本用户的密钥 ~/.config/temvora/machine.key\n"
                         "加密：复制到别的用户或机器的程序目录须用 Setvane 重新设置。");
}

// The user's own home, made at the first start of an installed program, with a
// word on the screen while its databases are built.
void makeUserHome()
{
    using namespace temvora;
    // A home named by TEMVORA_HOME, or one in the program's folder, is used as it stands; only the
    // per-user home is built here.
    if (ProgramFolderSource() != HomeSource::UserHome)
        return;
    // Filled by the callback through its reference and destroyed when this function returns, so
    // the notice is off the screen before the start-up shows its own windows.
    std::unique_ptr<QLabel> note;
    QString error;
    const dbsetup::UserHome home = dbsetup::EnsureUserHome(&error, [&note](const QString& line) {
        qCDebug(lcStart).noquote() << line;
        // Each progress line is logged, but only the first one creates the notice. When no line is
        // reported, nothing is shown.
        if (note)
            return;
        note = std::make_unique<QLabel>(RunLanguage() == UiLanguage::English
                                            ? QStringLiteral("Preparing the data of this user, please wait...")
                                            : QStringLiteral("正在为本用户准备数据，请稍候……"));
        note->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        note->setObjectName(QStringLiteral("lblPreparingHome"));
        note->setFrameStyle(QFrame::Panel | QFrame::Raised);
        note->setMargin(24);
        // The label needs its final size before it is centred. On an available area of 1920x1080
        // at the origin the centre is (959,539); a 300x80 label has its own centre at (149,39), so
        // it moves to (810,500).
        note->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            note->move(screen->availableGeometry().center() - note->rect().center());
        note->show();
        // The event loop does not run yet, so pending events are handled by hand here; otherwise
        // the notice would stay unpainted while the work goes on.
        QApplication::processEvents();
    });
    // No outcome ends the run at this point: a failure is logged and control goes on to the
    // start-up.
    switch (home) {
    case dbsetup::UserHome::Made: qCInfo(lcStart).noquote() << "made the home" << UserHomeFolder(); break;
    case dbsetup::UserHome::NoData:
    case dbsetup::UserHome::Failed:
        // The start-up's own checks then name the file it misses.
        qCWarning(lcStart).noquote() << QStringLiteral("the home %1 cannot be made: %2").arg(UserHomeFolder(), error);
        break;
    default: break;
    }
}

// StartTestDrive comes first because it may change the options that Main receives, and its answers
// must be in place before a message box can appear. The result is either the start-up's own exit
// status or that of the event loop.
int run()
{
    temvora::StartupOptions options;
    const bool driven = temvora::StartTestDrive(&options);
    makeUserHome();
    const temvora::StartupResult started = temvora::Main(options);
    // Takes ownership at once, so the window is deleted on each way out of this function, before
    // main releases the database connections.
    std::unique_ptr<QWidget> mainWindow(started.mainWindow);
    if (!started.running)
        return started.exitStatus;
    if (driven)
        temvora::FinishTestDrive(mainWindow.get());
    const int status = QApplication::exec();
    qCInfo(temvora::lcSession).noquote() << QStringLiteral("signed out: user %1").arg(temvora::CurrentUserId);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace temvora;
    ProgramOptions options;
    options.program = QStringLiteral("Temvora");
    options.version = QStringLiteral(TEMVORA_VERSION);
    options.usage = usage();
    // A command line that is answered in full ends the program here, before QApplication is
    // constructed, so it needs no display.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, options))
        return *answered;
    // This call and DisplayReached bracket the QApplication constructor, which aborts the process
    // when no display can be opened instead of returning an error.
    GuardDisplay(QStringLiteral("Temvora"));
    QApplication app(argc, argv);
    DisplayReached();
    StartProgramLog(options, QStringLiteral("example.ardentis.Temvora"));
    // Theme, screen fit and form registrations are all in place before run(), which creates the
    // first widgets.
    InstallApplicationTheme();
    InstallScreenFit();
    RegisterAreas();
    const int status = run();
    qCInfo(lcStart).noquote() << QStringLiteral("Temvora ends with status %1").arg(status);
    // The windows are gone; every connection goes while Qt still stands.
    ReleaseConnections();
    // Comes after the connections are released, so that the log is still installed while they
    // close.
    RemoveLog();
    return status;
}
