// Starting the calculator, the help file and the voucher-export tool.
#include "shell/mainwindow/ExternalTools.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "formkit/ScreenFit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QShortcut>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <unistd.h>
#include <utility>

namespace temvora {

namespace {

// How long the desktop's opener is given to say that nothing opens the file. An
// opener that is still running then has handed the file to a program (some wait
// for the browser they started); an error it ends with later is not taken for
// "nothing opens it".
constexpr int OpenerVerdictMs = 3000;

// Opens the file with the desktop's handler (xdg-open) without waiting for it:
// false when there is none that can start; a verdict that nothing opens it comes
// later through noneServes. A program run as root is not given to the desktop at
// all: browsers refuse to start as root, and the opener does not always pass
// their refusal on.
bool openWithDesktop(const QString& path, const std::function<void()>& noneServes)
{
    if (::geteuid() == 0)
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    StartDesktopOpener(opener, path, noneServes);
    return true;
}

ToolLauncher realLauncher()
{
    return ToolLauncher{
        [](const ToolCommand& c) { return QProcess::startDetached(c.program, c.arguments); },
        &openWithDesktop,
    };
}

// Whether the program's own window can show the file: an HTML page.
bool showsInOwnWindow(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

ToolLauncher& launcherSlot()
{
    static ToolLauncher launcher = realLauncher();
    return launcher;
}

QString setting(const QString& key)
{
    const QString ini = IniFilePath.isEmpty() ? ProgramPath(BarCodeIniName) : IniFilePath;
    return ReadIniString(IniTools::Section, key, ini).trimmed();
}

QString text(const char* chinese, const char* english)
{
    return IsEnglish ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

void tell(QWidget* owner, const QString& message)
{
    MessageRequest r;
    r.text = message;
    r.icon = MsgIcon::Exclamation;
    r.parent = owner;
    ShowMessage(r);
}

// The program as a path that exists: an absolute or relative path (relative to the
// program folder) or a name on the search path. "" when there is none.
QString resolveProgram(const QString& program)
{
    if (program.contains(QLatin1Char('/'))) {
        const QString path = QDir::isAbsolutePath(program) ? program : ProgramPath(program);
        const QFileInfo fi(path);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

bool startResolved(QWidget* owner, ToolCommand command, const QString& missingText)
{
    const QString program = resolveProgram(command.program);
    if (program.isEmpty()) {
        tell(owner, missingText + command.program);
        return false;
    }
    command.program = program;
    if (!launcherSlot().start(command)) {
        tell(owner, text("无法启动程序：", "The program could not be started: ") + program);
        return false;
    }
    return true;
}

} // namespace

ToolLauncher SetToolLauncher(ToolLauncher launcher)
{
    ToolLauncher previous = launcherSlot();
    launcherSlot() = (launcher.start && launcher.open) ? std::move(launcher) : realLauncher();
    return previous;
}

void StartDesktopOpener(const QString& opener, const QString& path, std::function<void()> noneServes)
{
    auto* process = new QProcess(qApp);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The verdict is given once: the opener's failure to start, or its error exit
    // within the time it is given; after that it has served.
    struct Verdict {
        QElapsedTimer since;
        std::function<void()> noneServes;
        void give()
        {
            if (noneServes && since.elapsed() <= OpenerVerdictMs)
                std::exchange(noneServes, {})();
            noneServes = {};
        }
    };
    auto verdict = std::make_shared<Verdict>();
    verdict->noneServes = std::move(noneServes);
    verdict->since.start();
    QObject::connect(process, &QProcess::finished, process, [process, verdict](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            verdict->give();
        verdict->noneServes = {};
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, verdict](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        verdict->give();
        process->deleteLater();
    });
    process->start(opener, {path});
}

ToolCommand ParseToolCommand(const QString& commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return {};
    ToolCommand c;
    c.program = parts.takeFirst();
    c.arguments = parts;
    return c;
}

ToolCommand DesktopCalculatorCommand(const QStringList& applicationFolders)
{
    static const QRegularExpression fieldCode(QStringLiteral("\\s*%[a-zA-Z]"));
    for (const QString& folder : applicationFolders) {
        QDir dir(folder);
        QStringList files = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            bool inEntry = false, calculator = false, hidden = false;
            QString exec;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (line.startsWith(QLatin1Char('['))) {
                    inEntry = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inEntry)
                    continue;
                if (line.startsWith(QLatin1String("Categories=")))
                    calculator = line.mid(11).split(QLatin1Char(';')).contains(QStringLiteral("Calculator"));
                else if (line.startsWith(QLatin1String("Exec=")))
                    exec = line.mid(5);
                else if (line == QLatin1String("NoDisplay=true") || line == QLatin1String("Hidden=true"))
                    hidden = true;
            }
            if (!calculator || hidden || exec.isEmpty())
                continue;
            exec.remove(fieldCode); // %f, %U and the like: the calculator gets no file
            const ToolCommand c = ParseToolCommand(exec);
            if (!c.isEmpty() && !QStandardPaths::findExecutable(c.program).isEmpty())
                return c;
        }
    }
    return {};
}

ToolCommand CalculatorCommand()
{
    const ToolCommand configured = ParseToolCommand(setting(IniTools::Calculator));
    if (!configured.isEmpty())
        return configured;
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(name)).isEmpty())
            return ToolCommand{QLatin1String(name), {}};
    }
    // Then whatever calculator the desktop has installed.
    return DesktopCalculatorCommand(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

QString HelpFilePath()
{
    const QString configured = setting(IniTools::HelpFile);
    const QString named = configured.isEmpty() ? ProgramPath(QStringLiteral("Help.chm"))
                          : QDir::isAbsolutePath(configured) ? configured
                                                             : ProgramPath(configured);
    if (!IsEnglish)
        return named;
    // The English edition lies beside the named one: "index.html" has "index.en.html".
    const QFileInfo fi(named);
    const QString english = fi.suffix().isEmpty()
                                ? named + QStringLiteral(".en")
                                : fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".en.") + fi.suffix());
    return QFileInfo(english).isFile() ? english : named;
}

