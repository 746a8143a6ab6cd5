// The printer port: the PrinterSelect.ini mapping, and the four targets against
// real endpoints (a capture file, a FIFO nobody reads, a TCP listener that reads,
// refuses or stops reading). Every failure must come back as a message within
// the timeout, never as a hang or a signal.
#include "labels/PrinterPort.h"

#include "FileMode.h"
#include "QtPrinters.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;

namespace {

// A listening TCP socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // A small receive buffer so "stops reading" fills up quickly.
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Accepts one connection and reads it to its end.
    QByteArray receiveOne()
    {
        const int c = ::accept(fd, nullptr, nullptr);
        QByteArray got;
        char buf[4096];
        for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
            got.append(buf, n);
        ::close(c);
        return got;
    }
};

PortTarget socketTo(int port)
{
    return ParsePortTarget(QStringLiteral("socket:127.0.0.1:%1").arg(port));
}

} // namespace

TEST(PrinterPort, ParsesEveryKindAndRefusesTheRest)
{
    struct Case {
        const char* value;
        PortTarget::Kind kind;
        const char* path;
        int port;
    };
    const Case cases[] = {
        {"device:/dev/usb/lp0", PortTarget::Kind::Device, "/dev/usb/lp0", 0},
        {"cups:Zebra_raw", PortTarget::Kind::Cups, "Zebra_raw", 0},
        {"socket:192.168.1.40", PortTarget::Kind::Socket, "192.168.1.40", 9100},
        {"  SOCKET:printer.local:6101 ", PortTarget::Kind::Socket, "printer.local", 6101},
        {"socket:[::1]:9101", PortTarget::Kind::Socket, "::1", 9101},
        {"file:/tmp/labels.prn", PortTarget::Kind::File, "/tmp/labels.prn", 0},
        {"socket:host:0", PortTarget::Kind::None, "", 0},
        {"socket:host:http", PortTarget::Kind::None, "", 0},
        {"lpt:1", PortTarget::Kind::None, "", 0},
        {"/dev/usb/lp0", PortTarget::Kind::None, "", 0},
        {"file:", PortTarget::Kind::None, "", 0},
    };
    for (const Case& c : cases) {
        const PortTarget t = ParsePortTarget(QString::fromUtf8(c.value));
        EXPECT_EQ(t.kind, c.kind) << c.value;
        EXPECT_EQ(t.path, QString::fromUtf8(c.path)) << c.value;
        EXPECT_EQ(t.port, c.port) << c.value;
        EXPECT_EQ(t.error.isEmpty(), c.kind != PortTarget::Kind::None) << c.value;
    }
}

TEST(PrinterPort, MapsPortNamesThroughTheIniFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("PrinterSelect.ini"));
    // Without the file, LPT1: is the first USB printer and nothing else exists.
    EXPECT_EQ(ResolvePrinterPort(QStringLiteral("LPT1:"), ini).path, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(ResolvePrinterPort(QStringLiteral("LPT2:"), ini).kind, PortTarget::Kind::None);
    EXPECT_TRUE(ResolvePrinterPort(QStringLiteral("LPT2:"), ini).error.contains(QStringLiteral("[PORTS]")));
    EXPECT_EQ(PrinterPortTimeoutMs(ini), 10000);

    ASSERT_TRUE(WriteIniString(QStringLiteral("PORTS"), QStringLiteral("LPT1:"), ini,
                               QStringLiteral("socket:10.0.0.5")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("PORTS"), QStringLiteral("LPT2:"), ini, QStringLiteral("file:/tmp/x")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("SETTINGS"), QStringLiteral("Timeout"), ini, QStringLiteral("2.5")));
    const PortTarget lpt1 = ResolvePrinterPort(QStringLiteral("lpt1:"), ini);
    EXPECT_EQ(lpt1.kind, PortTarget::Kind::Socket);
    EXPECT_EQ(lpt1.port, 9100);
    EXPECT_EQ(ResolvePrinterPort(QStringLiteral("LPT2:"), ini).kind, PortTarget::Kind::File);
    EXPECT_EQ(PrinterPortTimeoutMs(ini), 2500);

    // A relative capture file lies in the application home, not in the folder the
    // program happened to be started from.
    QTemporaryDir home;
    SetProgramFolder(home.path());
    ASSERT_TRUE(WriteIniString(QStringLiteral("PORTS"), QStringLiteral("LPT3:"), ini,
                               QStringLiteral("file:out/labels.prn")));
    const PortTarget capture = ResolvePrinterPort(QStringLiteral("LPT3:"), ini);
    SetProgramFolder(QString());
    EXPECT_EQ(capture.kind, PortTarget::Kind::File);
    EXPECT_EQ(capture.path, home.filePath(QStringLiteral("out/labels.prn")));
}

