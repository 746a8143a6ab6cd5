// The database file of the account set and the copies made of it: backup file
// names, the safety copy of a restore, copying that never leaves half a file,
// the test that a file is a database of this system, and opening the main
// connection again after the file was copied (asking to retry when it fails).
#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace temvora {

// The program's version as "major.minor.revision".
QString ProgramVersionText();

// "Qor" + yyyyMMddHHmmss + "V" + version + ".dat".
QString BackupFileName(const QDateTime& when);
// The program's backup folder (program folder + "/backup").
QString BackupFolder();
// The database file of the open account set (program folder + DbFileName).
QString DatabaseFilePath();
// A new, time-stamped name for a safety copy of the database file:
// database/Temvora-<purpose>-yyyyMMddHHmmss.tmp ("-2", "-3"... when that name is
// taken), so the copy a restore keeps and the one the loading of the national
// classification keeps never overwrite each other or an earlier one.
QString SafetyCopyPath(const QString& purpose);

// Copies from over to: into a temporary file beside the target first, which then
// replaces the target in one step, so the target is either the old file or the
// complete copy. False with *error on failure (the target is left as it was).
bool CopyFileReplacing(const QString& from, const QString& to, QString* error);

// Copies the SQLite database at from over to as a consistent database: everything
// committed when the copy began, what still stands in the write-ahead journal
// included, even while another workstation writes (SQLite's own copy, VACUUM
// INTO, into a temporary file beside the target that then replaces it in one
// step). The journal files of the old target are removed, so they are never read
// into the new file. The copy is readable by its owner only. False with *error on
// failure (the target is left as it was).
bool CopyDatabaseFile(const QString& from, const QString& to, QString* error);

// Whether the file at path is an SQLite database of this system: it opens, passes
// the integrity check and holds the tables T_SysNo and T_SystemSet. *reason says
// why not.
bool IsSystemDatabaseFile(const QString& path, QString* reason);

// Opens MainConnection again. When it fails the operator sees failureText with
// Retry and Cancel (title "提示", warning icon) and may try again; true when the
// connection is open, false when the operator gave up.
bool ReopenMainConnection(QWidget* parent, const QString& failureText);

} // namespace temvora