QString VoucherToolParameter()
{
    return QStringLiteral("DBName=") + DbName + QStringLiteral(",AppPath=") + ProgramFolder();
}

ToolCommand VoucherToolCommand()
{
    ToolCommand c = ParseToolCommand(setting(IniTools::VoucherTool));
    if (c.isEmpty())
        c.program = ProgramPath(QStringLiteral("tools/Brelsok/Brelsok"));
    c.arguments << VoucherToolParameter();
    return c;
}

void StartCalculator(QWidget* owner)
{
    const ToolCommand c = CalculatorCommand();
    if (c.isEmpty()) {
        tell(owner, text("找不到计算器程序。请在 BarCode.INI 的 [TOOLS] 节用 Calculator 指定计算器的命令。",
                         "No calculator program was found. Name its command as Calculator in section [TOOLS] "
                         "of BarCode.INI."));
        return;
    }
    startResolved(owner, c, text("找不到计算器程序：", "The calculator program was not found: "));
}

void OpenHelpFile(QWidget* owner)
{
    const QString path = HelpFilePath();
    if (!QFileInfo(path).isFile()) {
        tell(owner, text("找不到帮助文件：", "The help file was not found: ") + path);
        return;
    }
    ToolCommand viewer = ParseToolCommand(setting(IniTools::HelpViewer));
    if (!viewer.isEmpty()) {
        viewer.arguments << path;
        startResolved(owner, viewer, text("找不到帮助文件的查看程序：", "The help viewer was not found: "));
        return;
    }
    // The desktop's verdict may come after this returns: the window is not held
    // while its handler decides.
    const QPointer<QWidget> guard(owner);
    const auto noneServes = [owner, guard, path] {
        if (owner && !guard)
            return; // the window that asked is gone
        // No desktop handler serves: an HTML guide is shown in the program's own window.
        if (showsInOwnWindow(path)) {
            ShowHelpWindow(guard, path);
            return;
        }
        tell(guard, text("没有可以打开帮助文件的程序。请在 BarCode.INI 的 [TOOLS] 节用 HelpViewer 指定查看程序：",
                         "No program opens the help file. Name a viewer as HelpViewer in section [TOOLS] of "
                         "BarCode.INI: ")
                        + path);
    };
    if (!launcherSlot().open(path, noneServes))
        noneServes();
}

QTextBrowser* ShowHelpWindow(QWidget* owner, const QString& path)
{
    const QString name = QStringLiteral("HelpWindow");
    QWidget* top = owner ? owner->window() : nullptr;
    QWidget* window = nullptr;
    const QWidgetList candidates =
        top ? top->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly) : QApplication::topLevelWidgets();
    for (QWidget* w : candidates)
        if (w->objectName() == name && w->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")))
            window = w;
    const bool made = !window;
    if (!window) {
        window = new QWidget(top, Qt::Window);
        window->setObjectName(name);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        // Pages of the guide (the other edition, sections) open here; addresses on
        // the web go to the desktop.
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        browser->document()->setDocumentMargin(12);
        window->resize(1060, 760); // the guide's widest pictures whole, where the screen has the room
        // Esc closes the guide, as it closes the program's other windows.
        auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(closeKey, &QShortcut::activated, window, &QWidget::close);
    }
    window->setWindowTitle(text("帮助文档", "Help Document"));
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (made) {
        // It opens whole and centred on the screen, not where the window system
        // puts a new window.
        const QRect screen = ScreenWorkArea(window);
        FitWindowToRoom(window, screen);
        CentreWindowInRoom(window, screen);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return browser;
}

void StartVoucherTool(QWidget* owner)
{
    startResolved(owner, VoucherToolCommand(), text("找不到凭证导出工具：", "The voucher-export tool was not found: "));
}

} // namespace temvora
