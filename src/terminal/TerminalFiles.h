// How files reach the handheld terminal through the file-transfer client: sent to
// a temporary name and then renamed over the old copy, fetched beside the local
// file and then moved over it, so neither side loses its copy when the link drops.
// Used by the serial road and the USB road alike.
#pragma once

#include <QString>
#include <functional>

namespace temvora {

// The requests the safe copies need, bound to one open client.
struct TerminalFileOps {
    // 1 present, 0 absent (names compared exactly, case-sensitive), -1 the link failed
    std::function<int(const QString& name)> exists;
    std::function<bool(const QString& name)> remove;          // true when deleted
    std::function<bool(const QString& from, const QString& to)> rename;
    std::function<bool(const QString& local, const QString& name)> send;    // into a new name
    std::function<bool(const QString& name, const QString& local)> receive; // into a new local file
};

// The name a file travels under before it replaces its old copy.
QString TerminalPartName(const QString& name);

// Sends local to name on the terminal, replacing an older copy only at the end.
bool SendReplacing(const TerminalFileOps& ops, const QString& local, const QString& name);
// Fetches name into local; an older local file is replaced only by a whole copy.
// *absent is set when the terminal has no such file.
bool ReceiveReplacing(const TerminalFileOps& ops, const QString& name, const QString& local, bool* absent);
// True when the file is absent from the terminal or was deleted.
bool DeleteIfPresent(const TerminalFileOps& ops, const QString& name);

} // namespace temvora
