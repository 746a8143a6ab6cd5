/*
 * Copies a whole file to or from the terminal, one chunk at a time. Both directions first settle
 * whether an existing target may be touched, then open the source before the target, and pick a
 * start position: 0, or the end of a shorter target when copyFlag is 1. The loop then moves chunks
 * until the position reaches the size taken at the start. Once both files are open, each way out
 * goes through a local finish, which closes them and reports a failure.
 */
#include "FileCopy.h"

#include "LocalFile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace temvora::link {

namespace copy_code {
// These codes are all negative, which Report relies on to tell a failure from a byte count.
constexpr int32_t kLookup = -1;
constexpr int32_t kExists = -21;
constexpr int32_t kTerminalOpen = -22;
constexpr int32_t kLocalOpen = -23;
constexpr int32_t kTerminalSeek = -24;
constexpr int32_t kSize = -25;
constexpr int32_t kTerminalRead = -26;
constexpr int32_t kLocalWrite = -27;
constexpr int32_t kLocalRead = -28;
constexpr int32_t kTerminalWrite = -29;
constexpr int32_t kCancelled = -30;
} // namespace copy_code

namespace {

constexpr int32_t kSeekStart = 1;
constexpr int32_t kSeekEnd = 3;
constexpr int32_t kReadWritePermission = 8;

// The flag is read once before every chunk; another thread or the progress
// callback may set it meanwhile.
int32_t CancelValue(const int32_t* cancel)
{
    // Relaxed order is enough, as no other data is handed over with the flag. A null pointer means
    // the copy cannot be cancelled.
    return cancel ? __atomic_load_n(cancel, __ATOMIC_RELAXED) : 0;
}

// The code travels in the place of the byte count: a refused existing target calls the callback
// with total 0 and done -21.
int32_t Fail(const CopyProgress& progress, int64_t total, int32_t code)
{
    progress.Report(total, code);
    return code;
}

} // namespace

void CopyProgress::Report(int64_t total, int64_t done) const
{
    if (callback)
        callback(total, done, user);
    // Rounds down, so 100 appears only at the end: 4096 of 10000 gives 409600 / 10000 = 40. An
    // empty file would divide by zero and a failure has no percentage, so both leave the old
    // value.
    if (percent && total > 0 && done >= 0)
        __atomic_store_n(percent, static_cast<int32_t>(done * 100 / total), __ATOMIC_RELAXED);
}

int32_t SendFile(QuindleClient& client, const char* localPath, const char* terminalName,
                 const CopyProgress& progress, const int32_t* cancel, int32_t copyFlag)
{
    if (!localPath || !terminalName)
        return Fail(progress, 0, copy_code::kLocalOpen);
    const int32_t lookup = client.LookupFile(terminalName);
    // Only kNoSuchFile proves the name free. After any other error it is unknown whether a file
    // would be overwritten, so nothing is opened.
    if (lookup != 0 && lookup != code::kNoSuchFile)
        return copy_code::kLookup;
    const bool existed = lookup == 0;
    if (existed && copyFlag == 0)
        return Fail(progress, 0, copy_code::kExists);

    // Running out of memory for the object or the buffer ends alike, with local null, and before
    // the terminal has a file open.
    std::unique_ptr<LocalFile> local(new (std::nothrow) LocalFile);
    std::vector<uint8_t> buffer;
    const int32_t chunk = client.PayloadLimit() - 8;
    try {
        buffer.resize(static_cast<size_t>(chunk));
    } catch (const std::bad_alloc&) {
        local.reset();
    }
    if (!local || local->Open(localPath, open_flag::kReadOnly, kReadWritePermission) != 0)
        return Fail(progress, 0, copy_code::kLocalOpen);
    local->Seek(0, kSeekStart);

    // Opened after the local file, so a bad local path never creates a file on the terminal.
    const int32_t file = client.OpenFile(terminalName, open_flag::kAppend | open_flag::kCreate, kReadWritePermission);
    if (file < 0) {
        local->Close();
        return Fail(progress, 0, copy_code::kTerminalOpen);
    }
    auto finish = [&](int64_t total, int32_t code) {
        client.CloseFile(file);
        local->Close();
        return code == 0 ? 0 : Fail(progress, total, code);
    };

    const int64_t total = local->Length();
    int64_t terminalSize = 0;
    if (total < 0 || client.GetFileSize(file, &terminalSize) != 0)
        return finish(0, copy_code::kSize);

    int64_t position = 0;
    // With 3000 of 10000 bytes there, both sides move to 3000 and 7000 are sent; the 3000 are not
    // compared. A terminal file as long as the local one or longer is emptied and sent again.
    if (existed && copyFlag == 1 && terminalSize < total) {
        local->Seek(terminalSize, kSeekStart);
        int64_t ignored = 0;
        client.SeekFile(file, 0, kSeekEnd, &ignored);
        position = terminalSize;
    } else if (terminalSize > 0) {
        // Starting from 0 over an existing file: empty it, or the copy would land
        // behind the old content.
        if (client.ChangeFileSize(file, 0) != 0)
            return finish(0, copy_code::kTerminalOpen);
    }

    while (position < total) {
        // A flag of 1 also deletes the terminal file, after finish has closed it; other nonzero
        // values keep the part sent, which copyFlag 1 can continue.
        if (const int32_t c = CancelValue(cancel); c != 0) {
            finish(total, copy_code::kCancelled);
            if (c == 1)
                client.DeleteFile(terminalName);
            return copy_code::kCancelled;
        }
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(chunk, total - position));
        if (local->Read(buffer.data(), n) != n)
            return finish(total, copy_code::kLocalRead);
        if (client.WriteFile(file, buffer.data(), n, nullptr) != 0)
            return finish(total, copy_code::kTerminalWrite);
        position += n;
        progress.Report(total, position);
    }
    return finish(total, 0);
}

