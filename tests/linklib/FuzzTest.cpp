// 100,000 random and mutated frames and replies into the client's link and
// request parsers (fixed seed): every call must come back, with a result the
// layer can give, and the sanitizer build checks that no byte outside a buffer
// is touched.
#include "MemoryPipe.h"
#include "quindle/Quindle.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace linktest;
using Bytes = std::vector<uint8_t>;

namespace {

// A terminal that answers every data frame of the client with an
// acknowledgement and the reply the test chose, both often damaged.
class FuzzPipe : public temvora::link::TerminalPipe {
public:
    explicit FuzzPipe(uint32_t seed)
        : random(seed)
    {
    }

    // Runs the whole terminal side inside the client's own write: acknowledgements move tx, and
    // each data frame puts an acknowledgement and the pieces of the reply into input, where Read
    // finds them later. Nothing is queued between writes.
    int32_t Write(const uint8_t* buffer, int32_t length, int32_t) override
    {
        for (const auto& f : SplitFrames(Bytes(buffer, buffer + length))) {
            if (f.payload == AckPayload()) {
                // Only an acknowledgement of the current number moves tx, so a repeated or stray
                // one cannot skip a piece.
                if (f.sequence == tx)
                    ++tx;
                continue;
            }
            Emit(MakeFrame(Chance(0.85) ? f.sequence : static_cast<uint16_t>(random()), AckPayload()));
            // An empty reply means the client gets the acknowledgement alone, as it also does in
            // about one of ten other cases.
            if (!reply.empty() && Chance(0.9)) {
                Bytes message = reply;
                if (Chance(0.2))
                    MutateBytes(message, 1 + random() % 4);
                // Each piece carries the 32-byte header again and is numbered from tx without
                // moving it. With packet 41 and tx 5, a 100-byte message goes out as 41, 41 and 18
                // bytes numbered 5, 6 and 7.
                for (size_t at = 0; at < message.size(); at += packet) {
                    Bytes payload = header;
                    if (Chance(0.03))
                        payload[random() % 32] ^= 1; // a foreign header
                    payload.insert(payload.end(), message.begin() + at,
                                   message.begin() + std::min(message.size(), at + packet));
                    Emit(MakeFrame(Chance(0.9) ? static_cast<uint16_t>(tx + at / packet) : static_cast<uint16_t>(random()), payload));
                }
            }
            if (Chance(0.05))
                Emit(Garbage());
        }
        // A rare failed write, returned although the answers are already in input.
        return Chance(0.002) ? -1 : 0;
    }

    int32_t Read(uint8_t* buffer, int32_t length, int32_t) override
    {
        return TakeInput(input, buffer, length);
    }

    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

    void MutateBytes(Bytes& b, int times)
    {
        // The empty check also keeps the modulo from dividing by zero. A drawn byte may equal the
        // old one, so a mutation can leave the data unchanged.
        for (int i = 0; i < times && !b.empty(); ++i)
            b[random() % b.size()] = static_cast<uint8_t>(random());
    }

    Bytes Garbage()
    {
        Bytes g(random() % 64);
        for (auto& x : g)
            x = static_cast<uint8_t>(random());
        // Half of the non-empty runs begin with the start byte of a frame, so they look like one
        // until the length or CRC is read.
        if (!g.empty() && Chance(0.5))
            g[0] = 0x7E;
        return g;
    }

