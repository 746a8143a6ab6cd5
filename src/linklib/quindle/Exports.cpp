// The exported functions of Quindle: the handle checks, then the client.
#include "Quindle.h"

#include "FileCopy.h"
#include "QuindleClient.h"
#include "pipe/TerminalPipe.h"

#include <memory>
#include <mutex>
#include <new>

using namespace temvora::link;

namespace {

// The one client of the process, under an id that changes with every client, so
// a handle kept after UnInitQuindle is refused instead of reaching a newer one.
std::mutex g_mutex;
// Shared because each export works on its own copy from Find: a client dropped by UnInitQuindle
// lives on until the calls already using it return.
std::shared_ptr<QuindleClient> g_client;
// 0 while there is no client; issued handles start at 1, so 0 never names one.
int32_t g_handle = 0;
int32_t g_nextHandle = 1;

// Returns a copy of the pointer and lets go of g_mutex on return, so a slow exchange with the
// terminal does not hold up other exports. Null for any handle but the current one.
std::shared_ptr<QuindleClient> Find(int32_t handle)
{
    if (handle <= 0)
        return nullptr;
    std::lock_guard lock(g_mutex);
    return handle == g_handle ? g_client : nullptr;
}

// A request export: the handle, then the connection.
#define QUINDLE_CONNECTED(c, handle)       \
    auto c = Find(handle);                 \
    if (!c)                                \
        return code::kHandle;              \
    if (!c->Connected())                   \
        return code::kNotConnectedClient

// Takes an eight-byte little-endian reply. out may be null when only the result code matters, and
// is left untouched on failure.
int32_t ReadValue64(QuindleClient& c, const RequestWriter& request, int64_t* out)
{
    uint8_t v[8];
    const int32_t r = c.Request(request, v, 8);
    if (r == 0 && out) {
        uint64_t x = 0;
        // From the highest byte down: a reply of 34 12 00 00 00 00 00 00 keeps x at 0 for six
        // steps, then makes it 0x12, then 0x1234, whatever the byte order of the host.
        for (int i = 7; i >= 0; --i)
            x = (x << 8) | v[i];
        *out = static_cast<int64_t>(x);
    }
    return r;
}

// The four-byte form. Unlike in ReadValue64, out must not be null; both callers pass a local.
int32_t ReadValue32(QuindleClient& c, const RequestWriter& request, int32_t* out)
{
    uint8_t v[4];
    const int32_t r = c.Request(request, v, 4);
    // v[3] is widened to unsigned first, since as an int a byte of 0x80 or more shifted by 24
    // would not fit. FE FF FF FF gives 0xFFFFFFFE, that is -2.
    if (r == 0)
        *out = static_cast<int32_t>(v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<uint32_t>(v[3]) << 24));
    return r;
}

} // namespace

