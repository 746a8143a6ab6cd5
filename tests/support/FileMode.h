// The permission bits of a file as the system holds them, for the tests of files
// the program keeps to their owner and of files it makes for others (the mode
// the process's umask gives new files).
#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace temvora::test {

// The mode bits (07777) of the file or folder; 0 when it does not exist.
inline unsigned FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The mode a new file gets under the process's umask as it is now: 0666 less
// the umask's bits.
inline unsigned NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~unsigned(mask);
}

// The process's umask set for a scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

} // namespace temvora::test
