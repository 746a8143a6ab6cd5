/*
 * Wraps one POSIX descriptor in calls that give 0, a count or a position for success and a small
 * negative code for failure. Create or Open fills fd_, the operations that follow refuse to run
 * while it is negative, and Close or the destructor gives it up. A failing system call leaves its
 * error number in lastError_, which LastError later translates into the codes callers know. The
 * two functions at the end work on a path alone and return their result directly.
 */
#include "LocalFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temvora::link {

namespace {

// Files the copies create are readable by their owner only.
mode_t ModeOf(int32_t permission)
{
    // Open also admits 3 and 8; both fall to the default, owner read and write.
    switch (permission) {
    case 1: return S_IRUSR;
    case 2: return S_IWUSR;
    default: return S_IRUSR | S_IWUSR;
    }
}

} // namespace

LocalFile::~LocalFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LocalFile::NotOpen()
{
    if (fd_ >= 0)
        return false;
    // 10 is the class's own mark for a file that is not open; LastError maps it to -10.
    lastError_ = 10;
    return true;
}

int32_t LocalFile::Fail()
{
    // Must run straight after the failing call, before another one can overwrite errno.
    lastError_ = errno;
    return -1;
}

int32_t LocalFile::Create(const std::string& name, int32_t permission)
{
    if (fd_ >= 0)
        return -11;
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, ModeOf(permission));
    return fd_ >= 0 ? 0 : Fail();
}

int32_t LocalFile::Open(const std::string& name, int32_t flags, int32_t permission)
{
    if (fd_ >= 0)
        return -11;
    if (permission != 1 && permission != 2 && permission != 3 && permission != 8)
        return -4;
    int o = O_CLOEXEC;
    // The access flags are tested in order, so kReadWrite wins over the other two, and none at all
    // also means read and write. Flags 66 (64 + 2) give O_WRONLY | O_CREAT.
    if (flags & open_flag::kReadWrite)
        o |= O_RDWR;
    else if (flags & open_flag::kWriteOnly)
        o |= O_WRONLY;
    else if (flags & open_flag::kReadOnly)
        o |= O_RDONLY;
    else
        o |= O_RDWR;
    if (flags & open_flag::kAppend)
        o |= O_APPEND;
    if (flags & open_flag::kCreate) {
        o |= O_CREAT;
        // O_EXCL has a defined meaning only together with O_CREAT, so kExclusive alone is ignored.
        if (flags & open_flag::kExclusive)
            o |= O_EXCL;
    }
    if (flags & open_flag::kTruncate)
        o |= O_TRUNC;
    fd_ = ::open(name.c_str(), o, ModeOf(permission));
    return fd_ >= 0 ? 0 : Fail();
}

int32_t LocalFile::Close()
{
    if (NotOpen())
        return -10;
    const int r = ::close(fd_);
    // Cleared even when close fails: the number may already belong to another file, and a second
    // close would hit that one.
    fd_ = -1;
    return r == 0 ? 0 : Fail();
}

int32_t LocalFile::ChangeSize(int64_t size)
{
    if (NotOpen())
        return -10;
    return ::ftruncate(fd_, size) == 0 ? 0 : Fail();
}

int32_t LocalFile::AtEnd()
{
    if (NotOpen())
        return -10;
    const int64_t here = Tell();
    const int64_t length = Length();
    if (here < 0 || length < 0)
        return -1;
    // A position beyond the end counts as the end, and an empty file is at its end at once.
    return here >= length ? 1 : 0;
}

int32_t LocalFile::Flush()
{
    if (NotOpen())
        return -10;
    return ::fsync(fd_) == 0 ? 0 : Fail();
}

int64_t LocalFile::Length()
{
    if (NotOpen())
        return -10;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        lastError_ = errno;
        return -9;
    }
    return st.st_size;
}

int64_t LocalFile::Seek(int64_t offset, int32_t origin)
{
    if (NotOpen())
        return -10;
    // Every origin other than 2 and 3 counts from the start.
    const int whence = origin == 2 ? SEEK_CUR : origin == 3 ? SEEK_END : SEEK_SET;
    const off_t r = ::lseek(fd_, offset, whence);
    return r >= 0 ? r : Fail();
}

int32_t LocalFile::Read(uint8_t* buffer, int32_t count)
{
    if (NotOpen())
        return -10;
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail();
        // End of file: the caller gets a count below the one asked for, or 0.
        if (n == 0)
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t LocalFile::Write(const uint8_t* buffer, int32_t count)
{
    if (NotOpen())
        return -10;
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already written are reported as a short count, and the error number is not kept
        // then; only a failure on the first piece gives -1.
        if (n <= 0)
            return done > 0 ? done : Fail();
        done += static_cast<int32_t>(n);
    }
    return done;
}

int64_t LocalFile::Tell()
{
    if (NotOpen())
        return -10;
    const off_t r = ::lseek(fd_, 0, SEEK_CUR);
    return r >= 0 ? r : Fail();
}

int64_t LocalFile::TruncateHere()
{
    const int64_t here = Tell();
    if (here < 0)
        return here;
    return ::ftruncate(fd_, here) == 0 ? here : Fail();
}

int32_t LocalFile::LastError() const
{
    // Success does not reset lastError_, so this tells of the last recorded failure, however many
    // calls ago.
    switch (lastError_) {
    case 0: return 0;
    case ENOENT: return -6;
    case EBADF: return -12;
    case 10: return -10;
    case EACCES: return -7;
    case EEXIST: return -5;
    case EINVAL: return -4;
    case EMFILE: return -8;
    default: return -2;
    }
}

int32_t DeleteLocalFile(const std::string& name)
{
    if (::unlink(name.c_str()) == 0)
        return 0;
    if (errno == EACCES || errno == EPERM)
        return -7;
    return errno == ENOENT ? -6 : -2;
}

bool LocalFileExists(const std::string& name)
{
    struct stat st {};
    // Any failure of stat reads as absent, also a directory on the path that may not be searched.
    return ::stat(name.c_str(), &st) == 0;
}

} // namespace temvora::link