// Returns a handle above 0, or 0 when memory runs out, -1 while a client exists, and kHandle for
// an unknown pipe.
int32_t InitQuindle(int32_t pipe)
{
    if (pipe <= 0 || !FindPipe(pipe))
        return code::kHandle;
    std::lock_guard lock(g_mutex);
    if (g_client)
        return -1;
    try {
        g_client = std::make_shared<QuindleClient>(pipe);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Set only once the client exists, so a failed allocation leaves g_handle at 0 and uses up no
    // number.
    g_handle = g_nextHandle;
    // After INT32_MAX comes 1: adding one would overflow, and Find refuses 0 and negative handles.
    g_nextHandle = g_nextHandle == INT32_MAX ? 1 : g_nextHandle + 1;
    return g_handle;
}

int32_t UnInitQuindle(int32_t client)
{
    if (client <= 0)
        return code::kHandle;
    std::lock_guard lock(g_mutex);
    // Tested before the handles are compared, so a repeated call with an old handle gets -1 while
    // no client exists, and kHandle once a new one does.
    if (!g_client)
        return -1;
    if (client != g_handle)
        return code::kHandle;
    g_client.reset();
    g_handle = 0;
    return 0;
}

// Checks the handle only: QUINDLE_CONNECTED would refuse the very call that makes the connection.
int32_t ConnectServer(int32_t client)
{
    auto c = Find(client);
    return c ? c->Connect() : code::kHandle;
}

int32_t CloseConnection(int32_t client)
{
    auto c = Find(client);
    return c ? c->Close() : code::kHandle;
}

int32_t RequestOpenFile(int32_t client, const char* name, int32_t openFlags, int32_t mode)
{
    QUINDLE_CONNECTED(c, client);
    // The name is looked at last: a null name on a client without a connection gives
    // kNotConnectedClient, not kNoName.
    return name ? c->OpenFile(name, openFlags, mode) : code::kNoName;
}

int32_t RequestCreateFile(int32_t client, const char* name, int32_t mode)
{
    QUINDLE_CONNECTED(c, client);
    return name ? c->CreateFile(name, mode) : code::kNoName;
}

int32_t RequestWriteFile(int32_t client, int32_t file, const void* data, int32_t count, int32_t* written)
{
    QUINDLE_CONNECTED(c, client);
    // A null pointer is refused only when there are bytes to take from it; a count of 0 or less
    // goes on to WriteFile as it is.
    if (count > 0 && !data)
        return code::kNotSent;
    return c->WriteFile(file, static_cast<const uint8_t*>(data), count, written);
}

int32_t RequestReadFile(int32_t client, int32_t file, void* buffer, int32_t count, int32_t* read)
{
    QUINDLE_CONNECTED(c, client);
    if (count > 0 && !buffer)
        return code::kNotSent;
    return c->ReadFile(file, static_cast<uint8_t*>(buffer), count, read);
}

int32_t RequestCloseFile(int32_t client, int32_t file)
{
    QUINDLE_CONNECTED(c, client);
    return c->CloseFile(file);
}

int32_t RequestDeleteFile(int32_t client, const char* name)
{
    QUINDLE_CONNECTED(c, client);
    return name ? c->DeleteFile(name) : code::kNoName;
}

int32_t RequestChangeFileSize(int32_t client, int32_t file, uint32_t sizeLow, uint32_t sizeHigh)
{
    QUINDLE_CONNECTED(c, client);
    // sizeHigh is widened before the shift, because shifting a 32-bit value by 32 is undefined.
    // sizeHigh 1 with sizeLow 5 gives 4294967301.
    return c->ChangeFileSize(file, static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow));
}

int32_t RequestRenameFile(int32_t client, const char* oldName, const char* newName)
{
    QUINDLE_CONNECTED(c, client);
    if (!oldName || !newName)
        return code::kNoName;
    return c->Request(RequestWriter("ReanmeFile").Name(oldName).Name(newName), nullptr, 0);
}

int32_t RequestGetFileSize(int32_t client, int32_t file, int64_t* size)
{
    QUINDLE_CONNECTED(c, client);
    return c->GetFileSize(file, size);
}

int32_t RequestSeekFile(int32_t client, int32_t file, int32_t offset, int32_t origin, int64_t* position)
{
    QUINDLE_CONNECTED(c, client);
    return c->SeekFile(file, offset, origin, position);
}

int32_t RequestFileTell(int32_t client, int32_t file, int64_t* position)
{
    QUINDLE_CONNECTED(c, client);
    return ReadValue64(*c, RequestWriter("TellFile").Int(file), position);
}

int32_t RequestTruncateFile(int32_t client, int32_t file, int64_t* value)
{
    QUINDLE_CONNECTED(c, client);
    return ReadValue64(*c, RequestWriter("TruncateFile").Int(file), value);
}

int32_t RequestGetEndOfFile(int32_t client, int32_t file)
{
    QUINDLE_CONNECTED(c, client);
    int32_t v = 0;
    if (const int32_t r = ReadValue32(*c, RequestWriter("GetEndOfFile").Int(file), &v); r != 0)
        return r;
    // The value shares the return with the error codes, so a reply other than 0 or 1 becomes
    // kBadReply; a stray negative number could otherwise pass for some other error.
    return v == 0 || v == 1 ? v : code::kBadReply;
}

int32_t RequestFlushFile(int32_t client, int32_t file)
{
    QUINDLE_CONNECTED(c, client);
    return c->Request(RequestWriter("FlushFile").Int(file), nullptr, 0);
}

int32_t RequestLookupFile(int32_t client, const char* name)
{
    QUINDLE_CONNECTED(c, client);
    return name ? c->LookupFile(name) : code::kNoName;
}

int32_t RequestGetFileSystemFree(int32_t client, int64_t* count)
{
    QUINDLE_CONNECTED(c, client);
    return ReadValue64(*c, RequestWriter("FileSystemFree"), count);
}

int32_t RequestGetFileSystemTotal(int32_t client, int64_t* count)
{
    QUINDLE_CONNECTED(c, client);
    return ReadValue64(*c, RequestWriter("FileSystemTotal"), count);
}

