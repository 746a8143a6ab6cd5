/*
 * Speaks the terminal's file service, one request and one reply at a time. An operation builds its
 * message with RequestWriter, Transact sends it and reads the 32-byte status word, and ReadReply
 * fetches the data that follow a "Success". When sending or receiving breaks off, the channel's
 * leftover bytes are dropped so that they are not taken for the next status word. Connect has to
 * come first because it restarts the channel's numbering, but the file operations do not test
 * connected_ themselves; that is left to their caller.
 */
#include "QuindleClient.h"

#include <algorithm>
#include <cstring>

namespace temvora::link {

namespace {

int64_t Get64(const uint8_t* p)
{
    // The low byte comes first, so the loop runs from p[7] down. Unsigned arithmetic keeps the
    // shifts defined for negative values: eight bytes of FF give -1.
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

int32_t Get32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, since a top byte of 80 or more would
    // overflow a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The longest name the 1024-byte Filename field holds with its zero byte.
constexpr int32_t kMaxEntryName = 1023;

} // namespace

int32_t StatusResult(const uint8_t (&word)[32])
{
    // A word that fills all 32 bytes has no zero byte, so the search stops at the field's end.
    // Whatever follows the first zero is ignored.
    const size_t n = strnlen(reinterpret_cast<const char*>(word), sizeof word);
    const std::string_view text(reinterpret_cast<const char*>(word), n);
    if (text == "Success")
        return 0;
    if (text == "Failure")
        return kStatusFailure;
    if (text == "NotRequestConnect")
        return kStatusNotConnected;
    return kStatusOther;
}

RequestWriter::RequestWriter(std::string_view word)
    : message_(32, 0)
{
    // The vector starts as 32 zeros, so a shorter word is padded; a longer one is cut to keep the
    // fields at offset 32.
    std::memcpy(message_.data(), word.data(), std::min<size_t>(word.size(), 32));
}

RequestWriter& RequestWriter::Int(int32_t v)
{
    for (int i = 0; i < 4; ++i)
        message_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
}

RequestWriter& RequestWriter::Int64(int64_t v)
{
    for (int i = 0; i < 8; ++i)
        message_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
}

RequestWriter& RequestWriter::Name(const char* name)
{
    const size_t n = std::strlen(name);
    // The length leaves out the closing zero byte, which is sent all the same: "a.txt" becomes the
    // number 5, 5 characters and a zero, 10 bytes in all. The name must not be null.
    Int(static_cast<int32_t>(n));
    Bytes(name, n);
    message_.push_back(0);
    return *this;
}

RequestWriter& RequestWriter::Bytes(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    message_.insert(message_.end(), p, p + length);
    return *this;
}

QuindleClient::QuindleClient(int32_t pipe)
    : channel_(pipe)
{
}

int32_t QuindleClient::Transact(const RequestWriter& request)
{
    const auto& m = request.Message();
    int32_t sent = 0;
    const int32_t r = channel_.SendMessage(m.data(), static_cast<int32_t>(m.size()), &sent);
    if (r != 0 || sent != static_cast<int32_t>(m.size())) {
        channel_.DiscardPending();
        return code::kNotSent;
    }
    int32_t received = 0;
    // A foreign header also counts as no status here, although the bytes were stored; ReadReply is
    // just as strict.
    if (channel_.ReceiveBytes(status_, sizeof status_, &received) != 0) {
        channel_.DiscardPending();
        return code::kNoStatus;
    }
    return StatusResult(status_);
}

int32_t QuindleClient::ReadReply(void* data, int32_t length)
{
    int32_t received = 0;
    if (channel_.ReceiveBytes(static_cast<uint8_t*>(data), length, &received) != 0) {
        // What is left of a broken reply would otherwise be read as the start of
        // the next one.
        channel_.DiscardPending();
        return code::kBadReply;
    }
    return 0;
}

int32_t QuindleClient::Request(const RequestWriter& request, void* data, int32_t length)
{
    // Any result but success becomes -4, so a refusal by the terminal looks like a request that
    // was not delivered. Code that needs the difference calls Transact.
    if (Transact(request) != 0)
        return code::kNotSent;
    return length > 0 ? ReadReply(data, length) : 0;
}

int32_t QuindleClient::Connect()
{
    // The result of closing the old connection is dropped, as the new one starts over in any case.
    if (connected_)
        Close();
    // Has to precede "START", which must already travel with the new numbers and the new header.
    channel_.RestartNumbering();
    const int32_t r = Transact(RequestWriter("START"));
    connected_ = r == 0;
    return r;
}

int32_t QuindleClient::Close()
{
    if (!connected_)
        return code::kNotConnectedClient;
    const int32_t r = Transact(RequestWriter("CloseConnection"));
    // Cleared whatever the terminal answered, so a second Close gives -31 and a new Connect does
    // not try to close again.
    connected_ = false;
    return r;
}

int32_t QuindleClient::OpenFile(const char* name, int32_t flags, int32_t mode)
{
    uint8_t handle[4];
    const int32_t r = Request(RequestWriter("OpenFile").Name(name).Int(flags).Int(mode), handle, 4);
    // The terminal's value is passed on as it came; only r tells whether the request itself
    // worked.
    return r != 0 ? r : Get32(handle);
}

int32_t QuindleClient::CreateFile(const char* name, int32_t mode)
{
    uint8_t handle[4];
    const int32_t r = Request(RequestWriter("CreateFile").Name(name).Int(mode), handle, 4);
    return r != 0 ? r : Get32(handle);
}

int32_t QuindleClient::WriteFile(int32_t file, const uint8_t* data, int32_t count, int32_t* written)
{
    // Command word, handle and count, and the chunk fill exactly one packet.
    const int32_t chunk = PayloadLimit() - 8;
    int32_t done = 0;
    while (done < count) {
        // At a packet size of 4096 the chunk is 4096 - 32 - 8 = 4056 bytes, so 10000 bytes take
        // requests of 4056, 4056 and 1888. A packet size of 40 would make the chunk 0 and the loop
        // would not advance, hence kMinPacketSize.
        const int32_t n = std::min(chunk, count - done);
        if (Request(RequestWriter("WriteFile").Int(file).Int(n).Bytes(data + done, static_cast<size_t>(n)), nullptr, 0) != 0)
            return code::kNotSent;
        // Counted only after the terminal confirmed the chunk, so after a failure *written holds
        // the confirmed bytes. With a count of 0 it is not set at all.
        done += n;
        if (written)
            *written = done;
    }
    return 0;
}

int32_t QuindleClient::ReadFile(int32_t file, uint8_t* buffer, int32_t count, int32_t* read)
{
    // Status word and chunk fill exactly one packet.
    const int32_t chunk = PayloadLimit();
    int32_t done = 0;
    while (done < count) {
        const int32_t n = std::min(chunk, count - done);
        if (Transact(RequestWriter("ReadFile").Int(file).Int(n)) != 0)
            return code::kNotSent;
        // Exactly n bytes are expected: a reply that stops short ends in -8, not in a smaller
        // count, and *read still holds the chunks completed before.
        if (ReadReply(buffer + done, n) != 0)
            return code::kBadReply;
        done += n;
        if (read)
            *read = done;
    }
    return 0;
}

int32_t QuindleClient::CloseFile(int32_t file)
{
    return Request(RequestWriter("CloseFile").Int(file), nullptr, 0);
}

int32_t QuindleClient::DeleteFile(const char* name)
{
    return Request(RequestWriter("DeleteFile").Name(name), nullptr, 0);
}

int32_t QuindleClient::ChangeFileSize(int32_t file, int64_t size)
{
    return Request(RequestWriter("ChangeFileSize").Int(file).Int64(size), nullptr, 0);
}

int32_t QuindleClient::GetFileSize(int32_t file, int64_t* size)
{
    uint8_t v[8];
    const int32_t r = Request(RequestWriter("GetFileSize").Int(file), v, 8);
    // On failure the caller's variable keeps its old value.
    if (r == 0 && size)
        *size = Get64(v);
    return r;
}

int32_t QuindleClient::SeekFile(int32_t file, int64_t offset, int32_t origin, int64_t* position)
{
    uint8_t v[8];
    const int32_t r = Request(RequestWriter("SeekFile").Int(file).Int64(offset).Int(origin), v, 8);
    if (r == 0 && position)
        *position = Get64(v);
    return r;
}

int32_t QuindleClient::LookupFile(const char* name)
{
    uint8_t v[4];
    const int32_t r = Request(RequestWriter("LookupFile").Name(name), v, 4);
    if (r != 0)
        return r;
    // The request can succeed and still report a missing file: the status word says it was
    // handled, this value says what was found.
    switch (Get32(v)) {
    case 0: return 0;
    case -1: return code::kNoSuchFile;
    default: return code::kBadReply;
    }
}

int32_t QuindleClient::FileEntry(const RequestWriter& request, bool withFind, FileInfo* info, int32_t* find)
{
    // The reply is read in two steps, because the size of the second part depends on the name
    // length in the first 4 bytes.
    if (Transact(request) != 0)
        return code::kNotSent;
    uint8_t lengthField[4];
    if (ReadReply(lengthField, 4) != 0)
        return code::kBadReply;
    const int32_t m = Get32(lengthField);
    // The length comes from the wire and sizes both the buffer and the copy into Filename, so it
    // is checked before either.
    if (m < 0 || m > kMaxEntryName) {
        // A name the record cannot hold: refuse the entry, and drop the rest of it.
        channel_.DiscardPending();
        return code::kBadReply;
    }
    // 33 is the name's zero byte plus 32 bytes of fields (4 + 8 + 8 + 8 + 4); a find handle adds
    // 4. A name of 5 characters with a handle makes 42 bytes.
    std::vector<uint8_t> entry(static_cast<size_t>(m) + 33 + (withFind ? 4 : 0));
    if (ReadReply(entry.data(), static_cast<int32_t>(entry.size())) != 0)
        return code::kBadReply;
    const uint8_t* p = entry.data() + m + 1;
    // The find handle stands between the name and the fields, so p must step over it even when the
    // caller does not want it.
    if (withFind) {
        if (find)
            *find = Get32(p);
        p += 4;
    }
    if (info) {
        info->Reserved = Get32(p);
        info->CreateTime = Get64(p + 4);
        info->ModifyTime = Get64(p + 12);
        info->Size = Get64(p + 20);
        info->Attrib = Get32(p + 28);
        // Clearing the whole field first ends the name with a zero, as at most 1023 of its 1024
        // bytes are copied.
        std::memset(info->Filename, 0, sizeof info->Filename);
        std::memcpy(info->Filename, entry.data(), static_cast<size_t>(m));
    }
    return 0;
}

} // namespace temvora::link
