// Whole transfers between the client and the terminal simulator on a
// pseudo-terminal: copies both ways, listing, rename and delete, progress and
// cancel, and a line that loses or damages frames.
#include "SimFixture.h"
#include "quindle/FileCopy.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace linktest;

namespace {

// What one copy reported, as (total, done) pairs in order. A test that sets both cancel and
// cancelAfterFirst also has Record raise the copy's cancel flag in the middle of the copy.
struct Calls {
    std::vector<std::pair<int64_t, int64_t>> seen;
    int32_t* cancel = nullptr;
    int32_t cancelAfterFirst = 0;
};

void Record(int64_t total, int64_t done, void* user)
{
    auto* calls = static_cast<Calls*>(user);
    calls->seen.emplace_back(total, done);
    // The pair is already stored, so a size of 1 means this is the first report. With the default
    // fields the function only records.
    if (calls->cancel && calls->cancelAfterFirst && calls->seen.size() == 1)
        *calls->cancel = calls->cancelAfterFirst;
}

// The size test comes first because std::equal reads as many bytes of whole as part has. An empty
// part counts as a prefix, so a copy that never created its file passes too.
bool IsPrefix(const Bytes& part, const Bytes& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

TEST(FileCopyProgress, PercentageArithmetic)
{
    int32_t percent = -1;
    temvora::link::CopyProgress progress{nullptr, nullptr, &percent};
    const struct {
        int64_t total, done;
        // The steps share one percent and depend on their order. 4056 of 10000 is 40.56 and is cut
        // to 40, not rounded; 8112 gives 81. The last two carry a result code in place of a count
        // and must leave the 100 of the third step showing, even with a total of 0.
        int32_t percent;
    } steps[] = {{10000, 4056, 40}, {10000, 8112, 81}, {10000, 10000, 100}, {10000, -29, 100}, {0, -21, 100}};
    for (const auto& s : steps) {
        progress.Report(s.total, s.done);
        EXPECT_EQ(percent, s.percent) << s.total << " " << s.done;
    }
}

// Large enough for many requests in a row: at 4056 bytes a chunk the send takes 259 writes, the
// last of 2128 bytes; at 4064 the receive takes 259 reads, the last of 64.
TEST(Transfer, OneMebibyteRoundTripIsByteExact)
{
    SimLink link;
    const Bytes data = RandomBytes(1024 * 1024, 11);
    WriteBytes(link.Local("big.bin"), data);
    int32_t percent = 0;
    ASSERT_EQ(RequestSendFileEx(link.client, link.Local("big.bin").c_str(), "big.bin", &percent, 0, nullptr, 0), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(ReadBytes(link.Terminal("big.bin")), data);
    // Set back to 0 so that the 100 checked below can only come from the receive.
    percent = 0;
    ASSERT_EQ(RequestReceiveFileEx(link.client, "big.bin", link.Local("back.bin").c_str(), &percent, 0, nullptr, 0), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(ReadBytes(link.Local("back.bin")), data);
    // The comparison is exact, so the received file must be readable and writable by its owner and
    // carry no group, other or execute bit.
    EXPECT_EQ(std::filesystem::status(link.Local("back.bin")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Transfer, ListRenameAndDeleteOverTheUsbPipe)
{
    SimLink link({}, Road::Usb);
    WriteBytes(link.Terminal("Assets.txt"), RandomBytes(5000, 1));
    WriteBytes(link.Terminal("CheckBase.txt"), RandomBytes(10, 2));
    FileInfo info{};
    // Opening the search already fills info with the first entry, so that name goes into the set
    // before the loop asks for the next one. Skipping it would lose one file.
    const int32_t find = RequestFindFileOpen(link.client, "*.*", &info);
    ASSERT_GT(find, 0);
    std::set<std::string> names{info.Filename};
    while (RequestFindFileNext(link.client, find, &info) == 0)
        names.insert(info.Filename);
    EXPECT_EQ(RequestFindFileClose(link.client, find), 0);
    // Compared as sets because the order in which a directory is listed is not fixed.
    EXPECT_EQ(names, (std::set<std::string>{"Assets.txt", "CheckBase.txt"}));

    ASSERT_EQ(RequestFileInfo(link.client, "Assets.txt", &info), 0);
    EXPECT_EQ(info.Size, 5000);
    EXPECT_EQ(RequestRenameFile(link.client, "Assets.txt", "Inventory.txt"), 0);
    EXPECT_EQ(RequestLookupFile(link.client, "Assets.txt"), -41);
    EXPECT_EQ(RequestLookupFile(link.client, "Inventory.txt"), 0);
    EXPECT_EQ(RequestDeleteFile(link.client, "Inventory.txt"), 0);
    EXPECT_EQ(RequestLookupFile(link.client, "Inventory.txt"), -41);
    // A second delete gives -4, not the -41 of a lookup: in WireTest a lookup gets -41 from a
    // "Success" reply with the value -1, and -4 from a "Failure" reply.
    EXPECT_EQ(RequestDeleteFile(link.client, "Inventory.txt"), -4);
    EXPECT_EQ(RequestLookupFile(link.client, "../outside"), -41);
    int64_t total = 0, used = 0;
    EXPECT_EQ(RequestGetFileSystemTotal(link.client, &total), 0);
    EXPECT_EQ(RequestGetFileSystemUsed(link.client, &used), 0);
    EXPECT_GT(total, 0);
    EXPECT_LE(used, total);
}

TEST(Transfer, ChunksAndProgressOfBothDirections)
{
    SimLink link;
    const Bytes data = RandomBytes(10000, 3);
    WriteBytes(link.Local("a.txt"), data);
    Calls sent;
    ASSERT_EQ(RequestSendFile(link.client, link.Local("a.txt").c_str(), "a.txt", Record, &sent, nullptr, 0), 0);
    // A write request spends 40 bytes of the 4096-byte packet on its word, handle and length,
    // which leaves 4056 for data: 4056, then 8112, then the last 1888 bytes.
    EXPECT_EQ(sent.seen, (std::vector<std::pair<int64_t, int64_t>>{{10000, 4056}, {10000, 8112}, {10000, 10000}}));
    Calls received;
    ASSERT_EQ(RequestReceiveFile(link.client, "a.txt", link.Local("b.txt").c_str(), Record, &received, nullptr, 0), 0);
    // A read reply spends only the 32 bytes of its status word, so the chunks are 4064 bytes and
    // the counts differ from those of the send.
    EXPECT_EQ(received.seen, (std::vector<std::pair<int64_t, int64_t>>{{10000, 4064}, {10000, 8128}, {10000, 10000}}));
    EXPECT_EQ(ReadBytes(link.Local("b.txt")), data);

    // An empty terminal file: an empty local file, no progress at all.
    WriteBytes(link.Terminal("empty.txt"), {});
    Calls none;
    // A value no finished copy would leave: if it is still 55 afterwards, nothing was reported,
    // not even 100.
    int32_t percent = 55;
    EXPECT_EQ(RequestReceiveFile(link.client, "empty.txt", link.Local("empty.txt").c_str(), Record, &none, nullptr, 0), 0);
    EXPECT_EQ(RequestReceiveFileEx(link.client, "empty.txt", link.Local("empty2.txt").c_str(), &percent, 0, nullptr, 0), 0);
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(percent, 55);
    EXPECT_TRUE(std::filesystem::exists(link.Local("empty.txt")));
    EXPECT_EQ(std::filesystem::file_size(link.Local("empty.txt")), 0u);

    // A missing terminal file.
    Calls missing;
    EXPECT_EQ(RequestReceiveFile(link.client, "nothing.txt", link.Local("n.txt").c_str(), Record, &missing, nullptr, 0), -22);
    // A failure reaches the callback as a single report, with the result code where the count
    // would be and a total of 0, as the size was never learnt.
    EXPECT_EQ(missing.seen, (std::vector<std::pair<int64_t, int64_t>>{{0, -22}}));
}

TEST(Transfer, ExistingDestinationsAreRefusedResumedOrReplaced)
{
    SimLink link;
    const Bytes data = RandomBytes(10000, 4);
    // Twice as long as the source, so that a copy which overwrote without cutting the file would
    // leave 10000 old bytes at the end and fail the comparison.
    const Bytes old = RandomBytes(20000, 5);
    WriteBytes(link.Local("src.txt"), data);
    WriteBytes(link.Terminal("dst.txt"), old);

    Calls refused;
    EXPECT_EQ(RequestSendFile(link.client, link.Local("src.txt").c_str(), "dst.txt", Record, &refused, nullptr, 0), -21);
    EXPECT_EQ(refused.seen, (std::vector<std::pair<int64_t, int64_t>>{{0, -21}}));
    EXPECT_EQ(ReadBytes(link.Terminal("dst.txt")), old);

    // From the start over a longer file: the old content goes.
    for (int32_t flag : {2, 1}) {
        // Written anew in each round, since the round before left the 10000 new bytes there. Flag
        // 1 would then find a file no longer than the source and the restart would go untested.
        // After the loop the terminal's dst.txt holds data and serves as the source of the resumed
        // receive.
        WriteBytes(link.Terminal("dst.txt"), old);
        EXPECT_EQ(RequestSendFile(link.client, link.Local("src.txt").c_str(), "dst.txt", nullptr, nullptr, nullptr, flag), 0);
        EXPECT_EQ(ReadBytes(link.Terminal("dst.txt")), data) << flag;
        WriteBytes(link.Local("dst.txt"), old);
        EXPECT_EQ(RequestReceiveFile(link.client, "dst.txt", link.Local("dst.txt").c_str(), nullptr, nullptr, nullptr, flag), 0);
        EXPECT_EQ(ReadBytes(link.Local("dst.txt")), data) << flag;
    }

    // Resuming a receive of which 4064 bytes are there.
    WriteBytes(link.Local("part.txt"), Bytes(data.begin(), data.begin() + 4064));
    Calls resumed;
    EXPECT_EQ(RequestReceiveFile(link.client, "dst.txt", link.Local("part.txt").c_str(), Record, &resumed, nullptr, 1), 0);
    // Progress counts the bytes that were already there: 4064 + 4064 = 8128 at the first report,
    // then the remaining 1872.
    EXPECT_EQ(resumed.seen, (std::vector<std::pair<int64_t, int64_t>>{{10000, 8128}, {10000, 10000}}));
    EXPECT_EQ(ReadBytes(link.Local("part.txt")), data);
    // And a send of which 5000 bytes are there.
    WriteBytes(link.Terminal("part.txt"), Bytes(data.begin(), data.begin() + 5000));
    Calls resumedSend;
    EXPECT_EQ(RequestSendFile(link.client, link.Local("src.txt").c_str(), "part.txt", Record, &resumedSend, nullptr, 1), 0);
    // The resume point need not be a multiple of the chunk size: 5000 + 4056 = 9056, then the last
    // 944 bytes.
    EXPECT_EQ(resumedSend.seen, (std::vector<std::pair<int64_t, int64_t>>{{10000, 9056}, {10000, 10000}}));
    EXPECT_EQ(ReadBytes(link.Terminal("part.txt")), data);
}

TEST(Transfer, CancelOneDeletesThePartialCopyAndTwoKeepsIt)
{
    SimLink link;
    const Bytes data = RandomBytes(10000, 6);
    WriteBytes(link.Local("src.txt"), data);
    WriteBytes(link.Terminal("src.txt"), data);
    for (int32_t flag : {1, 2}) {
        // Set before the copy begins, so no chunk is reported: the only call carries the total and
        // -30. The destination has been created by then, which is why flag 2 leaves a file and
        // flag 1 must delete one.
        int32_t cancel = flag;
        Calls calls;
        EXPECT_EQ(RequestSendFile(link.client, link.Local("src.txt").c_str(), "out.txt", Record, &calls, &cancel, 0), -30);
        EXPECT_EQ(calls.seen, (std::vector<std::pair<int64_t, int64_t>>{{10000, -30}}));
        EXPECT_EQ(std::filesystem::exists(link.Terminal("out.txt")), flag == 2) << flag;
        EXPECT_EQ(RequestReceiveFile(link.client, "src.txt", link.Local("in.txt").c_str(), nullptr, nullptr, &cancel, 0), -30);
        EXPECT_EQ(std::filesystem::exists(link.Local("in.txt")), flag == 2) << flag;
        // The next copies run with flag 0, which refuses an existing destination with -21, so what
        // flag 2 kept has to go first.
        std::filesystem::remove(link.Terminal("out.txt"));
        std::filesystem::remove(link.Local("in.txt"));
    }
    // Set by the progress callback between chunks: what was copied stays.
    int32_t cancel = 0;
    Calls calls;
    calls.cancel = &cancel;
    // Record raises the flag during the first report, at 4064 bytes. The copy must see it before
    // the next chunk counts, which is why exactly 4064 bytes are expected in the file.
    calls.cancelAfterFirst = 2;
    EXPECT_EQ(RequestReceiveFile(link.client, "src.txt", link.Local("in.txt").c_str(), Record, &calls, &cancel, 0), -30);
    EXPECT_EQ(ReadBytes(link.Local("in.txt")), Bytes(data.begin(), data.begin() + 4064));
    EXPECT_EQ(calls.seen.back(), (std::pair<int64_t, int64_t>{10000, -30}));
    // The client stays connected after every outcome.
    EXPECT_EQ(RequestLookupFile(link.client, "src.txt"), 0);
}

TEST(Transfer, EveryConnectionLearnsTheTerminalsNewHeader)
{
    SimLink link;
    const auto first = link.Sim().Header();
    EXPECT_EQ(RequestLookupFile(link.client, "x"), -41);
    // The fixture has connected once already; this second connection makes the simulator change
    // its header. A client still holding the old one would answer the lookup with -40 instead of
    // the -41 of an unknown file.
    ASSERT_EQ(ConnectServer(link.client), 0);
    EXPECT_NE(link.Sim().Header(), first);
    EXPECT_EQ(RequestLookupFile(link.client, "x"), -41);
}

TEST(Transfer, LostAndDamagedFramesNeverCorruptACopy)
{
    const Bytes data = RandomBytes(16 * 1024, 7);
    // The codes a failed copy may end with here. -30 and -21 are left out on purpose: nothing
    // cancels these copies and no destination exists beforehand.
    const std::set<int32_t> partCodes{-1, -22, -23, -24, -25, -26, -27, -28, -29};
    struct Config {
        const char* what;
        double drop, corrupt, delay;
    } configs[] = {{"5% dropped", 0.05, 0, 0}, {"5% corrupted", 0, 0.05, 0}, {"5% mixed and delayed", 0.02, 0.02, 0.02}};
    int succeeded = 0, copies = 0;
    for (const auto& c : configs) {
        temvora::sim::SimOptions o;
        o.dropRate = c.drop;
        o.corruptRate = c.corrupt;
        o.delayRate = c.delay;
        o.delayMs = 300;
        o.resendMs = 400; // longer than the link time-out, as a terminal resends
        // A fixed seed keeps the simulator's random choices repeatable. The fixture's own connect
        // already runs over the faulty line and is expected to succeed, so another seed or rate
        // can fail there before any copy starts.
        o.seed = 1234;
        SimLink link(o, Road::Serial, 250);
        WriteBytes(link.Local("src.bin"), data);
        WriteBytes(link.Terminal("src.bin"), data);
        for (int i = 0; i < 4; ++i) {
            const bool send = i % 2 == 0;
            const std::string name = "copy" + std::to_string(i) + ".bin";
            std::filesystem::remove(link.Terminal(name));
            std::filesystem::remove(link.Local(name));
            // The result is ignored because the line may spoil the connect itself; the copy that
            // follows then fails, and its code is judged below.
            ConnectServer(link.client);
            const int32_t r = send ? RequestSendFile(link.client, link.Local("src.bin").c_str(), name.c_str(), nullptr, nullptr, nullptr, 0)
                                   : RequestReceiveFile(link.client, "src.bin", link.Local(name).c_str(), nullptr, nullptr, nullptr, 0);
            const Bytes copy = ReadBytes(send ? link.Terminal(name) : link.Local(name));
            ++copies;
            if (r == 0) {
                ++succeeded;
                EXPECT_EQ(copy, data) << c.what << " copy " << i;
            } else {
                EXPECT_TRUE(partCodes.count(r)) << c.what << " copy " << i << " gave " << r;
                EXPECT_TRUE(IsPrefix(copy, data)) << c.what << " copy " << i;
            }
        }
        // Without this check the test would also pass on a line where no fault ever happened.
        const auto s = link.Sim().Stats();
        EXPECT_GT(s.dropped + s.corrupted + s.delayed, 0u) << c.what;
    }
    // Three configurations of four copies make 12, of which at least 6 must succeed; otherwise a
    // client that always gave up would pass.
    EXPECT_GE(succeeded, copies / 2);
}

TEST(Transfer, SlowLinesAndADamagedAcknowledgementKeepRequestsAndRepliesInStep)
{
    // At 9,600 baud a frame of this copy needs five times the link time-out on the
    // line; with the terminal resending faster than a line falls quiet, one
    // acknowledgement with a bad CRC (the delete's) must not lose the reply.
    struct Case {
        const char* what;
        int baud;
        int resendMs;
        int damageAck; // the terminal's n-th acknowledgement: 1 is the START's
        int32_t linkTimeoutMs;
    } cases[] = {
        {"9600 baud", 9600, 1000, 0, 300},
        {"damaged acknowledgement", 115200, 500, 2, 3000},
    };
    for (const Case& c : cases) {
        temvora::sim::SimOptions o;
        o.baud = c.baud;
        o.resendMs = c.resendMs;
        o.damageAck = c.damageAck;
        SimLink link(o, Road::Serial, c.linkTimeoutMs);
        // One write frame holds the 1500 bytes, 40 of request fields, 32 of session header and 9
        // of framing: 1581 bytes, or about 1.65 s at 9600 baud with ten bits a byte, against a
        // time-out of 300 ms.
        const Bytes data = RandomBytes(1500, 21);
        WriteBytes(link.Terminal("gone.txt"), data);
        WriteBytes(link.Local("up.bin"), data);
        // Has to stay the first request after the connect: damageAck 2 counts the acknowledgement
        // of the START as 1 and so hits this one.
        EXPECT_EQ(RequestDeleteFile(link.client, "gone.txt"), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(link.Terminal("gone.txt"))) << c.what;
        EXPECT_EQ(RequestSendFile(link.client, link.Local("up.bin").c_str(), "up.bin", nullptr, nullptr, nullptr, 0), 0)
            << c.what;
        EXPECT_EQ(ReadBytes(link.Terminal("up.bin")), data) << c.what;
        EXPECT_EQ(RequestReceiveFile(link.client, "up.bin", link.Local("down.bin").c_str(), nullptr, nullptr, nullptr, 0),
                  0)
            << c.what;
        EXPECT_EQ(ReadBytes(link.Local("down.bin")), data) << c.what;
        FileInfo info{};
        EXPECT_EQ(RequestFileInfo(link.client, "up.bin", &info), 0) << c.what;
        EXPECT_EQ(info.Size, 1500) << c.what;
        // Asked last to show that replies still match their requests; a reply left over from an
        // earlier step would give another result here.
        EXPECT_EQ(RequestLookupFile(link.client, "gone.txt"), -41) << c.what;
    }
}

TEST(Transfer, ANewConnectionIsAnsweredAfterOneThatSentOnlyItsStart)
{
    temvora::sim::SimOptions o;
    o.resendMs = 200;
    SimLink link(o);
    ASSERT_GT(link.client, 0);
    // The line drops after the START: no request, no closing. By the time the
    // next connection starts the terminal has given up any answer of the old one.
    UnInitQuindle(link.client);
    CloseUartPipe(link.pipe);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(OpenUartPipe(link.pipe), 0);
    // Stored back into the fixture, whose destructor closes and releases whatever handle stands
    // here. The time-out was set on the old client and has to be set again.
    link.client = InitQuindle(link.pipe);
    ASSERT_GT(link.client, 0);
    SetRespondTimeout(link.client, 1000);
    ASSERT_EQ(ConnectServer(link.client), 0);
    WriteBytes(link.Terminal("x.txt"), RandomBytes(10, 3));
    FileInfo info{};
    EXPECT_EQ(RequestFileInfo(link.client, "x.txt", &info), 0);
    EXPECT_EQ(info.Size, 10);
}

TEST(Transfer, SimulatorProgramServesOnThePseudoTerminalItNames)
{
    TempDir folder;
    WriteBytes(folder.path + "/Assets.txt", RandomBytes(100, 8));
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test: _exit ends it after a failed exec without running
    // the destructor of folder, which would delete the directory the parent still uses.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(TEMVORA_TERMINAL_SIM, TEMVORA_TERMINAL_SIM, "--root", folder.path.c_str(), "--baud", "115200",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char line[256] = {};
    // Waits for the program's first line. The parent has closed its own write end, so a child that
    // dies early gives end of file and a null here instead of a wait without end.
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    std::string device(line);
    ASSERT_EQ(device.rfind("device: ", 0), 0u) << device;
    // The prefix is 8 characters long. In "device: /dev/pts/3" the line break stands at index 18,
    // so 10 characters are taken.
    device = device.substr(8, device.find('\n') - 8);

    const int32_t pipe = InitUartPipe();
    ASSERT_EQ(SetUartCharParam(pipe, device.c_str(), 115200, 8, 0, 1), 0);
    ASSERT_EQ(OpenUartPipe(pipe), 0);
    const int32_t client = InitQuindle(pipe);
    EXPECT_EQ(ConnectServer(client), 0);
    FileInfo info{};
    EXPECT_EQ(RequestFileInfo(client, "Assets.txt", &info), 0);
    EXPECT_EQ(info.Size, 100);
    EXPECT_EQ(CloseConnection(client), 0);
    UnInitQuindle(client);
    CloseUartPipe(pipe);
    UnInitUartPipe(pipe);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Closed only after the child has ended; a program still printing to a pipe without a reader
    // would be killed by SIGPIPE.
    std::fclose(lines);
    // The program has to handle SIGTERM and leave with 0. Death by the signal itself makes
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
