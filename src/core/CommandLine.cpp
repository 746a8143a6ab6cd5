// The programs' command lines (CommandLine.h).
#include "core/CommandLine.h"

#include "core/AppPaths.h"
#include "core/Log.h"
#include "core/ResText.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace temvora {

namespace {

// Qt's own options, which the application object takes off the command line.
const QStringList& qtValued()
{
    // These options use up the argument after them unless the value is joined with "=". They are
    // kept with a single dash, so a "--platform" has to lose one dash before it is looked up here.
    static const QStringList names = {
        QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"), QStringLiteral("-session"), QStringLiteral("-display"),
        QStringLiteral("-geometry"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
        QStringLiteral("-name"), QStringLiteral("-title"), QStringLiteral("-visual")};
    return names;
}

// Qt options that stand alone; AnswerCommandLine refuses them with "=value" and leaves the
// argument after them to be checked by itself.
const QStringList& qtFlags()
{
    static const QStringList names = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"), QStringLiteral("-sync")};
    return names;
}

bool english()
{
    return RunLanguage() == UiLanguage::English;
}

// The flush matters for guardHandler, which leaves through _exit, and that writes out no stdio
// buffers.
void sayLine(FILE* to, const QString& text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
    std::fflush(to);
}

// Returns the status so that a caller can hand it straight on. Both texts go into one arg call,
// which fills the places in a single pass: a "%1" typed by the user stays as it is.
int refuse(const ProgramOptions& o, const QString& what)
{
    sayLine(stderr, english() ? QStringLiteral("%1: %2 (%1 --help lists the options)").arg(o.program, what)
                              : QStringLiteral("%1：%2（选项见 %1 --help）").arg(o.program, what));
    return 2;
}

// The option's name without a value given as "=value"; Qt takes "--name" as "-name".
QString optionName(const QString& arg)
{
    // Only the first "=" cuts, so "--server=a=b" gives "--server".
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    return eq < 0 ? arg : arg.left(eq);
}

// A Qt message handler is a plain function with no data of its own, so GuardDisplay leaves here
// what guardHandler needs.
QString g_program;
QtMessageHandler g_previous = nullptr;
QString g_reason;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt aborts once a handler returns from a fatal message, so the process has to end in here.
    // While the guard is installed, a fatal message of whatever origin is reported as a display
    // that cannot be reached.
    if (type == QtFatalMsg) {
        QString line = english() ? QStringLiteral("%1: cannot open a window: no display can be reached").arg(g_program)
                                 : QStringLiteral("%1：无法打开窗口：连接不到显示器").arg(g_program);
        if (!g_reason.isEmpty())
            line += QStringLiteral(" (%1)").arg(g_reason);
        sayLine(stderr, line);
        ::_exit(1);
    }
    // What the platform plugins say while they try is held back: the one line
    // above carries the reason.
    if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0) {
        // The first one says what went wrong; the later ones what followed of it.
        if (g_reason.isEmpty())
            g_reason = message.section(QLatin1Char('\n'), 0, 0);
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
    else
        sayLine(stderr, qFormatLogMessage(type, context, message));
}

} // namespace

// Names are compared with their dashes as typed: "-server" does not match "--server".
bool HasOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (optionName(QString::fromLocal8Bit(argv[i])) == QLatin1String(name))
            return true;
    return false;
}

std::optional<int> AnswerCommandLine(int argc, char** argv, const ProgramOptions& o)
{
    // A pass of its own, so that help and version win wherever they stand: "--bogus --help" prints
    // the usage and gives 0 instead of a refusal.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString name = optionName(arg);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            sayLine(stdout, o.usage);
            return 0;
        }
        if (name == QLatin1String("--version")) {
            sayLine(stdout, QStringLiteral("%1 %2").arg(o.program, o.version));
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString name = optionName(arg);
        // The lengths differ only when optionName cut something off: "--server=x" has 10
        // characters, its name 8.
        const bool inline_ = name.size() != arg.size();
        // A lone "-" counts as a plain argument, not as an option.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (!o.takesArguments)
                return refuse(o, english() ? QStringLiteral("unexpected argument \"%1\"").arg(arg)
                                           : QStringLiteral("多余的参数“%1”").arg(arg));
            continue;
        }
        // Only the lookup in Qt's lists drops a dash; the program's own options must match as
        // typed.
        const QString qtName = name.startsWith(QLatin1String("--")) ? name.mid(1) : name;
        if (o.flags.contains(name) || qtFlags().contains(qtName)) {
            if (inline_)
                return refuse(o, english() ? QStringLiteral("the option %1 takes no value").arg(name)
                                           : QStringLiteral("选项 %1 不带值").arg(name));
            continue;
        }
        if (o.valued.contains(name) || qtValued().contains(qtName)) {
            // The index moves on only when no value is joined, which skips the value so that it is
            // not checked as an option, even if it begins with "-". An option standing last has
            // nothing to step to and is refused.
            if (!inline_ && ++i >= argc)
                return refuse(o, english() ? QStringLiteral("the option %1 needs a value").arg(name)
                                           : QStringLiteral("选项 %1 需要一个值").arg(name));
            continue;
        }
        return refuse(o, english() ? QStringLiteral("unknown option %1").arg(arg)
                                   : QStringLiteral("不认识的选项 %1").arg(arg));
    }
    return std::nullopt;
}

void GuardDisplay(const QString& program)
{
    // Name and reason are set before the handler goes in, since it may read them from its first
    // message on.
    g_program = program;
    g_reason.clear();
    // Without any display named the window system's plugin cannot start; should
    // Qt fail, that is the reason given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        g_reason = english() ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                             : QStringLiteral("DISPLAY 和 WAYLAND_DISPLAY 均未设置");
    // Pair each call with DisplayReached: a second call in between would store guardHandler as its
    // own predecessor, and passing a message on would then never end.
    g_previous = qInstallMessageHandler(guardHandler);
}

void DisplayReached()
{
    // From here on fatal messages are no longer taken for a missing display. A null pointer would
    // bring back Qt's default handler.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

void StartProgramLog(const ProgramOptions& options, const QString& desktopId)
{
    QCoreApplication::setApplicationName(options.program);
    QCoreApplication::setApplicationVersion(options.version);
    QGuiApplication::setDesktopFileName(desktopId);
    QString error;
    // A log that cannot be opened does not stop the program; it only gives a warning.
    if (!InstallLog(options.program, LogOptions(), &error))
        qCWarning(lcStart).noquote() << "the log file cannot be written:" << error;
    // One arg call with all four values, so a "%" followed by a digit in a path is not taken for a
    // place to fill.
    qCInfo(lcStart).noquote() << QStringLiteral("%1 %2 starts, home %3, log %4")
                                     .arg(options.program, options.version, ProgramFolder(), LogFilePath());
}

} // namespace temvora
