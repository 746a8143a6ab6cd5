/*
 * Cuts outgoing messages into packets that each start with this side's header, and joins incoming
 * packets into a byte stream. A read first uses up the bytes in receive_ that an earlier read left
 * over, then takes packets from the link until the count is met. The first packet of a connection
 * fixes the header expected of the peer. RestartNumbering therefore belongs before the first
 * message of each connection, as it renews the link numbers, the own header, the peer header and
 * the leftovers together.
 */
#include "PacketChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace temvora::link {

void LinkDiagnostic(const char* format, int32_t code)
{
    // The environment is looked up once, at the first call; later changes to it have no effect.
    static const bool trace = std::getenv("TEMVORA_LINK_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, format, code);
        std::fputc('\n', stderr);
    }
}

PacketChannel::PacketChannel(int32_t pipe)
    : link_(pipe)
    , receive_(kReceiveBufferSize)
{
    // Also sizes packet_ and tells the link its largest payload, 4096 + 32 = 4128 bytes, so it
    // comes before any traffic.
    SetPacketSize(kDefaultPacketSize);
    MakeHeader();
}

void PacketChannel::MakeHeader()
{
    // The time stamp and seven values of a generator seeded from the channel's
    // address; the count of restarts keeps two connections of one channel apart.
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    std::minstd_rand generator(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)) ^ (restarts_++ * 2654435761u));
    uint32_t values[8] = {now};
    for (int i = 1; i < 8; ++i)
        values[i] = generator() % 32768;
    // Each value is stored low byte first, the time stamp in front: 8 values of 4 bytes fill the
    // 32-byte header.
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            ownHeader_[i * 4 + b] = static_cast<uint8_t>(values[i] >> (8 * b));
}

void PacketChannel::RestartNumbering()
{
    link_.RestartNumbering();
    MakeHeader();
    // A terminal restarted since the last connection has a new header; pinning
    // the first one ever seen would turn every later packet foreign.
    havePeer_ = false;
    // Leftover bytes of the old connection would otherwise be read as the first status word of the
    // new one.
    pendingCount_ = 0;
}

void PacketChannel::SetPacketSize(int32_t n)
{
    // A size out of range is dropped without notice and the old one stays. The upper bound also
    // keeps the rest of a packet within receive_.
    if (n <= 0 || n > kReceiveBufferSize)
        return;
    packetSize_ = n;
    packet_.reserve(static_cast<size_t>(n) + kHeaderSize);
    link_.SetMaxPayload(static_cast<uint32_t>(n) + kHeaderSize);
}

int32_t PacketChannel::SendMessage(const uint8_t* data, int32_t length, int32_t* sent)
{
    if (length < 0 || !data) {
        *sent = 0;
        return code::kBadArgument;
    }
    int32_t done = 0;
    while (done < length) {
        // With packets of 4096 bytes, a message of 10000 goes out as 4096, 4096 and 1808. A length
        // of 0 sends nothing and succeeds.
        const int32_t piece = std::min(packetSize_, length - done);
        outgoing_.resize(static_cast<size_t>(piece) + kHeaderSize);
        std::memcpy(outgoing_.data(), ownHeader_.data(), kHeaderSize);
        std::memcpy(outgoing_.data() + kHeaderSize, data + done, static_cast<size_t>(piece));
        const int32_t r = link_.SendAcknowledged(outgoing_.data(), static_cast<uint32_t>(outgoing_.size()));
        if (r != 0) {
            *sent = done;
            LinkDiagnostic("WPerror %d", r);
            return r;
        }
        done += piece;
    }
    *sent = length;
    return 0;
}

int32_t PacketChannel::ReceivePacket(int32_t* messageBytes)
{
    *messageBytes = 0;
    if (const int32_t r = link_.ReceiveAcknowledged(packet_); r != 0)
        return r;
    // The link hands on only packets of at least a header, and no longer than
    // the packet size and its header.
    if (!havePeer_) {
        std::memcpy(peerHeader_.data(), packet_.data(), kHeaderSize);
        havePeer_ = true;
    }
    *messageBytes = static_cast<int32_t>(packet_.size()) - kHeaderSize;
    // The byte count is already set and packet_ stays filled, so ReceiveBytes can still deliver a
    // foreign packet's content.
    if (std::memcmp(packet_.data(), peerHeader_.data(), kHeaderSize) != 0) {
        std::memcpy(lastForeign_.data(), packet_.data(), kHeaderSize);
        return code::kForeignHeader;
    }
    return 0;
}

int32_t PacketChannel::ReceiveBytes(uint8_t* destination, int32_t count, int32_t* received)
{
    *received = 0;
    if (count < 0 || !destination)
        return code::kBadArgument;
    int32_t done = 0;
    if (pendingCount_ > 0) {
        const int32_t take = std::min(pendingCount_, count);
        std::memcpy(destination, receive_.data(), static_cast<size_t>(take));
        // The rest moves to the front, where the next read starts; the ranges may overlap, hence
        // memmove. With 100 bytes pending and 32 asked for, 68 move down.
        std::memmove(receive_.data(), receive_.data() + take, static_cast<size_t>(pendingCount_ - take));
        pendingCount_ -= take;
        done = take;
    }
    bool foreign = false;
    while (done < count) {
        int32_t bytes = 0;
        const int32_t r = ReceivePacket(&bytes);
        if (r == code::kForeignHeader) {
            // Only remembered here: reading goes on to the full count, and the code is returned at
            // the end.
            foreign = true;
        } else if (r != 0) {
            *received = done;
            LinkDiagnostic("RPerror %d", r);
            return r;
        }
        const uint8_t* message = packet_.data() + kHeaderSize;
        const int32_t need = count - done;
        // The loop is reached with bytes still to fetch only once the leftovers are used up, so
        // receive_ is free to be overwritten. If 32 bytes are needed and the packet brings 36, 4
        // wait for the next call.
        if (bytes > need) {
            std::memcpy(destination + done, message, static_cast<size_t>(need));
            pendingCount_ = bytes - need; // at most a packet: fits the receive buffer
            std::memcpy(receive_.data(), message + need, static_cast<size_t>(pendingCount_));
            done = count;
        } else {
            std::memcpy(destination + done, message, static_cast<size_t>(bytes));
            done += bytes;
        }
    }
    *received = count;
    return foreign ? code::kForeignHeader : 0;
}

} // namespace temvora::link
