// The request layer: every request is one message, a 32-byte command word and
// the request's fields; every reply a 32-byte status word and the reply data.
#pragma once

#include "PacketChannel.h"
#include "Quindle.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace temvora::link {

// Status words as results.
constexpr int32_t kStatusFailure = -1;
constexpr int32_t kStatusOther = -2;
constexpr int32_t kStatusNotConnected = -18;
int32_t StatusResult(const uint8_t (&word)[32]);

// Client codes.
namespace code {
constexpr int32_t kHandle = -3;
constexpr int32_t kNotSent = -4;
constexpr int32_t kNoStatus = -5;
constexpr int32_t kNoName = -6;
constexpr int32_t kBadReply = -8;
constexpr int32_t kNotConnectedClient = -31;
constexpr int32_t kNoSuchFile = -41;
} // namespace code

// The smallest packet size at which a "WriteFile" chunk is not empty, and the
// largest whose packets fit the receive buffer.
constexpr int32_t kMinPacketSize = kHeaderSize + 8 + 1;
constexpr int32_t kMaxPacketSize = kReceiveBufferSize;

// Builds the fields of a request behind its command word.
class RequestWriter {
public:
    explicit RequestWriter(std::string_view word);
    RequestWriter& Int(int32_t v);
    RequestWriter& Int64(int64_t v);
    RequestWriter& Name(const char* name);
    RequestWriter& Bytes(const void* data, size_t length);
    const std::vector<uint8_t>& Message() const { return message_; }

private:
    std::vector<uint8_t> message_;
};

class QuindleClient {
public:
    explicit QuindleClient(int32_t pipe);

    int32_t Connect();
    int32_t Close();
    bool Connected() const { return connected_; }

    // Sends a request and reads its status word: 0, a status result, -4 not
    // delivered, -5 no status.
    int32_t Transact(const RequestWriter& request);
    // A request with reply data: -4 unless the status is "Success", then the
    // reply read into data; -8 when it did not come in full.
    int32_t Request(const RequestWriter& request, void* data, int32_t length);
    int32_t ReadReply(void* data, int32_t length);

    int32_t OpenFile(const char* name, int32_t flags, int32_t mode);
    int32_t CreateFile(const char* name, int32_t mode);
    int32_t WriteFile(int32_t file, const uint8_t* data, int32_t count, int32_t* written);
    int32_t ReadFile(int32_t file, uint8_t* buffer, int32_t count, int32_t* read);
    int32_t CloseFile(int32_t file);
    int32_t DeleteFile(const char* name);
    int32_t ChangeFileSize(int32_t file, int64_t size);
    int32_t GetFileSize(int32_t file, int64_t* size);
    int32_t SeekFile(int32_t file, int64_t offset, int32_t origin, int64_t* position);
    int32_t LookupFile(const char* name);
    // "FileInfo", "FindFileOpen" (with its find handle) and "FindFileNext".
    int32_t FileEntry(const RequestWriter& request, bool withFind, FileInfo* info, int32_t* find);

    int32_t PayloadLimit() const { return channel_.GetPacketSize() - kHeaderSize; }
    PacketChannel& Channel() { return channel_; }

private:
    PacketChannel channel_;
    uint8_t status_[32]{};
    bool connected_ = false;
};

} // namespace temvora::link
