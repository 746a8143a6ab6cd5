#include "FrameLink.h"

#include "Crc16.h"
#include "pipe/TerminalPipe.h"

#include <algorithm>
#include <cstring>

namespace temvora::link {

namespace {

constexpr uint8_t kAck[4] = {'A', 'C', 'K', 0};
constexpr uint8_t kNak[4] = {'N', 'A', 'K', 0};

// A drain stops after this much, so a peer that never falls silent cannot hold it.
constexpr int32_t kDrainLimit = 256 * 1024;
// A pause this long ends a drain: far longer than the gaps inside one frame on
// any line, far shorter than the terminal's wait before it resends.
constexpr int32_t kDrainPauseMs = 50;

bool Is(const std::vector<uint8_t>& payload, const uint8_t (&word)[4])
{
    return payload.size() == 4 && std::memcmp(payload.data(), word, 4) == 0;
}

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

// An acknowledgement is exactly the four bytes, never a longer payload that
// happens to begin with them.
bool IsAck(const std::vector<uint8_t>& payload)
{
    return Is(payload, kAck);
}

bool IsNak(const std::vector<uint8_t>& payload)
{
    return Is(payload, kNak);
}

SequenceVerdict CheckSequence(uint16_t received, uint16_t expected, bool synced)
{
    if (received == expected)
        return SequenceVerdict::Accept;
    if (synced && received == static_cast<uint16_t>(expected - 1))
        return SequenceVerdict::Repeat;
    if (received == 0 || !synced)
        return SequenceVerdict::Accept; // the terminal started its numbering over, or we did
    if (received == static_cast<uint16_t>(expected + 1))
        return SequenceVerdict::Ahead;
    return SequenceVerdict::OutOfOrder;
}

FrameLink::FrameLink(int32_t pipe)
    : pipe_(pipe)
{
}

void FrameLink::RestartNumbering()
{
    send_ = 0;
    receive_ = 0;
    synced_ = false;
    haveEarly_ = false;
}

int32_t FrameLink::WriteFrame(const uint8_t* payload, uint32_t length, uint16_t sequence)
{
    out_.resize(static_cast<size_t>(length) + 9);
    uint8_t* f = out_.data();
    f[0] = kStartByte;
    f[1] = static_cast<uint8_t>(sequence);
    f[2] = static_cast<uint8_t>(sequence >> 8);
    for (int i = 0; i < 4; ++i)
        f[3 + i] = static_cast<uint8_t>(length >> (8 * i));
    if (length)
        std::memcpy(f + 7, payload, length);
    const uint16_t crc = Crc16(f + 1, static_cast<size_t>(length) + 6);
    f[7 + length] = static_cast<uint8_t>(crc);
    f[8 + length] = static_cast<uint8_t>(crc >> 8);
    auto pipe = FindPipe(pipe_);
    if (!pipe || pipe->Write(f, static_cast<int32_t>(out_.size()), 0) != 0)
        return code::kWriteFailed;
    return 0;
}

int32_t FrameLink::ReadExact(uint8_t* buffer, int32_t length)
{
    auto pipe = FindPipe(pipe_);
    if (!pipe)
        return code::kPipeError;
    const int32_t n = pipe->Read(buffer, length, linkTimeout_);
    if (n == length)
        return 0;
    return n < 0 && n != code::kShortRead ? code::kPipeError : code::kShortRead;
}

int32_t FrameLink::ReadRawFrame(Frame& frame, bool* partial)
{
    *partial = false;
    uint8_t head[7];
    if (const int32_t r = ReadExact(head, 1); r != 0)
        return code::kShortRead;
    *partial = true;
    if (head[0] != kStartByte)
        return code::kBadStart;
    if (ReadExact(head + 1, 6) != 0)
        return code::kShortRead;
    const uint32_t length = Get32(head + 3);
    // The length comes from the peer: nothing beyond the packet buffer is read.
    if (length > maxPayload_)
        return code::kBadFrame;
    frame.payload.resize(length);
    if (length) {
        if (const int32_t r = ReadExact(frame.payload.data(), static_cast<int32_t>(length)); r != 0)
            return r;
    }
    uint8_t crc[2];
    if (ReadExact(crc, 2) != 0)
        return code::kShortRead;
    uint16_t computed = Crc16(head + 1, 6);
    computed = Crc16(frame.payload.data(), length, computed);
    if (crc[0] != static_cast<uint8_t>(computed) || crc[1] != static_cast<uint8_t>(computed >> 8))
        return code::kBadCrc;
    frame.sequence = Get16(head + 1);
    *partial = false;
    return 0;
}

void FrameLink::Recover(int32_t error, bool partial)
{
    if (partial || error == code::kBadStart || error == code::kBadFrame)
        DrainInput();
}

int32_t FrameLink::SendAck(uint16_t sequence)
{
    return WriteFrame(kAck, sizeof kAck, sequence);
}

int32_t FrameLink::SendAcknowledged(const uint8_t* packet, uint32_t length)
{
    haveEarly_ = false;
    const int32_t r = SendAndWait(packet, length);
    if (r != 0)
        haveEarly_ = false; // nothing of a failed exchange is taken later
    return r;
}

int32_t FrameLink::SendAndWait(const uint8_t* packet, uint32_t length)
{
    if (resendCount_ <= 0)
        return code::kNoAck;
    // Frames that neither acknowledge nor break the line (late acknowledgements
    // of earlier frames, repeats of the terminal's last packet) are answered or
    // skipped without a resend, but only so many of them.
    int32_t strays = 0;
    const int32_t strayLimit = 4 * resendCount_ + 4;
    for (int32_t attempt = 0; attempt < resendCount_; ++attempt) {
        if (const int32_t r = WriteFrame(packet, length, send_); r != 0)
            return r;
        for (;;) {
            bool partial = false;
            const int32_t r = ReadRawFrame(in_, &partial);
            if (r != 0) {
                Recover(r, partial);
                break; // resend
            }
            if (IsAck(in_.payload)) {
                if (in_.sequence == send_) {
                    ++send_;
                    return 0;
                }
                if (++strays > strayLimit)
                    return code::kNoAck;
                continue; // a late acknowledgement of an earlier frame
            }
            if (IsNak(in_.payload))
                return code::kNak;
            if (synced_ && in_.payload.size() >= kHeaderSize &&
                CheckSequence(in_.sequence, receive_, synced_) == SequenceVerdict::Repeat) {
                // The terminal missed our acknowledgement of its last packet.
                if (++strays > strayLimit)
                    return code::kNoAck;
                if (const int32_t a = SendAck(in_.sequence); a != 0)
                    return a;
                continue;
            }
            if (in_.payload.size() >= kHeaderSize && CheckSequence(in_.sequence, receive_, synced_) == SequenceVerdict::Accept) {
                // The terminal's answer, come before the acknowledgement of our
                // packet: kept for the next receive; its repeats are skipped. The
                // acknowledgement is still waited for, so a peer that only talks
                // never counts as having received anything.
                if (!haveEarly_) {
                    early_.sequence = in_.sequence;
                    early_.payload.swap(in_.payload);
                    haveEarly_ = true;
                    continue;
                }
                if (in_.sequence == early_.sequence && in_.payload == early_.payload) {
                    if (++strays > strayLimit)
                        break;
                    continue;
                }
            }
            break; // anything else is no acknowledgement: resend, and count it
        }
    }
    return code::kNoAck;
}

int32_t FrameLink::ReceiveAcknowledged(std::vector<uint8_t>& payload)
{
    // The terminal resends a packet it got no acknowledgement for, so a lost or
    // damaged frame is waited for again, as often as frames are resent.
    const int32_t attempts = std::max<int32_t>(resendCount_, 1);
    int32_t last = code::kShortRead;
    for (int32_t attempt = 0; attempt < attempts * 2;) {
        bool partial = false;
        int32_t r = 0;
        if (haveEarly_) {
            in_.sequence = early_.sequence;
            in_.payload.swap(early_.payload);
            haveEarly_ = false;
        } else {
            r = ReadRawFrame(in_, &partial);
        }
        if (r != 0) {
            Recover(r, partial);
            last = r;
            attempt += 2;
            continue;
        }
        if (IsAck(in_.payload) || IsNak(in_.payload)) {
            ++attempt; // a late acknowledgement: not what we wait for
            continue;
        }
        if (in_.payload.size() < kHeaderSize) {
            last = code::kBadFrame; // a packet shorter than its header
            attempt += 2;
            continue;
        }
        switch (CheckSequence(in_.sequence, receive_, synced_)) {
        case SequenceVerdict::Accept:
            receive_ = in_.sequence;
            if (SendAck(receive_) != 0)
                return code::kWriteFailed;
            ++receive_;
            synced_ = true;
            payload.swap(in_.payload);
            return 0;
        case SequenceVerdict::Repeat:
            // Our acknowledgement was lost: acknowledge again, drop the payload.
            if (SendAck(in_.sequence) != 0)
                return code::kWriteFailed;
            last = code::kNak;
            attempt += 2;
            continue;
        case SequenceVerdict::Ahead:
            last = code::kAhead;
            attempt += 2;
            continue;
        case SequenceVerdict::OutOfOrder:
            last = code::kOutOfOrder;
            attempt += 2;
            continue;
        }
    }
    return last;
}

void FrameLink::DrainInput()
{
    auto pipe = FindPipe(pipe_);
    if (!pipe)
        return;
    // What has arrived goes, and the rest of a broken frame still coming in back
    // to back; the drain ends at the first short pause. Waiting for the line to
    // fall silent for long would also swallow the terminal's resends, which come
    // a second apart, and with them the answer the request is waiting for.
    uint8_t sink[100];
    for (int32_t drained = 0; drained < kDrainLimit;) {
        const int32_t n = pipe->Read(sink, sizeof sink, kDrainPauseMs);
        if (n <= 0)
            return;
        drained += n;
        if (n < static_cast<int32_t>(sizeof sink))
            return; // the pause came before the buffer was full
    }
}

} // namespace temvora::link
