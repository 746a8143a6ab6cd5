/*
 * Copies files to and from the terminal under a ".part" name and gives them their real name as the
 * last step. The link is reached through the TerminalFileOps callbacks alone, and a failed
 * presence check ends the operation instead of passing for a missing file.
 */
#include "terminal/TerminalFiles.h"

#include <QFile>

namespace temvora {

QString TerminalPartName(const QString& name)
{
    return name + QStringLiteral(".part");
}

bool SendReplacing(const TerminalFileOps& ops, const QString& local, const QString& name)
{
    const QString part = TerminalPartName(name);
    const int partThere = ops.exists(part);
    // A partial file left by an earlier attempt has to go first, because send needs a name that is
    // not taken.
    if (partThere < 0 || (partThere > 0 && !ops.remove(part)))
        return false;
    if (!ops.send(local, part)) {
        ops.remove(part);
        return false;
    }
    const int there = ops.exists(name);
    // If the link fails at this check, the old copy is left in place and the new one is given up.
    if (there < 0 || (there > 0 && !ops.remove(name))) {
        ops.remove(part);
        return false;
    }
    return ops.rename(part, name);
}

bool ReceiveReplacing(const TerminalFileOps& ops, const QString& name, const QString& local, bool* absent)
{
    if (absent)
        *absent = false;
    const int there = ops.exists(name);
    if (there <= 0) {
        // An answer of 0 sets *absent to true; -1 leaves it false, so the caller can tell a
        // missing file from a broken link.
        if (absent)
            *absent = there == 0;
        return false;
    }
    const QString part = local + QStringLiteral(".part");
    QFile::remove(part);
    if (!ops.receive(name, part)) {
        QFile::remove(part);
        return false;
    }
    // rename() does not replace: the old file goes only once the new one is whole.
    if (QFile::exists(local) && !QFile::remove(local)) {
        QFile::remove(part);
        return false;
    }
    if (!QFile::rename(part, local)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool DeleteIfPresent(const TerminalFileOps& ops, const QString& name)
{
    const int there = ops.exists(name);
    if (there <= 0)
        return there == 0;
    // A successful delete is confirmed by asking again, and a failed link on that second question
    // counts as failure.
    return ops.remove(name) && ops.exists(name) == 0;
}

} // namespace temvora
