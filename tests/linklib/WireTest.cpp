// The wire layouts of the link and request layers, byte for byte, on a scripted
// in-memory terminal; and the faults of a peer that the client must survive.
#include "MemoryPipe.h"
#include "TerminalSim.h"
#include "quindle/Crc16.h"
#include "quindle/FrameLink.h"
#include "quindle/PacketChannel.h"
#include "quindle/Quindle.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace linktest;
using temvora::link::CheckSequence;
using temvora::link::FrameLink;
using temvora::link::PacketChannel;
using temvora::link::SequenceVerdict;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Packet(const Bytes& header, const Bytes& message)
{
    Bytes p = header;
    p.insert(p.end(), message.begin(), message.end());
    return p;
}

// Appends to whatever the client has not read yet, so frames fed one after another arrive in that
// order.
void Feed(MemoryPipe& pipe, const Bytes& bytes)
{
    pipe.input.insert(pipe.input.end(), bytes.begin(), bytes.end());
}

// The message bytes (after the session header) of every data frame the client wrote.
std::vector<Bytes> Messages(const MemoryPipe& pipe)
{
    // Acknowledgements are not among the data frames. Each payload must hold at least the 32
    // header bytes, or the start of the range would lie past its end.
    std::vector<Bytes> out;
    for (const auto& f : pipe.DataFrames())
        out.emplace_back(f.payload.begin() + 32, f.payload.end());
    return out;
}

// Request words fill a fixed field of 32 bytes padded with zeros, so the word may have at most 32
// characters.
Bytes Word(const char* word)
{
    Bytes w(32, 0);
    std::memcpy(w.data(), word, std::strlen(word));
    return w;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A connected client on a memory pipe.
struct Client {
    PipeHandle p;
    int32_t handle = 0;
    Client()
    {
        handle = InitQuindle(p.handle);
        EXPECT_GT(handle, 0);
        // The reply is queued before the call because ConnectServer waits for it on this same
        // thread.
        p.pipe->replies.push_back(ReplyMessage("Success"));
        EXPECT_EQ(ConnectServer(handle), 0);
        // Drops the START, so a test finds only its own requests in written. The START has still
        // used sequence number 0, and the first request goes out as 1.
        p.pipe->written.clear();
    }
    ~Client() { UnInitQuindle(handle); }
    MemoryPipe& pipe() { return *p.pipe; }
};

} // namespace

TEST(LinkWire, CrcCheckValueAndBothImplementationsAgree)
{
    // 0x31C3 is the well-known check value of CRC-16/XMODEM for these nine digits. It ties both
    // implementations to the standard, while the random data below, 0 to 299 bytes long, only
    // shows that they agree with each other.
    const Bytes check = Text("123456789");
    EXPECT_EQ(temvora::link::Crc16(check.data(), check.size()), 0x31C3);
    EXPECT_EQ(temvora::sim::XmodemCrc(check.data(), check.size()), 0x31C3);
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        Bytes data(random() % 300);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        ASSERT_EQ(temvora::link::Crc16(data.data(), data.size()), temvora::sim::XmodemCrc(data.data(), data.size()));
    }
}

TEST(LinkWire, AcknowledgementFrameOfSequenceFiveIsThirteenBytes)
{
    PipeHandle p;
    FrameLink link(p.handle);
    link.SetReceiveNumber(5);
    Feed(*p.pipe, MakeFrame(5, Packet(Bytes(32, 1), Text("payload"))));
    Bytes payload;
    ASSERT_EQ(link.ReceiveAcknowledged(payload), 0);
    // Start byte, sequence 5 and length 4 with the low byte first, the text ACK with its zero,
    // then two CRC bytes: 1 + 2 + 4 + 4 + 2 = 13. The acknowledgement carries the number of the
    // frame it answers, and only the receive number moves on to 6.
    EXPECT_EQ(p.pipe->written, (Bytes{0x7E, 0x05, 0x00, 0x04, 0x00, 0x00, 0x00, 0x41, 0x43, 0x4B, 0x00, 0xFE, 0x40}));
    EXPECT_EQ(link.ReceiveNumber(), 6);
}

