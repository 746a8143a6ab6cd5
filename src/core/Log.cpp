// The program's log (Log.h). One line per message, appended with O_APPEND so
// lines of several processes of the same user never mix; the turn-over of a full
// file happens under an exclusive lock of it, and a process whose file was turned
// over by another one finds that out (the path names another file) and reopens.
#include "core/Log.h"

#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temvora {

Q_LOGGING_CATEGORY(lcStart, "temvora.start", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "temvora.session", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "temvora.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDb, "temvora.db", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImport, "temvora.import", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPosting, "temvora.posting", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrint, "temvora.print", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTerminal, "temvora.terminal", QtWarningMsg)

namespace {

struct LogState {
    QMutex mutex;
    QString program;
    LogOptions options;
    int fd = -1;
    QStringList secrets;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState& state()
{
    static LogState s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

int openLog(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        (void)::fchmod(fd, 0600); // a file made by an older run under another umask
    return fd;
}


// The file turned over when it is full, or reopened when another process turned
// it over; called with the mutex held.
void turnOverIfFull(LogState& s)
{
    const QByteArray path = QFile::encodeName(s.options.file);
    struct stat open {}, named {};
    if (::fstat(s.fd, &open) != 0)
        return;
    if (::stat(path.constData(), &named) != 0 || named.st_ino != open.st_ino || named.st_dev != open.st_dev) {
        const int fd = openLog(s.options.file);
        if (fd >= 0) {
            ::close(s.fd);
            s.fd = fd;
        }
        return;
    }
    if (open.st_size < s.options.maxBytes)
        return;
    if (::flock(s.fd, LOCK_EX) != 0)
        return;
    // Another process may have turned it over while this one waited.
    if (::stat(path.constData(), &named) == 0 && named.st_ino == open.st_ino && named.st_size >= s.options.maxBytes) {
        const auto numbered = [&](int n) { return QFile::encodeName(s.options.file + QLatin1Char('.') + QString::number(n)); };
        ::unlink(numbered(s.options.keep).constData());
        for (int n = s.options.keep - 1; n >= 1; --n)
            (void)::rename(numbered(n).constData(), numbered(n + 1).constData());
        if (s.options.keep >= 1)
            (void)::rename(path.constData(), numbered(1).constData());
        else
            ::unlink(path.constData());
    }
    ::flock(s.fd, LOCK_UN);
    const int fd = openLog(s.options.file);
    if (fd >= 0) {
        ::close(s.fd);
        s.fd = fd;
    }
}

QString redacted(const LogState& s, QString text)
{
    for (const QString& secret : s.secrets)
        text.replace(secret, QStringLiteral("***"));
    return text;
}

void logHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& s = state();
    QByteArray line;
    {
        QMutexLocker lock(&s.mutex);
        const QString category = context.category && qstrcmp(context.category, "default") != 0
                                     ? QString::fromLatin1(context.category) + QStringLiteral(": ")
                                     : QString();
        QString text = redacted(s, message);
        // Lines after the first are indented, so each message stays one entry.
        text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ')
                + s.program + QLatin1Char('[') + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ")
                + QLatin1String(levelName(type)) + QLatin1Char(' ') + category + text + QLatin1Char('\n'))
                   .toUtf8();
        if (s.fd >= 0) {
            turnOverIfFull(s);
            (void)WriteWholeToFd(s.fd, line);
        }
        if (s.options.toStandardError)
            (void)WriteWholeToFd(STDERR_FILENO, line);
    }
    if (type == QtFatalMsg && s.previous)
        s.previous(type, context, message);
}

} // namespace

QString LogFilePath()
{
    if (ProgramFolderSource() == HomeSource::Environment)
        return ProgramFolder() + QStringLiteral("/log/temvora.log");
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.local/state");
    return QDir::cleanPath(base + QLatin1String("/temvora/temvora.log"));
}

bool InstallLog(const QString& program, const LogOptions& options, QString* error)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.program = program;
    s.options = options;
    if (s.options.file.isEmpty())
        s.options.file = LogFilePath();
    if (s.fd >= 0)
        ::close(s.fd);
    const QString folder = QFileInfo(s.options.file).absolutePath();
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        (void)::chmod(QFile::encodeName(folder).constData(), 0700);
    s.fd = openLog(s.options.file);
    const bool opened = s.fd >= 0;
    if (!opened && error)
        *error = QStringLiteral("%1: %2").arg(s.options.file, QString::fromLocal8Bit(std::strerror(errno)));
    if (!s.installed) {
        s.previous = qInstallMessageHandler(logHandler);
        s.installed = true;
    }
    // The areas' information reaches the log; their detail only when asked for
    // (QT_LOGGING_RULES comes after these rules and overrides them).
    QLoggingCategory::setFilterRules(QStringLiteral("temvora.*.info=true"));
    return opened;
}

void RemoveLog()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
    }
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.secrets.clear();
    QLoggingCategory::setFilterRules(QString());
}

void AddLogSecret(const QString& secret)
{
    if (secret.size() < 4)
        return;
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.secrets.contains(secret))
        s.secrets << secret;
}

bool WriteWholeToFd(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace temvora
