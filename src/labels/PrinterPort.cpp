// The printer port: port names mapped by PrinterSelect.ini, and the four ways a
// job leaves the program, each bounded by the write timeout.
#include "labels/PrinterPort.h"

#include "core/ConfigFiles.h"
#include "core/IniFile.h"

#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#if TEMVORA_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace temvora::labels {

namespace {

constexpr int kDefaultTimeoutMs = 10000;
constexpr int kDefaultSocketPort = 9100;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString iniFile(const QString& iniPath)
{
    return iniPath.isEmpty() ? PrinterSelectIniPath() : iniPath;
}

// Closes a descriptor once, whatever path leaves the function.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The close whose result counts (a device or file may report a late failure).
    bool closeChecked()
    {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

// Writes everything to a non-blocking descriptor, waiting for it at most until
// the deadline. False with *why on a failure or when time ran out.
bool writeAll(int fd, const QByteArray& data, const QElapsedTimer& clock, int timeoutMs, QString* why,
              bool isSocket = false)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // A peer that went away must not raise SIGPIPE: send() without the signal.
        const ssize_t n = isSocket ? ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL)
                                   : ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *why = errnoText(errno);
            return false;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            *why = QStringLiteral("打印机在规定时间内没有接收数据（已发送 %1/%2 字节）").arg(done).arg(data.size());
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno != EINTR) {
            *why = errnoText(errno);
            return false;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            *why = QStringLiteral("连接已断开");
            return false;
        }
    }
    return true;
}

// A device file that nobody reads (an offline printer, a FIFO without reader)
// must not block the open either: O_NONBLOCK makes the open itself return, and a
// FIFO without a reader fails at once with ENXIO, which is retried until the
// deadline in case the reader comes up.
bool sendDevice(const PortTarget& t, const QByteArray& job, int timeoutMs, QString* why)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray path = QFile::encodeName(t.path);
    Fd f;
    for (;;) {
        f.fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (f.fd >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == ENXIO && clock.elapsed() < timeoutMs) {
            ::usleep(20000);
            continue;
        }
        *why = errno == ENXIO ? QStringLiteral("打印机没有响应（设备未就绪）") : errnoText(errno);
        return false;
    }
    if (!writeAll(f.fd, job, clock, timeoutMs, why))
        return false;
    if (!f.closeChecked()) {
        *why = errnoText(errno);
        return false;
    }
    return true;
}

bool sendFile(const PortTarget& t, const QByteArray& job, QString* why)
{
    const QByteArray path = QFile::encodeName(t.path);
    Fd f;
    f.fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (f.fd < 0) {
        *why = errnoText(errno);
        return false;
    }
    struct stat st {};
    const off_t before = ::fstat(f.fd, &st) == 0 ? st.st_size : -1;
    qsizetype done = 0;
    while (done < job.size()) {
        const ssize_t n = ::write(f.fd, job.constData() + done, size_t(job.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = errnoText(n < 0 ? errno : ENOSPC);
            // Take back the half job so the capture holds whole jobs only.
            if (before >= 0 && S_ISREG(st.st_mode))
                (void)::ftruncate(f.fd, before);
            return false;
        }
        done += n;
    }
    if (S_ISREG(st.st_mode) && ::fsync(f.fd) != 0) {
        *why = errnoText(errno);
        return false;
    }
    if (!f.closeChecked()) {
        *why = errnoText(errno);
        return false;
    }
    return true;
}

bool sendSocket(const PortTarget& t, const QByteArray& job, int timeoutMs, QString* why)
{
    QElapsedTimer clock;
    clock.start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = t.path.toUtf8();
    const QByteArray service = QByteArray::number(t.port);
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &found); rc != 0) {
        *why = QStringLiteral("无法解析主机名 %1：%2").arg(t.path, QString::fromLocal8Bit(gai_strerror(rc)));
        return false;
    }
    Fd s;
    QString lastWhy = QStringLiteral("无法连接");
    for (addrinfo* a = found; a; a = a->ai_next) {
        s.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s.fd < 0) {
            lastWhy = errnoText(errno);
            continue;
        }
        int rc = ::connect(s.fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            const qint64 left = timeoutMs - clock.elapsed();
            pollfd p{s.fd, POLLOUT, 0};
            rc = left > 0 ? ::poll(&p, 1, int(left)) : 0;
            if (rc == 0) {
                lastWhy = QStringLiteral("连接超时");
                rc = -1;
            } else if (rc > 0) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                rc = soError == 0 ? 0 : -1;
                if (soError != 0)
                    lastWhy = errnoText(soError);
            } else {
                lastWhy = errnoText(errno);
            }
        } else if (rc != 0) {
            lastWhy = errnoText(errno);
        }
        if (rc == 0)
            break;
        ::close(s.fd);
        s.fd = -1;
    }
    ::freeaddrinfo(found);
    if (s.fd < 0) {
        *why = lastWhy;
        return false;
    }
    if (!writeAll(s.fd, job, clock, timeoutMs, why, true))
        return false;
    // The bytes are with the kernel; a clean shutdown tells the printer the job
    // is complete before the socket closes.
    ::shutdown(s.fd, SHUT_WR);
    if (!s.closeChecked()) {
        *why = errnoText(errno);
        return false;
    }
    return true;
}