TEST(LinkWire, SequenceNumbersAreJudgedWithTheWrap)
{
    // With 7 expected, 6 is a repeat, 8 is one ahead and 9 is out of order, while 0 is accepted as
    // a peer that started again. The repeat test has to come before that exception: with 1
    // expected, 0 is the previous frame. The previous number of 0 is 65535, but only once synced;
    // before that, 65535 and 1 are both accepted.
    struct Case {
        uint16_t expected;
        bool synced;
        uint16_t received;
        SequenceVerdict verdict;
    } cases[] = {
        {7, true, 7, SequenceVerdict::Accept},      {7, true, 6, SequenceVerdict::Repeat},
        {7, true, 8, SequenceVerdict::Ahead},       {7, true, 0, SequenceVerdict::Accept},
        {7, true, 9, SequenceVerdict::OutOfOrder},  {0, false, 65535, SequenceVerdict::Accept},
        {0, true, 65535, SequenceVerdict::Repeat},  {1, true, 0, SequenceVerdict::Repeat},
        {0, false, 1, SequenceVerdict::Accept},      {65535, true, 0, SequenceVerdict::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSequence(c.received, c.expected, c.synced), c.verdict)
            << "expected " << c.expected << " received " << c.received << " synced " << c.synced;
}

TEST(LinkWire, ReceiveNumbersAfterResetAndWrap)
{
    PipeHandle p;
    FrameLink link(p.handle);
    // Frame 0 arrives where 7 is expected. It is taken as a new start, and counting goes on from
    // it: the next number is 1, not 8.
    link.SetReceiveNumber(7);
    Feed(*p.pipe, MakeFrame(0, Bytes(32, 1)));
    Bytes payload;
    ASSERT_EQ(link.ReceiveAcknowledged(payload), 0);
    EXPECT_EQ(link.ReceiveNumber(), 1);

    link.SetReceiveNumber(65535);
    Feed(*p.pipe, MakeFrame(65535, Bytes(32, 1)));
    ASSERT_EQ(link.ReceiveAcknowledged(payload), 0);
    EXPECT_EQ(link.ReceiveNumber(), 0);
    // The terminal repeats 65535 (our acknowledgement was lost): acknowledged
    // again, never taken for the next packet.
    p.pipe->written.clear();
    Feed(*p.pipe, MakeFrame(65535, Packet(Bytes(32, 1), Text("stale"))));
    // The repeat must not be handed on, so the call fails, yet it is acknowledged with its own
    // number; otherwise the terminal would go on sending it. The receive number stays at 0.
    EXPECT_NE(link.ReceiveAcknowledged(payload), 0);
    ASSERT_FALSE(p.pipe->AckFrames().empty());
    EXPECT_EQ(p.pipe->AckFrames()[0].sequence, 65535);
    EXPECT_EQ(link.ReceiveNumber(), 0);
}

TEST(LinkWire, ResendsEndAfterTheCountAndNeverReportSuccess)
{
    const Bytes packet = Packet(Bytes(32, 2), Text("hello"));
    struct Case {
        const char* what;
        // Counts all attempts, not the extra ones after the first: 3 gives three writes, and 0
        // gives none and still ends with -32.
        int32_t resendCount;
        Bytes reply;
        int expectedWrites;
    } cases[] = {
        {"no answer", 3, {}, 3},
        {"resend count 0", 0, {}, 0},
        // A payload that begins with "ACK\0" but is longer is no acknowledgement.
        {"long ACK", 3, MakeFrame(0, Packet(AckPayload(), Bytes(28, 0))), 3},
    };
    for (const auto& c : cases) {
        PipeHandle p;
        // Keeps the memory pipe from acknowledging by itself, so the client sees only what the
        // case feeds it.
        p.pipe->autoAck = false;
        FrameLink link(p.handle);
        link.SetResendCount(c.resendCount);
        Feed(*p.pipe, c.reply);
        EXPECT_EQ(link.SendAcknowledged(packet.data(), static_cast<uint32_t>(packet.size())), -32) << c.what;
        EXPECT_EQ(p.pipe->writes, c.expectedWrites) << c.what;
        // An unacknowledged packet does not use up its number, so the next packet goes out as 0
        // again.
        EXPECT_EQ(link.SendNumber(), 0) << c.what;
    }
}

TEST(LinkWire, PeerThatKeepsSendingDataFramesDoesNotHoldTheSender)
{
    PipeHandle p;
    p.pipe->autoAck = false;
    // All of these frames are waiting before the send begins. If each one renewed the wait for an
    // acknowledgement, the sender would first work through all 500; instead it ends after its 5
    // attempts.
    for (uint16_t i = 0; i < 500; ++i)
        Feed(*p.pipe, MakeFrame(i, Packet(Bytes(32, 3), Text("chatter"))));
    FrameLink link(p.handle);
    const Bytes packet = Packet(Bytes(32, 2), Text("hello"));
    EXPECT_EQ(link.SendAcknowledged(packet.data(), static_cast<uint32_t>(packet.size())), -32);
    EXPECT_EQ(p.pipe->writes, 5);
    EXPECT_EQ(link.SendNumber(), 0);
}

TEST(LinkWire, AnAnswerThatComesBeforeTheAcknowledgementAnswersTheReceive)
{
    // The terminal's answer overtakes the acknowledgement of our packet: the
    // answer is kept (its repeat skipped), nothing is sent again, and the next
    // receive hands it on and acknowledges it.
    PipeHandle p;
    p.pipe->autoAck = false;
    const Bytes answer = Packet(Bytes(32, 6), Text("answer"));
    // The first copy of the answer is kept, the second has the same number and is dropped, and the
    // acknowledgement then completes the send.
    Feed(*p.pipe, Cat({MakeFrame(0, answer), MakeFrame(0, answer), MakeFrame(0, AckPayload())}));
    FrameLink link(p.handle);
    const Bytes packet = Packet(Bytes(32, 2), Text("request"));
    ASSERT_EQ(link.SendAcknowledged(packet.data(), static_cast<uint32_t>(packet.size())), 0);
    EXPECT_EQ(p.pipe->writes, 1);
    Bytes payload;
    ASSERT_EQ(link.ReceiveAcknowledged(payload), 0);
    EXPECT_EQ(payload, answer);
    // One acknowledgement in all for two copies of the answer, carrying the answer's number 0.
    ASSERT_EQ(p.pipe->AckFrames().size(), 1u);
    EXPECT_EQ(p.pipe->AckFrames()[0].sequence, 0);
    EXPECT_EQ(link.ReceiveNumber(), 1);
}

TEST(LinkWire, BadFramesAreRefusedAndNeverAcknowledged)
{
    Bytes swapped = MakeFrame(0, Bytes(32, 4));
    // Exchanges the two CRC bytes, which checks their order on the wire as well as their value.
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    // The length field reads 0x7FFFFFFF with its low byte first, 2147483647 bytes, while only 193
    // follow. The next two inputs lie just outside the limits: 4129 bytes, one more than a full
    // packet with its header, and 31, one less than the header alone.
    Bytes huge = {0x7E, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    huge.resize(200, 0x55);
    const Bytes tooLong = MakeFrame(0, Bytes(4096 + 33, 1));
    const Bytes shortPacket = MakeFrame(0, Bytes(31, 1));
    const Bytes badStart = Cat({Bytes{0x7D}, MakeFrame(0, Bytes(32, 4))});
    for (const Bytes* input : std::initializer_list<const Bytes*>{&swapped, &huge, &tooLong, &shortPacket, &badStart}) {
        PipeHandle p;
        FrameLink link(p.handle);
        Feed(*p.pipe, *input);
        Bytes payload;
        EXPECT_LT(link.ReceiveAcknowledged(payload), 0);
        // An acknowledgement would tell the terminal that the frame arrived, and it would never
        // send it again.
        EXPECT_TRUE(p.pipe->written.empty());
    }
    // The largest payload the packet buffer holds is taken.
    PipeHandle p;
    FrameLink link(p.handle);
    Feed(*p.pipe, MakeFrame(0, Bytes(4096 + 32, 1)));
    Bytes payload;
    EXPECT_EQ(link.ReceiveAcknowledged(payload), 0);
    EXPECT_EQ(payload.size(), 4128u);
}

TEST(LinkWire, MessagesAreCutIntoPacketsWithTheSessionHeader)
{
    PipeHandle p;
    PacketChannel channel(p.handle);
    Bytes message(10000);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7);
    int32_t sent = -1;
    // An empty message succeeds without a frame; sent starts at -1 to show that the call does
    // write the 0.
    ASSERT_EQ(channel.SendMessage(message.data(), 0, &sent), 0);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(p.pipe->writes, 0);
    ASSERT_EQ(channel.SendMessage(message.data(), 10000, &sent), 0);
    EXPECT_EQ(sent, 10000);
    const auto frames = p.pipe->DataFrames();
    ASSERT_EQ(frames.size(), 3u);
    Bytes joined;
    // The packet size counts message bytes only: 4096 + 4096 + 1808 = 10000, and each frame
    // carries the 32-byte session header on top.
    const size_t sizes[] = {4096, 4096, 1808};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].sequence, i);
        EXPECT_EQ(frames[i].payload.size(), sizes[i] + 32);
        EXPECT_TRUE(std::equal(frames[i].payload.begin(), frames[i].payload.begin() + 32, channel.OwnHeader().begin()));
        joined.insert(joined.end(), frames[i].payload.begin() + 32, frames[i].payload.end());
    }
    EXPECT_EQ(joined, message);
}

