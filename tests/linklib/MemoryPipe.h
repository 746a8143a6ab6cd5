// A pipe in memory that plays a scripted terminal: it acknowledges the client's
// data frames and answers each with the next queued reply, framed with the
// simulator's CRC. What the client writes is kept for the tests to read.
#pragma once

#include "pipe/TerminalPipe.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace linktest {

struct WireFrame {
    uint16_t sequence = 0;
    std::vector<uint8_t> payload;
};

// A whole frame: 7E, sequence, length, payload, CRC low and high.
std::vector<uint8_t> MakeFrame(uint16_t sequence, const std::vector<uint8_t>& payload);
std::vector<uint8_t> AckPayload();
// Cuts the client's written bytes into frames (assumes they are well formed).
std::vector<WireFrame> SplitFrames(const std::vector<uint8_t>& bytes);
// A reply message: the status word padded to 32 bytes, then the data.
std::vector<uint8_t> ReplyMessage(const char* status, const std::vector<uint8_t>& data = {});
std::vector<uint8_t> Le32(int32_t v);
std::vector<uint8_t> Le64(int64_t v);

// Hands out up to length queued bytes, -26 when none are queued.
int32_t TakeInput(std::deque<uint8_t>& input, uint8_t* buffer, int32_t length);

class MemoryPipe : public temvora::link::TerminalPipe {
public:
    int32_t Write(const uint8_t* buffer, int32_t length, int32_t timeoutMs) override;
    int32_t Read(uint8_t* buffer, int32_t length, int32_t timeoutMs) override;

    // Frames of the client that carried data (not acknowledgements).
    std::vector<WireFrame> DataFrames() const;
    std::vector<WireFrame> AckFrames() const;

    bool autoAck = true;          // acknowledge every data frame of the client
    int packetSize = 4096;        // pieces of the replies
    std::vector<uint8_t> header = std::vector<uint8_t>(32, 0xA5);
    std::deque<std::vector<uint8_t>> replies; // one reply message per client data frame
    std::deque<uint8_t> input;    // bytes the client reads next
    std::vector<uint8_t> written; // everything the client wrote
    uint16_t txSequence = 0;
    int writes = 0;
    int reads = 0;

    // Queues a message as data frames of this pipe's numbering.
    void QueueMessage(const std::vector<uint8_t>& message);
};

// Registers a memory pipe; the handle goes to InitQuindle.
struct PipeHandle {
    std::shared_ptr<MemoryPipe> pipe = std::make_shared<MemoryPipe>();
    int32_t handle = temvora::link::RegisterPipe(pipe);
    ~PipeHandle() { temvora::link::ReleasePipe(handle); }
};

} // namespace linktest
