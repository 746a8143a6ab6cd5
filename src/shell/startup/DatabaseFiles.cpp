// Database file copies and checks.
#include "shell/startup/DatabaseFiles.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef TEMVORA_VERSION
// Names, copies and checks SQLite database files. Both copy functions write a ".part" file beside
// the target and rename it over the target only once it is complete; one copies the bytes of any
// file, the other lets SQLite write the copy. The copies and the check return false on failure and
// give the reason through a pointer that may be null. ReopenMainConnection is the one function
// here that speaks to the operator.
#define TEMVORA_VERSION "1.0.0"
#endif

namespace temvora {

namespace {
// SQLite finds these files by the database's name alone, so leftovers would be taken as belonging
// to whatever file now has that name. Removing one that does not exist does no harm.
void dropJournalFiles(const QString& database)
{
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));
}
} // namespace

// A build that defines TEMVORA_VERSION decides the text; otherwise it is 1.0.0.
QString ProgramVersionText()
{
    return QStringLiteral(TEMVORA_VERSION);
}

// The time has a fixed width and runs from year to second, so names sort by age.
QString BackupFileName(const QDateTime& when)
{
    return QStringLiteral("Qor") + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('V') +
           ProgramVersionText() + QStringLiteral(".dat");
}

QString BackupFolder()
{
    return ProgramPath(QStringLiteral("backup"));
}

QString DatabaseFilePath()
{
    return ProgramPath(DbFileName);
}

// Only picks a free name and creates nothing. If the plain name is taken the loop tries "-2", then
// "-3", so a second copy made within the same second gets "-2.tmp".
QString SafetyCopyPath(const QString& purpose)
{
    const QString base = ProgramPath(QStringLiteral("database/Temvora-") + purpose + QLatin1Char('-') +
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    QString path = base + QStringLiteral(".tmp");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".tmp");
    return path;
}

bool CopyFileReplacing(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString() + QStringLiteral(": ") + from;
        return false;
    }
    const QString part = to + QStringLiteral(".part");
    // Clears what an interrupted copy may have left. The owner-only mode given to open takes
    // effect only when the file is newly created.
    QFile::remove(part);
    QFile target(part);
    // Database copies are readable by their owner only, like every file the
    // program makes; the mode is given at creation, so no other user can open the
    // copy even while it is written.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = target.errorString() + QStringLiteral(": ") + to;
        return false;
    }
    QByteArray buffer;
    while (!source.atEnd()) {
        // Reads at most 1 MiB at a time, so memory use stays small: a file of 2.5 MiB takes three
        // reads, the last of half a MiB.
        buffer = source.read(1 << 20);
        // An empty read with an error leaves the loop, and the test after it reports the error.
        if (buffer.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (target.write(buffer) != buffer.size()) {
            if (error)
                *error = target.errorString() + QStringLiteral(": ") + to;
            target.close();
            QFile::remove(part);
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError || !target.flush()) {
        if (error)
            *error = (source.error() != QFileDevice::NoError ? source.errorString() : target.errorString()) +
                     QStringLiteral(": ") + from;
        target.close();
        QFile::remove(part);
        return false;
    }
    target.close();
    // Closing can bring up a late write error, so the state is tested once more before the part
    // file may replace the target.
    if (target.error() != QFileDevice::NoError
        || !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = target.errorString() + QStringLiteral(": ") + to;
        QFile::remove(part);
        return false;
    }
    // rename(2) replaces the target atomically. The journal files of a database
    // replaced (left by a process that ended without closing) belong to the old
    // file and must never be read into the new one.
    dropJournalFiles(to);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + to;
        QFile::remove(part);
        return false;
    }
    // Repeated in case journal files were made again between the first removal and the rename.
    dropJournalFiles(to);
    return true;
}

bool CopyDatabaseFile(const QString& from, const QString& to, QString* error)
{
    // Qt connection names are shared by the whole process. The counter gives each call its own,
    // temvora_copy_1, then temvora_copy_2, so calls do not take over each other's connection.
    static QAtomicInt counter;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(from).isFile())
        return fail(QStringLiteral("No such file: ") + from);
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    {
        // Created empty and owner-only first: SQLite writes into it and keeps the mode.
        QFile target(part);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(target.errorString() + QStringLiteral(": ") + to);
        target.close();
    }
    const QString name = QStringLiteral("temvora_copy_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(from);
        // Waits up to 10 seconds for a lock held by another process before giving up.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // VACUUM INTO refuses a target that already has content, so the part file must still
            // be empty at this point.
            if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
                why = q.lastError().text();
            else {
                q.addBindValue(part);
                if (!q.exec())
                    why = q.lastError().text();
            }
            q.finish();
            db.close();
        }
    }
    // The block above ends first because Qt wants no QSqlDatabase or QSqlQuery object left on a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty()) {
        QFile::remove(part);
        return fail(why + QStringLiteral(": ") + from);
    }
    dropJournalFiles(to);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        const QString e = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + to;
        QFile::remove(part);
        return fail(e);
    }
    dropJournalFiles(to);
    return true;
}

bool IsSystemDatabaseFile(const QString& path, QString* reason)
{
    static QAtomicInt counter;
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    // The explicit length of 16 keeps the closing zero byte, which is part of the header. An empty
    // or shorter file fails here, before SQLite opens it.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return fail(QStringLiteral("not an SQLite database"));
    f.close();
    const QString name = QStringLiteral("temvora_check_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A sound database answers with the single row "ok"; otherwise the first row describes
            // a problem and becomes the reason.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                why = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                why = q.value(0).toString();
            } else {
                int found = 0;
                QSqlQuery t(db);
                if (t.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                          "lower(name) IN ('t_sysno', 't_systemset')")) &&
                    t.next())
                    found = t.value(0).toInt();
                // Both tables must be there: a count of 1 is refused just like 0.
                if (found == 2)
                    ok = true;
                else
                    why = QStringLiteral("the tables of this system are missing");
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? true : fail(why);
}

// Tries before it asks, so a first success shows no box. There is no limit on retries; any answer
// but Retry ends the loop with false.
bool ReopenMainConnection(QWidget* parent, const QString& failureText)
{
    for (;;) {
        if (OpenMainConnection())
            return true;
        MessageRequest r;
        r.text = failureText;
        r.title = QStringLiteral("提示");
        r.icon = MsgIcon::Exclamation;
        r.buttons = MsgButtons::RetryCancel;
        r.parent = parent;
        if (ShowMessage(r) != MsgResult::Retry)
            return false;
    }
}

} // namespace temvora
