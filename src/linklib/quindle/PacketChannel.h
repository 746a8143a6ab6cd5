// The packet half of the link: cuts outgoing messages into packets, each led by
// the client's 32-byte session header, and turns incoming packets back into a
// byte stream from which exactly the asked number of bytes is read.
#pragma once

#include "FrameLink.h"

#include <array>
#include <cstdint>
#include <vector>

namespace temvora::link {

constexpr int32_t kDefaultPacketSize = 4096;
constexpr int32_t kReceiveBufferSize = 65536;

class PacketChannel {
public:
    explicit PacketChannel(int32_t pipe);

    // 0 with *sent = length, or a negative code with *sent = the bytes of the
    // packets delivered before the failure.
    int32_t SendMessage(const uint8_t* data, int32_t length, int32_t* sent);
    // 0, kForeignHeader (the bytes were delivered all the same) or another
    // negative code; *received is the number of bytes stored.
    int32_t ReceiveBytes(uint8_t* destination, int32_t count, int32_t* received);
    void DiscardPending() { pendingCount_ = 0; }
    // A new connection: both numbers 0, a new own header, and the terminal's
    // header learnt afresh from its first packet.
    void RestartNumbering();
    void SetPacketSize(int32_t n);
    int32_t GetPacketSize() const { return packetSize_; }
    void SetLinkTimeout(int32_t ms) { link_.SetLinkTimeout(ms); }
    int32_t LinkTimeout() const { return link_.LinkTimeout(); }
    void SetResendCount(int32_t n) { link_.SetResendCount(n); }
    int32_t PendingCount() const { return pendingCount_; }
    FrameLink& Link() { return link_; }
    const std::array<uint8_t, kHeaderSize>& OwnHeader() const { return ownHeader_; }

private:
    int32_t ReceivePacket(int32_t* messageBytes);
    void MakeHeader();

    FrameLink link_;
    std::array<uint8_t, kHeaderSize> ownHeader_{};
    std::array<uint8_t, kHeaderSize> peerHeader_{};
    bool havePeer_ = false;
    std::array<uint8_t, kHeaderSize> lastForeign_{};
    std::vector<uint8_t> receive_;
    int32_t pendingCount_ = 0;
    std::vector<uint8_t> packet_;  // the last packet received
    std::vector<uint8_t> outgoing_; // header + piece of the packet being sent
    int32_t packetSize_ = kDefaultPacketSize;
    uint32_t restarts_ = 0;
};

// Failures of the link go here as "WPerror %d" and "RPerror %d"; they are
// written to standard error only when TEMVORA_LINK_TRACE is set.
void LinkDiagnostic(const char* format, int32_t code);

} // namespace temvora::link