TEST(LinkWire, SurplusOfAPacketIsReadBeforeTheNextPacket)
{
    PipeHandle p;
    PacketChannel channel(p.handle);
    // The first read takes 32 of these 40 bytes and leaves 8 pending. The second asks for 12 and
    // gets those 8, values 32 to 39, followed by four bytes of 0xEE from the next packet.
    Bytes first(40), second(10, 0xEE);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i);
    const Bytes header(32, 9);
    Feed(*p.pipe, MakeFrame(0, Packet(header, first)));
    Feed(*p.pipe, MakeFrame(1, Packet(header, second)));
    uint8_t out[64];
    int32_t received = 0;
    ASSERT_EQ(channel.ReceiveBytes(out, 32, &received), 0);
    EXPECT_EQ(channel.PendingCount(), 8);
    ASSERT_EQ(channel.ReceiveBytes(out, 12, &received), 0);
    EXPECT_EQ(Bytes(out, out + 12), Cat({Bytes(first.begin() + 32, first.end()), Bytes(4, 0xEE)}));
}

TEST(LinkWire, PeerHeaderIsLearntAfreshForEveryConnection)
{
    PipeHandle p;
    PacketChannel channel(p.handle);
    uint8_t out[8];
    int32_t received = 0;
    Feed(*p.pipe, MakeFrame(0, Packet(Bytes(32, 1), Bytes(8, 1))));
    Feed(*p.pipe, MakeFrame(1, Packet(Bytes(32, 2), Bytes(8, 2))));
    ASSERT_EQ(channel.ReceiveBytes(out, 8, &received), 0);
    // The code reports the foreign header, but the 8 bytes are still delivered and counted, so a
    // caller has to look at the result and not only at received.
    EXPECT_EQ(channel.ReceiveBytes(out, 8, &received), -40); // another header within a connection
    EXPECT_EQ(received, 8);

    // The terminal restarted: its new header is the one of this connection.
    channel.RestartNumbering();
    Feed(*p.pipe, MakeFrame(0, Packet(Bytes(32, 3), Bytes(8, 3))));
    Feed(*p.pipe, MakeFrame(1, Packet(Bytes(32, 3), Bytes(8, 4))));
    EXPECT_EQ(channel.ReceiveBytes(out, 8, &received), 0);
    EXPECT_EQ(channel.ReceiveBytes(out, 8, &received), 0);
    EXPECT_EQ(out[0], 4);
}

