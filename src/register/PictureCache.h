// Picture cache files: the pictures of loaded assets as files in the folder
// "cache" beside the program, which the forms show and the save reads back.
//
// Each record and picture slot gets a file of its own,
// "<asset id>-<slot>-<process>-<sequence>.jpg", so two loaded assets (or two
// forms on the same asset) never overwrite each other's pictures. A file lives as
// long as the record it was loaded into: the record removes its cache files when
// its last holder lets it go (a form closing, a collection cleared). Files left
// by a program that ended without removing them (a crash) are removed by
// RemoveStalePictureCache at start-up: those of processes no longer running.
// The folder is created when missing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace temvora {

// The cache folder (created on demand by WritePictureCacheFile).
QString PictureCacheFolder();

// Writes picture bytes to a new cache file of that asset and slot (1..5),
// through a temporary file, readable by its owner only. The file's path, or ""
// when nothing was written: under 8 bytes is no picture (nothing shown), a
// failure to create the folder or write the file is shown to the operator.
QString WritePictureCacheFile(const QByteArray& bytes, const QString& assetId, int slot);

// Removes the given files, quietly (a file already gone is fine).
void RemoveCacheFiles(const QStringList& paths);

// Removes the cache files of processes that no longer run; the number removed.
int RemoveStalePictureCache();

} // namespace temvora
