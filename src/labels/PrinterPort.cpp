// The printer port: port names mapped by PrinterSelect.ini, and the four ways a
// job leaves the program, each bounded by the write timeout.
#include "labels/PrinterPort.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "security/FormParts.h"

#include <QDir>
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
#include "labels/LibCups.h"
#endif

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace temvora::labels {

using security::Tr2;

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
            *why = CutOffJobMessage(done, data.size());
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno != EINTR) {
            *why = errnoText(errno);
            return false;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            *why = Tr2("连接已断开", "the connection was closed");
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
        *why = errno == ENXIO ? Tr2("打印机没有响应（设备未就绪）", "the printer does not respond (device not ready)")
                              : errnoText(errno);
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
    // A capture file is the operator's, made to be handed on: the ordinary mode of
    // new files (the umask's).
    f.fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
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
        *why = Tr2("无法解析主机名 %1：%2", "cannot resolve the host name %1: %2")
                   .arg(t.path, QString::fromLocal8Bit(gai_strerror(rc)));
        return false;
    }
    Fd s;
    QString lastWhy = Tr2("无法连接", "cannot connect");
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
                lastWhy = Tr2("连接超时", "the connection timed out");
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

#if TEMVORA_HAVE_CUPS
// The CUPS client blocks in its own calls and retries on its own; our
// connection carries the port's time-out twice: a callback that tells the client
// to stop waiting, and a watchdog that shuts the connection's socket at the
// deadline, so a scheduler that accepts and never answers ends the job then
// instead of hanging the program.
struct CupsDeadline {
    const QElapsedTimer* clock;
    std::atomic<qint64> until;
    bool expired() const { return clock->elapsed() >= until.load(); }
    void extend(int ms) { until = clock->elapsed() + ms; }
};