TEST(RequestWire, RequestsAreLaidOutAsTheTerminalReadsThem)
{
    Client c;
    c.pipe().replies.push_back(ReplyMessage("Success"));
    EXPECT_EQ(RequestDeleteFile(c.handle, "Assets.txt"), 0);
    c.pipe().replies.push_back(ReplyMessage("Success", Le32(17)));
    EXPECT_EQ(RequestOpenFile(c.handle, "Assets.txt", 3, 8), 17);
    c.pipe().replies.push_back(ReplyMessage("Success", Le64(99)));
    int64_t position = 0;
    // The offset is signed and goes out as eight bytes, so -1 appears below as eight times 0xFF.
    EXPECT_EQ(RequestSeekFile(c.handle, 17, -1, 1, &position), 0);
    EXPECT_EQ(position, 99);
    c.pipe().replies.push_back(ReplyMessage("Success"));
    EXPECT_EQ(RequestRenameFile(c.handle, "a", "bc"), 0);

    // The length in front counts the 10 characters without the zero that follows them, so a name
    // takes 4 + 10 + 1 = 15 bytes and the whole delete request 32 + 15 = 47.
    const Bytes name = Cat({Le32(10), Text("Assets.txt"), Bytes{0}});
    const auto m = Messages(c.pipe());
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], Cat({Word("DeleteFile"), name}));
    EXPECT_EQ(m[0].size(), 47u);
    EXPECT_EQ(m[1], Cat({Word("OpenFile"), name, Le32(3), Le32(8)}));
    EXPECT_EQ(m[2], Cat({Word("SeekFile"), Le32(17), Bytes(8, 0xFF), Le32(1)}));
    // The request word goes out spelled exactly like this, and the comparison is byte for byte.
    EXPECT_EQ(m[3], Cat({Word("ReanmeFile"), Le32(1), Text("a"), Bytes{0}, Le32(2), Text("bc"), Bytes{0}}));
}

