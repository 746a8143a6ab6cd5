/*
 * Builds and cuts frames, and plays the terminal without a thread or a clock. Write splits the
 * client's bytes, and for each data frame queues an acknowledgement and then the next reply, cut
 * up by QueueMessage; Read only drains that queue. So a read finds just what earlier writes or the
 * test itself put there. The free functions keep no state and also serve pipes that answer in
 * their own way.
 */
#include "MemoryPipe.h"

#include "TerminalSim.h"

#include <algorithm>
#include <cstring>

namespace linktest {

std::vector<uint8_t> Le32(int32_t v)
{
    std::vector<uint8_t> out;
    // Shifting the unsigned value gives negative numbers their two's complement bytes: 258 becomes
    // 02 01 00 00 and -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

std::vector<uint8_t> Le64(int64_t v)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return out;
}

std::vector<uint8_t> MakeFrame(uint16_t sequence, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> f{0x7E, static_cast<uint8_t>(sequence), static_cast<uint8_t>(sequence >> 8)};
    const auto len = Le32(static_cast<int32_t>(payload.size()));
    f.insert(f.end(), len.begin(), len.end());
    f.insert(f.end(), payload.begin(), payload.end());
    // The CRC leaves out the start byte and covers sequence, length and payload: 10 of the 13
    // bytes of an acknowledgement.
    const uint16_t crc = temvora::sim::XmodemCrc(f.data() + 1, f.size() - 1);
    f.push_back(static_cast<uint8_t>(crc));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    return f;
}

std::vector<uint8_t> AckPayload()
{
    return {'A', 'C', 'K', 0};
}

std::vector<WireFrame> SplitFrames(const std::vector<uint8_t>& bytes)
{
    std::vector<WireFrame> frames;
    size_t at = 0;
    // 9 is the size of a frame without payload: 1 + 2 + 4 + 2. Cutting stops at the first byte
    // that is no frame start or at an incomplete frame, and the CRC is not checked.
    while (at + 9 <= bytes.size() && bytes[at] == 0x7E) {
        const uint32_t len = bytes[at + 3] | (bytes[at + 4] << 8) | (bytes[at + 5] << 16) | (uint32_t(bytes[at + 6]) << 24);
        if (at + 9 + len > bytes.size())
            break;
        WireFrame f;
        f.sequence = static_cast<uint16_t>(bytes[at + 1] | (bytes[at + 2] << 8));
        f.payload.assign(bytes.begin() + at + 7, bytes.begin() + at + 7 + len);
        frames.push_back(std::move(f));
        at += 9 + len;
    }
    return frames;
}

std::vector<uint8_t> ReplyMessage(const char* status, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> m(32, 0);
    // The status may have at most 32 characters; "Success" leaves 25 zeros behind it.
    std::memcpy(m.data(), status, std::strlen(status));
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

void MemoryPipe::QueueMessage(const std::vector<uint8_t>& message)
{
    // With packetSize 4096 a 5000-byte message becomes pieces of 4096 and 904 bytes, each behind
    // its own header. An empty message queues nothing, and packetSize must be above 0 or the loop
    // never ends.
    for (size_t at = 0; at < message.size(); at += static_cast<size_t>(packetSize)) {
        std::vector<uint8_t> payload = header;
        const size_t n = std::min(message.size() - at, static_cast<size_t>(packetSize));
        payload.insert(payload.end(), message.begin() + at, message.begin() + at + n);
        const auto f = MakeFrame(txSequence++, payload);
        input.insert(input.end(), f.begin(), f.end());
    }
}

int32_t MemoryPipe::Write(const uint8_t* buffer, int32_t length, int32_t)
{
    ++writes;
    written.insert(written.end(), buffer, buffer + length);
    // Each call is cut on its own, so a frame spread over two writes gets no answer, though
    // DataFrames, which cuts all of written, can still find it.
    const auto frames = SplitFrames(std::vector<uint8_t>(buffer, buffer + length));
    for (const auto& f : frames) {
        if (f.payload == AckPayload())
            continue;
        if (autoAck) {
            const auto ack = MakeFrame(f.sequence, AckPayload());
            input.insert(input.end(), ack.begin(), ack.end());
        }
        // A data frame sent again takes another reply, as sequence numbers are not compared.
        if (!replies.empty()) {
            QueueMessage(replies.front());
            replies.pop_front();
        }
    }
    return 0;
}

int32_t TakeInput(std::deque<uint8_t>& input, uint8_t* buffer, int32_t length)
{
    if (input.empty())
        return -26;
    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(input.size()));
    std::copy_n(input.begin(), n, buffer);
    input.erase(input.begin(), input.begin() + n);
    return n;
}

int32_t MemoryPipe::Read(uint8_t* buffer, int32_t length, int32_t)
{
    // Counts reads that find nothing as well.
    ++reads;
    return TakeInput(input, buffer, length);
}

std::vector<WireFrame> MemoryPipe::DataFrames() const
{
    std::vector<WireFrame> out;
    for (auto& f : SplitFrames(written))
        if (f.payload != AckPayload())
            out.push_back(f);
    return out;
}

std::vector<WireFrame> MemoryPipe::AckFrames() const
{
    std::vector<WireFrame> out;
    for (auto& f : SplitFrames(written))
        if (f.payload == AckPayload())
            out.push_back(f);
    return out;
}

} // namespace linktest