    // A frame as sent, or damaged in one of the ways a line or a peer damages it.
    void Emit(Bytes frame)
    {
        // Counts acknowledgements, reply pieces and garbage alike, and a doubled frame once. The
        // test loop ends on this number.
        ++frames;
        // Input under 9 bytes, which garbage can be, goes out as it is; that keeps the modulo by
        // the size and the four bytes written at offset 3 valid. For the rest, draws 5 to 9 change
        // nothing, so about half of the frames pass unharmed.
        switch (frame.size() < 9 ? 9 : random() % 10) {
        case 0: MutateBytes(frame, 1 + random() % 3); break;
        case 1: frame.resize(random() % frame.size()); break; // cut short
        case 2: { // a length field from nowhere, CRC made to fit
            const uint32_t lengths[] = {0, 1, 31, 4127, 4128, 4129, 65536, 0x7FFFFFFF, 0xFFFFFFFF,
                                        static_cast<uint32_t>(random())};
            const uint32_t l = lengths[random() % 10];
            std::memcpy(frame.data() + 3, &l, 4);
            break;
        }
        case 3: { // any payload with a good CRC
            Bytes payload(random() % 80);
            for (auto& x : payload)
                x = static_cast<uint8_t>(random());
            // Copies the closing zero too, so a payload of exactly 4 bytes equals AckPayload,
            // while a longer one only starts like it.
            if (Chance(0.5) && payload.size() >= 4)
                std::memcpy(payload.data(), "ACK", 4);
            frame = MakeFrame(static_cast<uint16_t>(random()), payload);
            break;
        }
        // This copy and the one after the switch put the same frame, with the same number, in line
        // back to back.
        case 4: input.insert(input.end(), frame.begin(), frame.end()); break; // twice
        default: break;
        }
        input.insert(input.end(), frame.begin(), frame.end());
    }

    // The test draws from this generator too, so one seed fixes the damage and the calls together.
    // One draw more or less changes everything after it.
    std::mt19937 random;
    std::deque<uint8_t> input;
    Bytes header = Bytes(32, 0x3C);
    Bytes reply;
    size_t packet = 4096;
    uint16_t tx = 0;
    long frames = 0;
};

Bytes Reply(std::mt19937& random, const Bytes& data)
{
    static const char* const words[] = {"Success", "Success", "Success", "Failure", "UnknownRequest", "NotRequestConnect", "Succes"};
    Bytes m = ReplyMessage(words[random() % 7], data);
    // The + 1 lets the cut keep the full length. It can also leave nothing, and then the pipe
    // sends no reply at all.
    if (random() % 20 == 0)
        m.resize(random() % (m.size() + 1));
    return m;
}

// Builds a length, a name and a zero-filled tail whose sizes need not agree.
Bytes RandomEntry(std::mt19937& random, bool withFind)
{
    const int32_t lengths[] = {0, 3, 1023, 1024, 4097, -1, static_cast<int32_t>(random())};
    const int32_t m = lengths[random() % 7];
    Bytes e = Le32(m);
    // Lengths that are negative or from 2000 up get a body of under 64 bytes, so an entry may
    // claim 4097 bytes and hold 20.
    const size_t body = m >= 0 && m < 2000 ? static_cast<size_t>(m) : random() % 64;
    for (size_t i = 0; i < body; ++i)
        e.push_back(static_cast<uint8_t>('a' + random() % 26));
    // Drops up to two bytes from the tail: with a length of 3 and no find handle the entry has 4 +
    // 3 + 33 = 40 bytes, or 39 or 38.
    e.resize(e.size() + 33 + (withFind ? 4 : 0) - random() % 3);
    return e;
}

} // namespace