TEST(RequestWire, WritesAndReadsGoInChunksOfOnePacket)
{
    Client c;
    Bytes data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    for (int i = 0; i < 3; ++i)
        c.pipe().replies.push_back(ReplyMessage("Success"));
    int32_t written = 0;
    ASSERT_EQ(RequestWriteFile(c.handle, 5, data.data(), 10000, &written), 0);
    EXPECT_EQ(written, 10000);
    auto m = Messages(c.pipe());
    ASSERT_EQ(m.size(), 3u);
    Bytes joined;
    // The request fields take 32 + 4 + 4 = 40 bytes of each 4096-byte message, which leaves 4056
    // for data; the rest is 10000 - 8112 = 1888.
    const int32_t sizes[] = {4056, 4056, 1888};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bytes(m[i].begin(), m[i].begin() + 40), Cat({Word("WriteFile"), Le32(5), Le32(sizes[i])}));
        joined.insert(joined.end(), m[i].begin() + 40, m[i].end());
    }
    EXPECT_EQ(joined, data);

    c.pipe().written.clear();
    // A reply has only its 32-byte status word in front of the data, so reads go in steps of 4064
    // and end with 1872. The requests must ask for exactly these sizes.
    const int32_t readSizes[] = {4064, 4064, 1872};
    for (int32_t n : readSizes)
        c.pipe().replies.push_back(ReplyMessage("Success", Bytes(data.begin(), data.begin() + n)));
    Bytes back(10000);
    int32_t read = 0;
    ASSERT_EQ(RequestReadFile(c.handle, 5, back.data(), 10000, &read), 0);
    EXPECT_EQ(read, 10000);
    m = Messages(c.pipe());
    ASSERT_EQ(m.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m[i], Cat({Word("ReadFile"), Le32(5), Le32(readSizes[i])}));

    c.pipe().written.clear();
    // Reading 0 bytes succeeds without sending anything and leaves the count alone, which the -7
    // makes visible.
    read = -7;
    EXPECT_EQ(RequestReadFile(c.handle, 5, back.data(), 0, &read), 0);
    EXPECT_EQ(read, -7);
    EXPECT_TRUE(c.pipe().written.empty());
}

