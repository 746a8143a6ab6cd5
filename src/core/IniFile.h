// Reading and writing the INI-style configuration files beside the program
// (BarCode.INI, BarCode.wq, ...) the way the Windows private-profile functions do:
// GBK text, section and key names matched without regard to ASCII case, blanks
// around names and values ignored, a missing file, section or key read as "".
// A write changes only the one value and keeps every other byte of the file as it
// was (comments, blank lines, unknown lines, line endings); it replaces the file
// atomically, so a crash never leaves half a file. No file is ever held open or
// locked between calls.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

// The longest value a read returns, in GBK bytes (the callers' buffer of 255
// characters less its terminating NUL).
inline constexpr int IniValueMaxBytes = 254;

// The value of key in section of the file at path, trimmed of surrounding blanks,
// with one pair of matching surrounding quotes (' or ") removed, and cut to its
// first IniValueMaxBytes GBK bytes on a character boundary. Empty text when the
// file, the section or the key does not exist. Only the first section of the name
// is searched, and in it the first line of the key. Garbled lines (no "=", control
// or invalid bytes) are skipped.
QString ReadIniString(const QString& section, const QString& key, const QString& path);

// The key names of the first section of that name, in file order, each once.
QStringList ReadIniSection(const QString& section, const QString& path);

// Who may read the file after a write.
enum class IniFileAccess {
    Keep,       // an existing file keeps its permissions; a new file is owner-only
    OwnerOnly,  // the file is left readable and writable by its owner only (0600)
};

// Sets key in section of the file at path to value: the first line of the key in
// the first section of the name gets the new value in place; a missing key is
// added after the last key of its section, a missing section at the end of the
// file, a missing file is created. New lines take the file's line ending (CRLF for
// a new file). Returns false, leaving the file as it was, when the file cannot be
// read or replaced, or when the section, key or value cannot be stored on one line
// (a line break in any of them, "=" in the key, "]" in the section, an empty key).
// Text after a NUL character in any argument is dropped, as the C interface did.
bool WriteIniString(const QString& section, const QString& key, const QString& path,
                    const QString& value, IniFileAccess access = IniFileAccess::Keep);

// Writes bytes into a new file beside path (mode bits as given, the old file's
// owner kept where allowed) and renames it over path, so a reader sees the old or
// the new file, never part of one. A symbolic link at path stays and its target is
// replaced. With exclusive an existing file is never replaced: the call fails and
// sets *alreadyExists. Returns false when nothing was written.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, unsigned mode,
                         bool exclusive = false, bool* alreadyExists = nullptr);

// The mode bits the process's umask gives a new file (0666 less the umask). The
// files the operator names for others (an export, a PDF, a printed-to-file job)
// have this mode; the program's own files (settings, keys, databases, backups)
// are owner-only.
unsigned OrdinaryFileMode();

// Gives the file at path the ordinary mode, also when it replaced a file that
// was its owner's only. False when the mode could not be set.
bool SetOrdinaryFileMode(const QString& path);

} // namespace temvora