TEST(LinkFuzz, RandomAndMutatedFramesNeverBreakTheClient)
{
    auto pipe = std::make_shared<FuzzPipe>(20261217);
    const int32_t pipeHandle = temvora::link::RegisterPipe(pipe);
    const int32_t client = InitQuindle(pipeHandle);
    ASSERT_GT(client, 0);
    SetSetRetryTimes(client, 3);
    std::mt19937& random = pipe->random;
    // Larger than any count drawn below, which stays under 9000.
    std::vector<uint8_t> buffer(70000);
    FileInfo info;
    long calls = 0;
    int maxCount = 9000;

    // Bounded by frames emitted, not by calls: a call that writes no data frame to the pipe brings
    // the end no nearer.
    while (pipe->frames < 100000) {
        if (random() % 25 == 0) {
            pipe->packet = std::vector<size_t>{4096, 41, 100, 1000, 9000}[random() % 5];
            SetMaxPacketSize(client, std::vector<int32_t>{4096, 41, 100, 1000, 40, 70000}[random() % 6]);
            // Transfers of a few dozen chunks at most, so small packets do not
            // spend the frames on one long copy.
            maxCount = std::min(9000, 24 * (GetMaxPacketSize(client) - 40));
        }
        if (random() % 30 == 0) {
            pipe->reply = Reply(random, {});
            // Reply pieces count from 0 again for each connect.
            pipe->tx = 0;
            const int32_t r = ConnectServer(client);
            ASSERT_TRUE(r == 0 || r == -1 || r == -2 || r == -18 || r == -4 || r == -5) << r;
            continue;
        }
        int32_t r = 0;
        int64_t v64 = 0;
        switch (random() % 8) {
        case 0:
            // Draws -1, 0 or 1 as the answer.
            pipe->reply = Reply(random, Le32(static_cast<int32_t>(random() % 3) - 1));
            r = RequestLookupFile(client, "Assets.txt");
            EXPECT_TRUE(r == 0 || r == -41 || r == -4 || r == -8 || r == -31) << r;
            break;
        case 1:
            pipe->reply = Reply(random, Le64(static_cast<int64_t>(random())));
            r = RequestGetFileSize(client, 1, &v64);
            EXPECT_TRUE(r == 0 || r == -4 || r == -8 || r == -31) << r;
            break;
        case 2:
            pipe->reply = Reply(random, RandomEntry(random, false));
            r = RequestFileInfo(client, "Inventory.txt", &info);
            EXPECT_TRUE(r == 0 || r == -4 || r == -8 || r == -31) << r;
            if (r == 0) {
                // After a success byte 1023 must be zero whatever length the entry stated, 1024
                // and 4097 included.
                EXPECT_EQ(info.Filename[1023], 0);
            }
            break;
        case 3:
            pipe->reply = Reply(random, RandomEntry(random, true));
            r = RequestFindFileOpen(client, "*.*", &info);
            // Only a lower bound here, where the other cases list the exact results.
            EXPECT_TRUE(r >= -31) << r;
            break;
        case 4:
            pipe->reply = Reply(random, RandomEntry(random, false));
            r = RequestFindFileNext(client, 3, &info);
            EXPECT_TRUE(r == 0 || r == -4 || r == -8 || r == -31) << r;
            break;
        case 5: {
            const int32_t count = static_cast<int32_t>(random() % maxCount);
            // Up to two bytes more than asked: a count of 10 gets 10 to 12. Large counts get far
            // less, 9000 at most 4066.
            Bytes data(std::min<size_t>(count, 4064) + random() % 3);
            pipe->reply = Reply(random, data);
            int32_t read = 0;
            r = RequestReadFile(client, 2, buffer.data(), count, &read);
            EXPECT_TRUE(r == 0 || r == -4 || r == -8 || r == -31) << r;
            // Holds for failed reads too, and the surplus bytes must not be counted.
            EXPECT_LE(read, count);
            break;
        }
        case 6: {
            pipe->reply = Reply(random, {});
            const int32_t count = static_cast<int32_t>(random() % maxCount);
            int32_t written = 0;
            r = RequestWriteFile(client, 2, buffer.data(), count, &written);
            EXPECT_TRUE(r == 0 || r == -4 || r == -31) << r;
            break;
        }
        default:
            pipe->reply = Reply(random, Le32(static_cast<int32_t>(random() % 3)));
            r = RequestGetEndOfFile(client, 2);
            EXPECT_TRUE(r == 0 || r == 1 || r == -4 || r == -8 || r == -31) << r;
            break;
        }
        ++calls;
        // Otherwise unread bytes stay, and the next call meets late frames of this one.
        if (random() % 2)
            pipe->input.clear();
    }
    // Guards against a few calls using up all the frames, which would leave most requests hardly
    // tried.
    EXPECT_GT(calls, 1000);
    // The client goes before the pipe whose handle it was given.
    EXPECT_EQ(UnInitQuindle(client), 0);
    temvora::link::ReleasePipe(pipeHandle);
}