TEST(RequestWire, StatusWordsAndReplyValues)
{
    {
        PipeHandle p;
        const int32_t h = InitQuindle(p.handle);
        // A pipe carries one client at a time; the second is refused with -1 until the first is
        // released.
        EXPECT_EQ(InitQuindle(p.handle), -1);
        EXPECT_EQ(RequestLookupFile(h, "x"), -31); // never connected: nothing sent
        EXPECT_TRUE(p.pipe->written.empty());
        p.pipe->replies.push_back(ReplyMessage("UnknownRequest"));
        EXPECT_EQ(ConnectServer(h), -2);
        p.pipe->replies.push_back(ReplyMessage("NotRequestConnect"));
        EXPECT_EQ(ConnectServer(h), -18);
        EXPECT_EQ(UnInitQuindle(h), 0);
        EXPECT_EQ(UnInitQuindle(h), -1);
        EXPECT_EQ(RequestLookupFile(h, "x"), -3); // released
        const int32_t again = InitQuindle(p.handle);
        EXPECT_GT(again, 0);
        // A new client does not get the number of a released one, so a stale handle fails with -3
        // instead of reaching another connection.
        EXPECT_NE(again, h);
        EXPECT_EQ(UnInitQuindle(again), 0);
        EXPECT_EQ(InitQuindle(0), -3);
        EXPECT_EQ(InitQuindle(987654), -3); // no such pipe
    }
    Client c;
    // Within "Success" the value decides: 0 is found, -1 is not found (-41), and anything else is
    // a malformed reply (-8). Other status words give -4, even "UnknownRequest", which the connect
    // above reports as -2.
    struct Case {
        Bytes reply;
        int32_t result;
    } lookups[] = {
        {ReplyMessage("Success", Le32(0)), 0},
        {ReplyMessage("Success", Le32(-1)), -41},
        {ReplyMessage("Success", Le32(7)), -8},
        {ReplyMessage("Failure"), -4},
        {ReplyMessage("UnknownRequest"), -4},
    };
    for (const auto& l : lookups) {
        c.pipe().replies.push_back(l.reply);
        EXPECT_EQ(RequestLookupFile(c.handle, "Assets.txt"), l.result);
    }
    c.pipe().replies.push_back(ReplyMessage("Success", Le32(2)));
    EXPECT_EQ(RequestGetEndOfFile(c.handle, 1), -8);
    EXPECT_EQ(RequestLookupFile(c.handle, nullptr), -6);
}

TEST(RequestWire, PacketSizeStaysWhereChunksAndBuffersWork)
{
    Client c;
    // 40 bytes is what a "WriteFile" request needs before its first data byte, so 41 is the
    // smallest size that still moves data; a size of 40 would make chunks of nothing. At the top,
    // 65536 is taken and 65537 refused.
    for (int32_t refused : {31, 32, 40, 65537, -5})
        SetMaxPacketSize(c.handle, refused);
    EXPECT_EQ(GetMaxPacketSize(c.handle), 4096);
    EXPECT_EQ(SetMaxPacketSize(c.handle, 41), 0);
    EXPECT_EQ(GetMaxPacketSize(c.handle), 41);
    // One byte per "WriteFile" chunk still moves the data.
    for (int i = 0; i < 3; ++i)
        c.pipe().replies.push_back(ReplyMessage("Success"));
    const Bytes data = Text("xyz");
    int32_t written = 0;
    EXPECT_EQ(RequestWriteFile(c.handle, 1, data.data(), 3, &written), 0);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(SetMaxPacketSize(c.handle, 65536), 0);
    EXPECT_EQ(GetMaxPacketSize(c.handle), 65536);
}