int32_t ReceiveFile(QuindleClient& client, const char* terminalName, const char* localPath,
                    const CopyProgress& progress, const int32_t* cancel, int32_t copyFlag)
{
    if (!localPath || !terminalName)
        return Fail(progress, 0, copy_code::kLocalOpen);
    // Asked before the open below, which creates the file and would make it look as if it had been
    // there.
    const bool existed = LocalFileExists(localPath);
    if (existed && copyFlag == 0)
        return Fail(progress, 0, copy_code::kExists);

    const int32_t file = client.OpenFile(terminalName, open_flag::kReadOnly, kReadWritePermission);
    if (file < 0)
        return Fail(progress, 0, copy_code::kTerminalOpen);
    int64_t ignored = 0;
    if (client.SeekFile(file, 0, kSeekStart, &ignored) != 0) {
        client.CloseFile(file);
        return Fail(progress, 0, copy_code::kTerminalSeek);
    }

    std::unique_ptr<LocalFile> local(new (std::nothrow) LocalFile);
    std::vector<uint8_t> buffer;
    const int32_t chunk = client.PayloadLimit();
    try {
        buffer.resize(static_cast<size_t>(chunk));
    } catch (const std::bad_alloc&) {
        local.reset();
    }
    if (!local || local->Open(localPath, open_flag::kAppend | open_flag::kCreate | open_flag::kReadWrite, 3) != 0) {
        client.CloseFile(file);
        return Fail(progress, 0, copy_code::kLocalOpen);
    }
    // A failed local close turns success into kLocalWrite, but never replaces an earlier error.
    auto finish = [&](int64_t total, int32_t code) {
        client.CloseFile(file);
        const int32_t closed = local->Close();
        if (code == 0 && closed != 0)
            code = copy_code::kLocalWrite; // the last bytes may not have reached the disk
        return code == 0 ? 0 : Fail(progress, total, code);
    };

    int64_t total = 0;
    const bool sized = client.GetFileSize(file, &total) == 0;
    const int64_t localSize = local->Length();
    if (!sized || total < 0 || localSize < 0)
        return finish(0, copy_code::kSize);

    int64_t position = 0;
    if (existed && copyFlag == 1 && localSize < total) {
        if (client.SeekFile(file, localSize, kSeekStart, &ignored) != 0)
            return finish(total, copy_code::kTerminalSeek);
        local->Seek(0, kSeekEnd);
        position = localSize;
    } else if (localSize > 0 && local->ChangeSize(0) != 0) {
        // Starting from 0 over an existing file: empty it first.
        return finish(total, copy_code::kLocalWrite);
    }

    while (position < total) {
        if (const int32_t c = CancelValue(cancel); c != 0) {
            finish(total, copy_code::kCancelled);
            if (c == 1)
                DeleteLocalFile(localPath);
            return copy_code::kCancelled;
        }
        // Compared as 64-bit values, so a large remainder is not cut before the smaller is chosen.
        // With a chunk of 4000, 10000 bytes go as 4000, 4000 and 2000.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(chunk, total - position));
        if (client.ReadFile(file, buffer.data(), n, nullptr) != 0)
            return finish(total, copy_code::kTerminalRead);
        if (local->Write(buffer.data(), n) != n)
            return finish(total, copy_code::kLocalWrite);
        position += n;
        progress.Report(total, position);
    }
    return finish(total, 0);
}

} // namespace temvora::link