TEST(PrinterPort, CaptureFileAppendsWholeJobsInTheOrdinaryModeOfNewFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.prn"));
    const PortTarget t = ParsePortTarget(QStringLiteral("file:") + path);
    QString error;
    const test::ScopedUmask mask(027);
    ASSERT_TRUE(SendToPort(t, QByteArray("N\r\nP1\r\n"), 1000, &error)) << error.toStdString();
    ASSERT_TRUE(SendToPort(t, QByteArray("\xc3\xfb\xb3\xc6\r\n", 6), 1000, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("N\r\nP1\r\n\xc3\xfb\xb3\xc6\r\n"));
    EXPECT_EQ(test::FileMode(path), 0640u) << "the operator's file, made to be handed on";

    const PortTarget missingDir = ParsePortTarget(QStringLiteral("file:") + dir.filePath(QStringLiteral("no/such.prn")));
    EXPECT_FALSE(SendToPort(missingDir, QByteArray("x"), 1000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such.prn"))) << error.toStdString();
}

TEST(PrinterPort, AnOfflineDeviceTimesOutWithAMessage)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendToPort(ParsePortTarget(QStringLiteral("device:") + fifo), QByteArray(64, 'x'), 300, &error));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_TRUE(error.contains(fifo)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("没有响应"))) << error.toStdString();

    // A device that exists nowhere fails at once and names itself.
    EXPECT_FALSE(SendToPort(ParsePortTarget(QStringLiteral("device:/dev/usb/no-such-lp")), "x", 300, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/dev/usb/no-such-lp"))) << error.toStdString();
}

TEST(PrinterPort, ADeviceThatStopsTakingBytesTimesOut)
{
    // A FIFO with a reader that never reads: the pipe buffer fills, the write
    // must not block past the timeout.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The printer holds a half job: the message says how much went out and that
    // the printer must be cleared first, in the run's language.
    const QByteArray job(4 << 20, 'x');
    for (const bool english : {false, true}) {
        IsEnglish = english;
        QString error;
        EXPECT_FALSE(SendToPort(ParsePortTarget(QStringLiteral("device:") + fifo), job, 300, &error));
        IsEnglish = false;
        const QRegularExpression sent(english ? QStringLiteral("(\\d+) of 4194304 bytes were sent")
                                              : QStringLiteral("已发送 (\\d+)/4194304 字节"));
        const QRegularExpressionMatch m = sent.match(error);
        ASSERT_TRUE(m.hasMatch()) << error.toStdString();
        EXPECT_GT(m.captured(1).toLongLong(), 0);
        EXPECT_LT(m.captured(1).toLongLong(), job.size());
        EXPECT_TRUE(error.contains(english ? QStringLiteral("Clear or reset the printer before the next job")
                                           : QStringLiteral("请先清除或复位打印机")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(fifo));
        // Drain what the first round left so the second is cut off again.
        char buf[65536];
        while (::read(reader, buf, sizeof buf) > 0) {
        }
    }
    ::close(reader);
}

TEST(PrinterPort, ACupsSchedulerThatIsStoppedOrSilentEndsWithTheTimeout)
{
    const PortTarget queue = ParsePortTarget(QStringLiteral("cups:Zebra_raw"));
    // A scheduler that is not running: refused at once, with a message.
    int freed = 0;
    {
        Listener gone;
        freed = gone.port;
    }
    cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(freed).toUtf8().constData());
    QString error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendToPort(queue, QByteArray("^XA^XZ"), 800, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(error.contains(QStringLiteral("cups:Zebra_raw"))) << error.toStdString();

    // A scheduler that takes the connection and never answers: the port's
    // time-out ends the job, however the client library would wait.
    Listener silent;
    std::atomic<int> accepted{-1};
    std::thread server([&] { accepted = ::accept(silent.fd, nullptr, nullptr); });
    cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(silent.port).toUtf8().constData());
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendToPort(queue, QByteArray("^XA^XZ"), 800, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(error.contains(QStringLiteral("规定时间"))) << error.toStdString();
    server.join();
    if (accepted >= 0)
        ::close(accepted);
    cupsSetServer(nullptr);
}

TEST(PrinterPort, SocketDeliversTheExactBytes)
{
    Listener listener;
    QByteArray job;
    for (int i = 0; i < 256; ++i)
        job.append(char(i));
    job.append(QByteArray(100000, 'Z'));
    QByteArray got;
    std::thread server([&] { got = listener.receiveOne(); });
    QString error;
    const bool sent = SendToPort(socketTo(listener.port), job, 3000, &error);
    server.join();
    EXPECT_TRUE(sent) << error.toStdString();
    EXPECT_EQ(got, job);
}

TEST(PrinterPort, SocketFailuresAreClearMessages)
{
    // Refused: a port that was just freed.
    int freed = 0;
    {
        Listener gone;
        freed = gone.port;
    }
    QString error;
    EXPECT_FALSE(SendToPort(socketTo(freed), QByteArray("x"), 1000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("socket:127.0.0.1:%1").arg(freed))) << error.toStdString();

    // A listener that accepts and never reads: the write times out.
    Listener stalled;
    std::atomic<int> accepted{-1};
    std::thread server([&] { accepted = ::accept(stalled.fd, nullptr, nullptr); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendToPort(socketTo(stalled.port), QByteArray(32 << 20, 'x'), 400, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(error.contains(QStringLiteral("规定时间"))) << error.toStdString();
    server.join();
    if (accepted >= 0)
        ::close(accepted);

    // A host that does not resolve.
    EXPECT_FALSE(SendToPort(ParsePortTarget(QStringLiteral("socket:no-such-host.invalid")), "x", 500, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-host.invalid"))) << error.toStdString();
}
