/*
 * Writes picture bytes to uniquely named cache files and deletes them again, either by path or by
 * sweeping the folder. The process id in each name links the two halves: the sweep reads it back
 * to tell whether the writer still runs, so a change to the name format must be made in both
 * places.
 */
#include "register/PictureCache.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cerrno>

namespace temvora {

namespace {

// Ids are serial numbers, but a file name must never carry a path separator or
// other surprise from a stored value.
QString fileSafe(const QString& id)
{
    // A hyphen becomes "_" too ("A-1/2" gives "A_1_2"), which keeps "-" free as the separator the
    // sweep's pattern relies on.
    QString out;
    for (const QChar c : id.trimmed())
        out.append(c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_'));
    return out.isEmpty() ? QStringLiteral("new") : out;
}

bool processRuns(qint64 pid)
{
    // kill() treats 0 and negative numbers as process groups, so they must not reach it.
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString PictureCacheFolder() { return ProgramPath(QStringLiteral("cache")); }

QString WritePictureCacheFile(const QByteArray& bytes, const QString& assetId, int slot)
{
    if (bytes.size() < 8)
        return QString();
    const QString folder = PictureCacheFolder();
    if (!QDir().mkpath(folder)) {
        ShowMessage(folder, QStringLiteral("读图像数据出错!"), MsgIcon::Critical);
        return QString();
    }
    static QAtomicInteger<quint32> sequence;
    const QString path = folder + QStringLiteral("/%1-%2-%3-%4.jpg")
                                      .arg(fileSafe(assetId))
                                      .arg(slot)
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(sequence.fetchAndAddRelaxed(1) + 1);
    if (!SaveFieldToFile(bytes, path))
        return QString();
    return path;
}

void RemoveCacheFiles(const QStringList& paths)
{
    for (const QString& p : paths)
        QFile::remove(p);
}

int RemoveStalePictureCache()
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+-[1-5]-(\\d+)-\\d+\\.jpg$"));
    QDir dir(PictureCacheFolder());
    if (!dir.exists())
        return 0;
    int removed = 0;
    for (const QString& file : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        // Files whose names do not fit the pattern are left alone, and only successful deletions
        // are counted.
        if (m.hasMatch() && !processRuns(m.captured(1).toLongLong()) && dir.remove(file))
            ++removed;
    }
    return removed;
}

} // namespace temvora
