// The process's resident memory (ProcessMemory.h).
#include "core/ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace temvora {

long long ProcessStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void RestartPeakMemory()
{
    // "5" resets the peak to the current resident size (Linux 4.0 on).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace temvora
