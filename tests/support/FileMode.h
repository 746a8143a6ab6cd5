// The permission bits of a file as the system holds them, for the tests of files
// the program keeps to their owner.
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

} // namespace temvora::test