int32_t RequestGetFileSystemUsed(int32_t client, int64_t* count)
{
    QUINDLE_CONNECTED(c, client);
    return ReadValue64(*c, RequestWriter("FileSystemUsed"), count);
}

int32_t RequestFileInfo(int32_t client, const char* name, FileInfo* info)
{
    QUINDLE_CONNECTED(c, client);
    if (!name)
        return code::kNoName;
    return c->FileEntry(RequestWriter("FileInfo").Name(name), false, info, nullptr);
}

int32_t RequestFindFileOpen(int32_t client, const char* pattern, FileInfo* info)
{
    QUINDLE_CONNECTED(c, client);
    if (!pattern)
        return code::kNoName;
    int32_t find = 0;
    const int32_t r = c->FileEntry(RequestWriter("FindFileOpen").Name(pattern), true, info, &find);
    // One return for two things: an error from FileEntry, or the find number it stored, which
    // RequestFindFileNext and RequestFindFileClose take.
    return r != 0 ? r : find;
}

int32_t RequestFindFileNext(int32_t client, int32_t find, FileInfo* info)
{
    QUINDLE_CONNECTED(c, client);
    return c->FileEntry(RequestWriter("FindFileNext").Int(find), false, info, nullptr);
}

int32_t RequestFindFileClose(int32_t client, int32_t find)
{
    QUINDLE_CONNECTED(c, client);
    return c->Request(RequestWriter("FindFileClose").Int(find), nullptr, 0);
}

int32_t RequestGetError(int32_t client)
{
    QUINDLE_CONNECTED(c, client);
    int32_t v = 0;
    const int32_t r = ReadValue32(*c, RequestWriter("GetError"), &v);
    return r != 0 ? r : v;
}

int32_t SetRespondTimeout(int32_t client, int32_t ms)
{
    auto c = Find(client);
    if (!c)
        return code::kHandle;
    if (ms >= 0)
        c->Channel().SetLinkTimeout(ms);
    return 0;
}

int32_t SetSetRetryTimes(int32_t client, int32_t count)
{
    auto c = Find(client);
    if (!c)
        return code::kHandle;
    c->Channel().SetResendCount(count);
    return 0;
}

int32_t SetMaxPacketSize(int32_t client, int32_t size)
{
    auto c = Find(client);
    if (!c)
        return code::kHandle;
    // Both limits are themselves allowed. A size outside them is refused, not clamped, and the old
    // one stays.
    if (size < kMinPacketSize || size > kMaxPacketSize)
        return code::kNotSent;
    c->Channel().SetPacketSize(size);
    return 0;
}

int32_t GetMaxPacketSize(int32_t client)
{
    auto c = Find(client);
    return c ? c->Channel().GetPacketSize() : code::kHandle;
}

// The copy runs inside this call, so the progress callback comes on the caller's thread, and c
// keeps the client alive until the copy ends.
int32_t RequestSendFile(int32_t client, const char* localPath, const char* terminalName, QuindleProgress progress,
                        void* user, const int32_t* cancel, int32_t copyFlag)
{
    QUINDLE_CONNECTED(c, client);
    return SendFile(*c, localPath, terminalName, CopyProgress{progress, user, nullptr}, cancel, copyFlag);
}

int32_t RequestReceiveFile(int32_t client, const char* terminalName, const char* localPath, QuindleProgress progress,
                           void* user, const int32_t* cancel, int32_t copyFlag)
{
    QUINDLE_CONNECTED(c, client);
    return ReceiveFile(*c, terminalName, localPath, CopyProgress{progress, user, nullptr}, cancel, copyFlag);
}

// Reports a percentage in place of the callback; another thread can watch *percent, as Report
// stores it atomically. The unnamed parameter is ignored.
int32_t RequestSendFileEx(int32_t client, const char* localPath, const char* terminalName, int32_t* percent,
                          int32_t, const int32_t* cancel, int32_t copyFlag)
{
    QUINDLE_CONNECTED(c, client);
    return SendFile(*c, localPath, terminalName, CopyProgress{nullptr, nullptr, percent}, cancel, copyFlag);
}

int32_t RequestReceiveFileEx(int32_t client, const char* terminalName, const char* localPath, int32_t* percent,
                             int32_t, const int32_t* cancel, int32_t copyFlag)
{
    QUINDLE_CONNECTED(c, client);
    return ReceiveFile(*c, terminalName, localPath, CopyProgress{nullptr, nullptr, percent}, cancel, copyFlag);
}