TEST(RequestWire, FileEntriesFillTheRecordAndOversizedNamesAreRefused)
{
    Client c;
    // Name length, name and zero, then the find handle, a reserved word, creation time,
    // modification time, size and attributes. The 44 comes back as the result of the call.
    const Bytes entry = Cat({Le32(9), Text("Check.txt"), Bytes{0}, Le32(44), Le32(0), Le64(1000), Le64(2000),
                             Le64(12345), Le32(0x20)});
    c.pipe().replies.push_back(ReplyMessage("Success", entry));
    FileInfo info;
    // Filled with a pattern to tell written fields from untouched ones: StructSize keeps it, while
    // the last byte of Filename must become 0 although the name has only nine characters.
    std::memset(&info, 0x77, sizeof info);
    EXPECT_EQ(RequestFindFileOpen(c.handle, "*.*", &info), 44);
    EXPECT_EQ(info.StructSize, 0x77777777); // not written
    EXPECT_EQ(info.Reserved, 0);
    EXPECT_EQ(info.CreateTime, 1000);
    EXPECT_EQ(info.ModifyTime, 2000);
    EXPECT_EQ(info.Size, 12345);
    EXPECT_EQ(info.Attrib, 0x20);
    EXPECT_STREQ(info.Filename, "Check.txt");
    EXPECT_EQ(info.Filename[1023], 0);

    // A name longer than the record holds: refused, and the next reply is read
    // from its own start.
    c.pipe().replies.push_back(ReplyMessage("Success", Cat({Le32(5000), Bytes(200, 'n')})));
    // The reply announces 5000 characters and brings 200. The unread ones have to be thrown away
    // with it, or the lookup below would take them for its status word.
    EXPECT_EQ(RequestFileInfo(c.handle, "big", &info), -8);
    c.pipe().replies.push_back(ReplyMessage("Success", Le32(0)));
    EXPECT_EQ(RequestLookupFile(c.handle, "x"), 0);
}

TEST(RequestWire, ADamagedMultiPacketReplyDoesNotShiftTheNextOne)
{
    Client c;
    // A file entry cut into two packets, the second with a foreign header: its
    // bytes arrive, but the reply counts as damaged.
    const Bytes message = ReplyMessage("Success", Cat({Le32(3), Text("abc"), Bytes{0}, Bytes(32, 1), Text("extra")}));
    Bytes foreign = c.pipe().header;
    foreign[0] ^= 0xFF;
    const uint16_t s = c.pipe().txSequence;
    // The reply is built by hand here, so the acknowledgement of the request must be fed by hand
    // as well, ahead of it.
    c.pipe().autoAck = false;
    Feed(c.pipe(), MakeFrame(1, AckPayload())); // the request is frame 1 (START was 0)
    // Cut at 40 bytes: 32 of status word, 4 of name length and the 4 of "abc" with its zero. The
    // name is therefore complete and only the fields after it come under the foreign header.
    Feed(c.pipe(), MakeFrame(s, Packet(c.pipe().header, Bytes(message.begin(), message.begin() + 40))));
    Feed(c.pipe(), MakeFrame(static_cast<uint16_t>(s + 1), Packet(foreign, Bytes(message.begin() + 40, message.end()))));
    // Moves the pipe's counter past the two frames made by hand; with the old number the next
    // reply would be taken for a repeat.
    c.pipe().txSequence = static_cast<uint16_t>(s + 2);
    FileInfo info;
    EXPECT_EQ(RequestFileInfo(c.handle, "abc", &info), -8);

    c.pipe().autoAck = true;
    c.pipe().replies.push_back(ReplyMessage("Success", Le32(0)));
    // Succeeds only if nothing of the damaged reply is still pending when this one is read.
    EXPECT_EQ(RequestLookupFile(c.handle, "x"), 0);
}