class CupsWatchdog {
public:
    CupsWatchdog(http_t* http, const CupsDeadline& deadline)
        : thread_([this, http, &deadline] {
              while (!done_) {
                  if (deadline.expired())
                      if (const int fd = cups::httpGetFd(http); fd >= 0)
                          ::shutdown(fd, SHUT_RDWR);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~CupsWatchdog()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

int keepWaiting(http_t*, void* data)
{
    return static_cast<CupsDeadline*>(data)->expired() ? 0 : 1;
}

QString cupsError()
{
    return QString::fromUtf8(cups::cupsLastErrorString());
}

// The job's state as the scheduler reports it; IPP_JSTATE_ABORTED when the
// question itself failed.
ipp_jstate_t cupsJobState(http_t* http, int id)
{
    ipp_t* request = cups::ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    cups::httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups::ippPort(), "/jobs/%d", id);
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups::cupsUser());
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cups::cupsDoRequest(http, request, "/jobs/");
    ipp_jstate_t state = IPP_JSTATE_ABORTED;
    if (response && cups::ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = cups::ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ipp_jstate_t(cups::ippGetInteger(a, 0));
    cups::ippDelete(response);
    return state;
}

// Create-Job on our own connection. (cupsCreateJob first looks the queue up on
// the client's default connection, which no time-out of ours bounds.)
int cupsCreateJobOn(http_t* http, const QByteArray& queue)
{
    ipp_t* request = cups::ippNewRequest(IPP_OP_CREATE_JOB);
    char uri[HTTP_MAX_URI];
    cups::httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups::ippPort(), "/printers/%s",
                     queue.constData());
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups::cupsUser());
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "Temvora label");
    const QByteArray resource = "/printers/" + queue;
    ipp_t* response = cups::cupsDoRequest(http, request, resource.constData());
    int id = 0;
    if (response && cups::ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = cups::ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            id = cups::ippGetInteger(a, 0);
    cups::ippDelete(response);
    return id;
}
#endif

// A raw job to a CUPS queue. The queue has taken the job once the scheduler
// starts processing it; a stopped queue keeps it pending, which ends at the
// deadline like a printer that takes no bytes, and the job is cancelled so it
// cannot print later behind the operator's back.
bool sendCups(const PortTarget& t, const QByteArray& job, int timeoutMs, QString* why)
{
#if TEMVORA_HAVE_CUPS
    QString missing;
    if (!cups::Load(&missing)) {
        *why = Tr2("无法载入打印服务的程序库：%1", "the print service's library cannot be loaded: %1").arg(missing);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    CupsDeadline deadline{&clock, timeoutMs};
    const QString timedOut =
        Tr2("打印队列在规定时间内没有接收作业（调度程序或队列已停止？）",
            "the print queue did not take the job within the time-out (scheduler or queue stopped?)");
    http_t* http = cups::httpConnect2(cups::cupsServer(), cups::ippPort(), nullptr, AF_UNSPEC, cups::cupsEncryption(), 1, timeoutMs, nullptr);
    if (!http) {
        *why = deadline.expired() ? timedOut : Tr2("无法连接打印服务：%1", "cannot reach the print service: %1")
                                                   .arg(errnoText(errno));
        return false;
    }
    cups::httpSetTimeout(http, 0.2, keepWaiting, &deadline);
    std::optional<CupsWatchdog> watchdog(std::in_place, http, deadline);
    const QByteArray queue = t.path.toUtf8();
    // A job begun and not taken is cancelled under a short deadline of its own,
    // so a stopped queue cannot print it later behind the operator's back.
    auto failWith = [&](int id, const QString& reason) {
        *why = deadline.expired() ? timedOut : reason;
        if (id > 0) {
            deadline.extend(2000);
            cups::cupsCancelJob2(http, queue.constData(), id, 0);
        }
        watchdog.reset();
        cups::httpClose(http);
        return false;
    };
    const int id = cupsCreateJobOn(http, queue);
    if (id <= 0)
        return failWith(0, cupsError());
    if (cups::cupsStartDocument(http, queue.constData(), id, "label", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE ||
        cups::cupsWriteRequestData(http, job.constData(), size_t(job.size())) != HTTP_STATUS_CONTINUE) {
        const QString reason = cupsError();
        if (!deadline.expired())
            cups::cupsFinishDocument(http, queue.constData());
        return failWith(id, reason);
    }
    if (cups::cupsFinishDocument(http, queue.constData()) != IPP_STATUS_OK)
        return failWith(id, cupsError());
    for (;;) {
        const ipp_jstate_t state = cupsJobState(http, id);
        if (state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_COMPLETED)
            break;
        if (state != IPP_JSTATE_PENDING && state != IPP_JSTATE_HELD)
            return failWith(id, Tr2("打印队列没有完成作业", "the print queue did not finish the job"));
        if (deadline.expired())
            return failWith(id, timedOut);
        ::usleep(50000);
    }
    watchdog.reset();
    cups::httpClose(http);
    return true;
#else
    Q_UNUSED(t);
    Q_UNUSED(job);
    Q_UNUSED(timeoutMs);
    *why = Tr2("本程序未带 CUPS 支持", "this program was built without CUPS support");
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
        // A relative capture file lies in the application home, wherever the
        // program was started from.
        t.kind = PortTarget::Kind::File;
        t.path = QDir::isAbsolutePath(rest) ? rest : ProgramPath(rest);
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
        t.error = Tr2("打印端口设置无法识别：%1", "the printer port setting is not recognised: %1").arg(value);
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
    none.error = Tr2("打印端口 %1 没有在 PrinterSelect.ini 的 [PORTS] 中设置。",
                     "the printer port %1 is not set in [PORTS] of PrinterSelect.ini.")
                     .arg(portName);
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
    case PortTarget::Kind::Cups: ok = sendCups(target, job, timeoutMs, &why); break;
    }
    if (ok)
        qCDebug(lcPrint).noquote() << QStringLiteral("sent %1 bytes to %2").arg(job.size()).arg(describe(target));
    else
        qCWarning(lcPrint).noquote() << QStringLiteral("cannot send %1 bytes to %2: %3").arg(job.size()).arg(describe(target), why);
    if (!ok && error)
        *error = Tr2("无法写入打印端口 %1：%2", "cannot write to the printer port %1: %2").arg(describe(target), why);
    return ok;
}

QString CutOffJobMessage(qint64 sent, qint64 total)
{
    if (sent <= 0)
        return Tr2("打印机在规定时间内没有接收数据（已发送 0/%1 字节）",
                   "the printer took no data within the time-out (0 of %1 bytes sent)")
            .arg(total);
    return Tr2("打印机在规定时间内没有接收完数据：已发送 %1/%2 字节，作业被截断。"
               "请先清除或复位打印机，再打印下一个作业。",
               "the printer did not take the data within the time-out: %1 of %2 bytes were sent and the job "
               "was cut off. Clear or reset the printer before the next job.")
        .arg(sent)
        .arg(total);
}

bool SendToPrinterPort(const QString& portName, const QByteArray& job, QString* error)
{
    return SendToPort(ResolvePrinterPort(portName), job, PrinterPortTimeoutMs(), error);
}

} // namespace temvora::labels