bool sendCups(const PortTarget& t, const QByteArray& job, QString* why)
{
#if TEMVORA_HAVE_CUPS
    const QByteArray queue = t.path.toUtf8();
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "Temvora label", 0, nullptr);
    if (id <= 0) {
        *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), id, "label", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.constData(), size_t(job.size())) != HTTP_STATUS_CONTINUE) {
        *why = QString::fromUtf8(cupsLastErrorString());
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 0);
        return false;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK) {
        *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
#else
    Q_UNUSED(t);
    Q_UNUSED(job);
    *why = QStringLiteral("本程序未带 CUPS 支持");
    return false;
#endif
}

QString describe(const PortTarget& t)
{
    switch (t.kind) {
    case PortTarget::Kind::Device: return QStringLiteral("device:") + t.path;
    case PortTarget::Kind::Cups: return QStringLiteral("cups:") + t.path;
    case PortTarget::Kind::Socket: return QStringLiteral("socket:%1:%2").arg(t.path).arg(t.port);
    case PortTarget::Kind::File: return QStringLiteral("file:") + t.path;
    case PortTarget::Kind::None: break;
    }
    return QString();
}

} // namespace

PortTarget ParsePortTarget(const QString& value)
{
    PortTarget t;
    const QString v = value.trimmed();
    const qsizetype colon = v.indexOf(QLatin1Char(':'));
    const QString scheme = colon < 0 ? QString() : v.left(colon).toLower();
    const QString rest = colon < 0 ? QString() : v.mid(colon + 1);
    if (scheme == QLatin1String("device") && !rest.isEmpty()) {
        t.kind = PortTarget::Kind::Device;
        t.path = rest;
    } else if (scheme == QLatin1String("file") && !rest.isEmpty()) {
        t.kind = PortTarget::Kind::File;
        t.path = rest;
    } else if (scheme == QLatin1String("cups") && !rest.isEmpty()) {
        t.kind = PortTarget::Kind::Cups;
        t.path = rest;
    } else if (scheme == QLatin1String("socket") && !rest.isEmpty()) {
        // host, host:port, [v6]:port
        QString host = rest;
        int port = kDefaultSocketPort;
        bool ok = true;
        if (host.startsWith(QLatin1Char('['))) {
            const qsizetype end = host.indexOf(QLatin1Char(']'));
            const QString tail = end < 0 ? QString() : host.mid(end + 1);
            if (tail.startsWith(QLatin1Char(':')))
                port = tail.mid(1).toInt(&ok);
            host = end < 0 ? QString() : host.mid(1, end - 1);
        } else if (const qsizetype c = host.lastIndexOf(QLatin1Char(':')); c >= 0) {
            port = host.mid(c + 1).toInt(&ok);
            host = host.left(c);
        }
        if (ok && !host.isEmpty() && port > 0 && port < 65536) {
            t.kind = PortTarget::Kind::Socket;
            t.path = host;
            t.port = port;
        }
    }
    if (t.kind == PortTarget::Kind::None)
        t.error = QStringLiteral("打印端口设置无法识别：%1").arg(value);
    return t;
}

PortTarget ResolvePrinterPort(const QString& portName, const QString& iniPath)
{
    const QString mapped = ReadIniString(QStringLiteral("PORTS"), portName, iniFile(iniPath));
    if (!mapped.isEmpty())
        return ParsePortTarget(mapped);
    if (portName.compare(QLatin1String("LPT1:"), Qt::CaseInsensitive) == 0)
        return ParsePortTarget(QStringLiteral("device:/dev/usb/lp0"));
    PortTarget none;
    none.error = QStringLiteral("打印端口 %1 没有在 PrinterSelect.ini 的 [PORTS] 中设置。").arg(portName);
    return none;
}

int PrinterPortTimeoutMs(const QString& iniPath)
{
    bool ok = false;
    const double seconds = ReadIniString(QStringLiteral("SETTINGS"), QStringLiteral("Timeout"), iniFile(iniPath))
                               .toDouble(&ok);
    return ok && seconds > 0 && seconds < 3600 ? int(seconds * 1000) : kDefaultTimeoutMs;
}

bool SendToPort(const PortTarget& target, const QByteArray& job, int timeoutMs, QString* error)
{
    QString why;
    bool ok = false;
    switch (target.kind) {
    case PortTarget::Kind::None:
        if (error)
            *error = target.error;
        return false;
    case PortTarget::Kind::Device: ok = sendDevice(target, job, timeoutMs, &why); break;
    case PortTarget::Kind::File: ok = sendFile(target, job, &why); break;
    case PortTarget::Kind::Socket: ok = sendSocket(target, job, timeoutMs, &why); break;
    case PortTarget::Kind::Cups: ok = sendCups(target, job, &why); break;
    }
    if (!ok && error)
        *error = QStringLiteral("无法写入打印端口 %1：%2").arg(describe(target), why);
    return ok;
}

bool SendToPrinterPort(const QString& portName, const QByteArray& job, QString* error)
{
    return SendToPort(ResolvePrinterPort(portName), job, PrinterPortTimeoutMs(), error);
}

} // namespace temvora::labels
