// The frame half of the link: every packet travels as one numbered frame
//   7E | sequence (2) | length L (4) | payload (L) | CRC-16 low, high
// (little-endian; the CRC covers sequence, length and payload), is acknowledged
// by a frame whose payload is "ACK\0", and is resent when no acknowledgement
// comes within the link time-out.
#pragma once

#include <cstdint>
#include <vector>

namespace temvora::link {

namespace code {
constexpr int32_t kRepeatReply = -1;  // a repeat reply while the numbers are neither equal nor one apart
constexpr int32_t kBadArgument = -4;
constexpr int32_t kWriteFailed = -24;
constexpr int32_t kPipeError = -25;
constexpr int32_t kShortRead = -26;   // time-out: fewer bytes than asked
constexpr int32_t kBadStart = -30;
constexpr int32_t kBadCrc = -31;
constexpr int32_t kNoAck = -32;
constexpr int32_t kOutOfOrder = -33;
constexpr int32_t kBadFrame = -34;    // length beyond the packet buffer, or a packet shorter than its header
constexpr int32_t kNak = -35;
constexpr int32_t kRepeat = -36;
constexpr int32_t kAhead = -37;
constexpr int32_t kForeignHeader = -40;
} // namespace code

constexpr uint8_t kStartByte = 0x7E;
constexpr int32_t kHeaderSize = 32;

// How an incoming number R compares with the expected number E. Numbers wrap at
// 65536: once a frame has been accepted since the numbering restarted, E - 1 is
// a repeat even across the wrap (65535 while 0 is expected). Before that, any
// number is taken: the first frame after a restart sets the terminal's numbering.
enum class SequenceVerdict { Accept, Repeat, Ahead, OutOfOrder };
SequenceVerdict CheckSequence(uint16_t received, uint16_t expected, bool synced);

class FrameLink {
public:
    explicit FrameLink(int32_t pipe);

    // One frame, written with one pipe call. 0 or kWriteFailed.
    int32_t WriteFrame(const uint8_t* payload, uint32_t length, uint16_t sequence);

    // Sends one data packet and waits for its acknowledgement, resending up to
    // the resend count. 0 once acknowledged; a failure never counts as delivered.
    int32_t SendAcknowledged(const uint8_t* packet, uint32_t length);

    // Waits for the next data packet, acknowledges it and stores its payload.
    int32_t ReceiveAcknowledged(std::vector<uint8_t>& payload);

    // Reads and throws away the bytes that have arrived and those that follow
    // them without a pause (the rest of a broken frame), never a later resend.
    void DrainInput();

    void SetLinkTimeout(int32_t ms) { linkTimeout_ = ms; }
    int32_t LinkTimeout() const { return linkTimeout_; }
    void SetResendCount(int32_t n) { resendCount_ = n; }
    int32_t ResendCount() const { return resendCount_; }
    void SetMaxPayload(uint32_t n) { maxPayload_ = n; }
    // Both numbers back to 0, and the terminal's numbering not known yet.
    void RestartNumbering();
    uint16_t SendNumber() const { return send_; }
    uint16_t ReceiveNumber() const { return receive_; }
    void SetSendNumber(uint16_t n) { send_ = n; }
    void SetReceiveNumber(uint16_t n) { receive_ = n; synced_ = true; }

private:
    struct Frame {
        uint16_t sequence = 0;
        std::vector<uint8_t> payload;
    };
    // Reads one whole frame and checks its start byte, length and CRC; *partial
    // tells whether bytes of a broken frame may still be on the line.
    int32_t ReadRawFrame(Frame& frame, bool* partial);
    int32_t ReadExact(uint8_t* buffer, int32_t length);
    int32_t SendAck(uint16_t sequence);
    int32_t SendAndWait(const uint8_t* packet, uint32_t length);
    // A bad frame may leave the rest of itself on the line: clear it before waiting again.
    void Recover(int32_t error, bool partial);

    int32_t pipe_;
    int32_t linkTimeout_ = 3000;
    int32_t resendCount_ = 5;
    uint16_t send_ = 0;
    uint16_t receive_ = 0;
    bool synced_ = false;
    uint32_t maxPayload_ = 4096 + kHeaderSize;
    std::vector<uint8_t> out_;
    Frame in_;
    // The terminal's next packet when it came while we still waited for the
    // acknowledgement of ours (that acknowledgement was damaged or lost, and the
    // terminal has already answered): kept for the next receive, not thrown away.
    Frame early_;
    bool haveEarly_ = false;
};

bool IsAck(const std::vector<uint8_t>& payload);
bool IsNak(const std::vector<uint8_t>& payload);

} // namespace temvora::link
