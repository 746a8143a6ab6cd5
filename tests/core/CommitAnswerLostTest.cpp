// A server session that goes away while its COMMIT is under way: the work was
// done when the server committed before the line broke, and not done when the
// COMMIT never reached it. The connection tells the one from the other by asking
// the server in a new session, so a save is never reported failed while it
// stands in the database (an operator who saves it again would book it twice);
// when no new session can be had, the operator is told the outcome is unknown.
//
// A relay between the connection and the test server breaks the line at the
// chosen moment, as a server restarted at that moment leaves its clients.
#include "TestDb.h"

#include "core/DbFault.h"

#include <arpa/inet.h>
#include <atomic>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace temvora;

namespace {

// Relays connections to the server; breaks the line (both sides closed) when the
// armed message passes: the server's answer to a COMMIT, or the client's COMMIT.
class BreakingRelay {
public:
    enum class Break { None, AnswerToCommit, Commit };

    ~BreakingRelay()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            ::close(listen_);
    }

    bool start(const QString& host, int port)
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.toLatin1().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
            return false;
        server_ = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
        freeaddrinfo(found);
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0
            || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
        return true;
    }
    int port() const { return port_; }
    void arm(Break b) { armed_ = b; }
    // After the break the relay lets no connection through: the server is gone.
    void refuseAfterBreak() { refuse_ = true; }
    bool broke() const { return broke_; }

private:
    // One direction of a line: the bytes seen so far, read as the protocol's
    // messages (a type byte and a length); the client's first message has no type.
    struct Stream {
        QByteArray pending;
        bool untypedFirst = false;
    };
    struct Line {
        int client = -1, server = -1;
        Stream up, down; // client to server, server to client
    };

    // Forwards whole messages; true when the armed one passed (not forwarded).
    bool forward(Stream& s, int to, Break watched)
    {
        for (;;) {
            const int head = s.untypedFirst ? 4 : 5;
            if (s.pending.size() < head)
                return false;
            const uchar* p = reinterpret_cast<const uchar*>(s.pending.constData()) + head - 4;
            const qint64 length = (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            const qint64 whole = length + head - 4;
            if (s.pending.size() < whole)
                return false;
            const QByteArray message = s.pending.left(whole);
            const bool first = s.untypedFirst;
            s.untypedFirst = false;
            if (!first && armed_ == watched) {
                const QByteArray body = message.mid(5);
                const bool hit = watched == Break::AnswerToCommit
                                     ? message[0] == 'C' && body.startsWith("COMMIT")
                                     : (message[0] == 'Q' && body.startsWith("COMMIT"))
                                           || (message[0] == 'P' && body.contains(QByteArray("COMMIT\0", 7)));
                if (hit) {
                    armed_ = Break::None;
                    broke_ = true;
                    return true;
                }
            }
            if (::write(to, message.constData(), size_t(message.size())) != message.size())
                return true;
            s.pending.remove(0, whole);
        }
    }

    void close(Line& l)
    {
        ::close(l.client);
        ::close(l.server);
        l.client = l.server = -1;
    }

    void loop()
    {
        std::vector<Line> lines;
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const Line& l : lines) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                Line l;
                l.client = ::accept(listen_, nullptr, nullptr);
                if (refuse_ && broke_) {
                    ::close(l.client);
                    continue;
                }
                l.server = ::socket(AF_INET, SOCK_STREAM, 0);
                l.up.untypedFirst = true;
                if (::connect(l.server, reinterpret_cast<const sockaddr*>(&server_), sizeof server_) == 0)
                    lines.push_back(l);
                else
                    close(l);
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                Line& l = lines[i];
                for (int side = 0; side < 2 && l.client >= 0; ++side) {
                    if (!(fds[1 + 2 * i + size_t(side)].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char buf[65536];
                    const ssize_t n = ::read(side == 0 ? l.client : l.server, buf, sizeof buf);
                    if (n <= 0) {
                        close(l);
                        break;
                    }
                    Stream& s = side == 0 ? l.up : l.down;
                    s.pending.append(buf, n);
                    if (forward(s, side == 0 ? l.server : l.client, side == 0 ? Break::Commit : Break::AnswerToCommit))
                        close(l);
                }
            }
            std::erase_if(lines, [](const Line& l) { return l.client < 0; });
        }
        for (Line& l : lines)
            close(l);
    }

    int listen_ = -1;
    int port_ = 0;
    sockaddr_in server_{};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<Break> armed_{Break::None};
    std::atomic<bool> broke_{false};
    std::atomic<bool> refuse_{false};
};

class CommitAnswerLostTest : public test::DbTest {};

TEST_P(CommitAnswerLostTest, ALineBrokenDuringTheCommitIsReportedAsTheServerDecidedIt)
{
    if (isSqlite())
        GTEST_SKIP() << "a file database has no session to lose";
    // The relay reads the protocol in the clear.
    qputenv("PGSSLMODE", "disable");
    qputenv("PGGSSENCMODE", "disable");
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_commit (k TEXT)")));
    const struct {
        const char* what;
        BreakingRelay::Break broken;
        bool done;
        bool serverGone; // no new session can ask: the outcome is unknown
    } cases[] = {
        {"answer lost", BreakingRelay::Break::AnswerToCommit, true, false},
        {"commit lost", BreakingRelay::Break::Commit, false, false},
        {"answer lost, server gone", BreakingRelay::Break::AnswerToCommit, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BreakingRelay relay;
        ASSERT_TRUE(relay.start(settings().host, settings().port));
        if (c.serverGone)
            relay.refuseAfterBreak();
        ConnectionSettings through = settings();
        through.host = QStringLiteral("127.0.0.1");
        through.port = relay.port();
        through.connectTimeoutSeconds = 1;
        QString error;
        ConnectionPtr conn = Connection::open(through, &error);
        ASSERT_TRUE(conn) << error.toStdString();
        const QString key = QString::fromLatin1(c.what);
        ASSERT_TRUE(conn->begin());
        ASSERT_TRUE(conn->exec(QStringLiteral("INSERT INTO t_commit (k) VALUES (?)"), {key})) << conn->lastError().toStdString();
        relay.arm(c.broken);
        const bool committed = conn->commit();
        EXPECT_TRUE(relay.broke());
        const bool there = db().scalar(QStringLiteral("SELECT COUNT(*) FROM t_commit WHERE k = ?"), {key}).toInt() == 1;
        EXPECT_EQ(there, c.done);
        if (c.serverGone) {
            // Neither done nor failed can be said.
            EXPECT_FALSE(committed);
            EXPECT_EQ(conn->lastFault(), DbFault::OutcomeUnknown) << conn->lastError().toStdString();
            EXPECT_TRUE(test::ToldAsDbFault(conn->lastError(), DbFault::OutcomeUnknown));
        } else {
            EXPECT_EQ(committed, there) << conn->lastError().toStdString();
            if (!committed) {
                EXPECT_NE(conn->lastFault(), DbFault::None);
            }
            // The connection goes on in its new session.
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM t_commit WHERE k = ?"), {key}).toInt(), c.done ? 1 : 0)
                << conn->lastError().toStdString();
        }
        conn->close();
    }
}

TEMVORA_INSTANTIATE_DB_TEST(CommitAnswerLostTest);

} // namespace
