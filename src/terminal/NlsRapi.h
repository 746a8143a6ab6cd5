// The serial device functions of the handheld terminal: one connection over the
// serial pipe (Vandrop) with the file-transfer client (Quindle) on it. A name
// that begins with "NLS:\" is the terminal's side of a copy, any other a local
// path. One connection at a time per process; opening, copying and deleting
// return nonzero (1) for success and 0 for failure.
#pragma once

#include <QString>
#include <cstdint>

namespace temvora {

// 1 when the terminal answered on serial port n at the given rate; 0 otherwise.
// A connection already open is closed first.
int32_t NLS_RapiInit(int32_t port, int32_t baud, int32_t reserved);
void NLS_RapiUninit();
// Copies one whole file; the side with "NLS:\" is the terminal. Nonzero when copied.
// A copy to the terminal goes to a temporary name first and replaces the old file
// only once it arrived whole; a copy from it lands beside the local path first and
// replaces the local file only once complete. failIfExists is not used (-1).
int32_t NLS_CopyFile(const QString& source, const QString& destination, int32_t failIfExists);
// Nonzero when the file is gone from the terminal (deleted or never there).
int32_t NLS_DeleteFile(const QString& name);

// Progress (0 to 100) of the copy running now, and a request to stop it.
int32_t NLS_CopyPercent();
void NLS_CancelCopy();

// The link's answer time-out (ms) and resend count of both roads to the terminal;
// 0 keeps the libraries' own. Tests shorten them to notice a lost terminal quickly.
void SetTerminalLinkPace(int32_t timeoutMs, int32_t retries);
int32_t TerminalLinkTimeout();
int32_t TerminalLinkRetries();

} // namespace temvora
