// Quindle: the file-transfer client of the handheld terminal. It runs over a pipe
// handle made by Kestrup (USB) or Vandrop (serial) and speaks the terminal's file
// service: numbered, acknowledged frames with a CRC, packets with a session
// header, and request/reply messages. One client may exist per process.
//
// Every export returns 0, a handle, a count or a size for success and a negative
// code for failure; a client handle of 0 or below, or one already released, is
// refused with -3, and every request on a client that is not connected gives -31.
#pragma once

#include <cstdint>

#define QUINDLE_API extern "C" __attribute__((visibility("default")))

// The terminal's description of one file (1060 bytes).
#pragma pack(push, 4)
struct FileInfo {
    int32_t StructSize; // not written by the library
    int32_t Reserved;
    int64_t CreateTime;
    int64_t ModifyTime;
    int64_t Size;
    int32_t Attrib;
    char Filename[1024];
};
#pragma pack(pop)
static_assert(sizeof(FileInfo) == 1060, "FileInfo is 1060 bytes");

// Progress of the plain copies: (file size, bytes copied so far, user value);
// a failure reports its code as a negative done value.
typedef void (*QuindleProgress)(int64_t total, int64_t done, void* user);

QUINDLE_API int32_t InitQuindle(int32_t pipe);
QUINDLE_API int32_t UnInitQuindle(int32_t client);
QUINDLE_API int32_t ConnectServer(int32_t client);
QUINDLE_API int32_t CloseConnection(int32_t client);

QUINDLE_API int32_t RequestOpenFile(int32_t client, const char* name, int32_t openFlags, int32_t mode);
QUINDLE_API int32_t RequestCreateFile(int32_t client, const char* name, int32_t mode);
QUINDLE_API int32_t RequestWriteFile(int32_t client, int32_t file, const void* data, int32_t count, int32_t* written);
QUINDLE_API int32_t RequestReadFile(int32_t client, int32_t file, void* buffer, int32_t count, int32_t* read);
QUINDLE_API int32_t RequestCloseFile(int32_t client, int32_t file);
QUINDLE_API int32_t RequestDeleteFile(int32_t client, const char* name);
QUINDLE_API int32_t RequestChangeFileSize(int32_t client, int32_t file, uint32_t sizeLow, uint32_t sizeHigh);
QUINDLE_API int32_t RequestRenameFile(int32_t client, const char* oldName, const char* newName);
QUINDLE_API int32_t RequestGetFileSize(int32_t client, int32_t file, int64_t* size);
QUINDLE_API int32_t RequestSeekFile(int32_t client, int32_t file, int32_t offset, int32_t origin, int64_t* position);
QUINDLE_API int32_t RequestFileTell(int32_t client, int32_t file, int64_t* position);
QUINDLE_API int32_t RequestTruncateFile(int32_t client, int32_t file, int64_t* value);
QUINDLE_API int32_t RequestGetEndOfFile(int32_t client, int32_t file);
QUINDLE_API int32_t RequestFlushFile(int32_t client, int32_t file);
QUINDLE_API int32_t RequestLookupFile(int32_t client, const char* name);
QUINDLE_API int32_t RequestGetFileSystemFree(int32_t client, int64_t* count);
QUINDLE_API int32_t RequestGetFileSystemTotal(int32_t client, int64_t* count);
QUINDLE_API int32_t RequestGetFileSystemUsed(int32_t client, int64_t* count);
QUINDLE_API int32_t RequestFileInfo(int32_t client, const char* name, FileInfo* info);
QUINDLE_API int32_t RequestFindFileOpen(int32_t client, const char* pattern, FileInfo* info);
QUINDLE_API int32_t RequestFindFileNext(int32_t client, int32_t find, FileInfo* info);
QUINDLE_API int32_t RequestFindFileClose(int32_t client, int32_t find);
QUINDLE_API int32_t RequestGetError(int32_t client);

QUINDLE_API int32_t SetRespondTimeout(int32_t client, int32_t ms);
QUINDLE_API int32_t SetSetRetryTimes(int32_t client, int32_t count);
// 41 to 65536 bytes: below 41 a "WriteFile" chunk would be empty, above 65536 a
// packet would not fit the receive buffer. A refused size gives -4 and changes nothing.
QUINDLE_API int32_t SetMaxPacketSize(int32_t client, int32_t size);
QUINDLE_API int32_t GetMaxPacketSize(int32_t client);

// Whole-file copies. cancel (may be null) is read before every chunk: 0 go on,
// 1 stop and delete the partial destination, any other value stop and keep it.
// copyFlag: 0 refuse an existing destination, 1 resume a shorter destination,
// any other value copy from the start (an existing destination is emptied first).
QUINDLE_API int32_t RequestSendFile(int32_t client, const char* localPath, const char* terminalName,
                                    QuindleProgress progress, void* user, const int32_t* cancel, int32_t copyFlag);
QUINDLE_API int32_t RequestReceiveFile(int32_t client, const char* terminalName, const char* localPath,
                                       QuindleProgress progress, void* user, const int32_t* cancel, int32_t copyFlag);
QUINDLE_API int32_t RequestSendFileEx(int32_t client, const char* localPath, const char* terminalName,
                                      int32_t* percent, int32_t unused, const int32_t* cancel, int32_t copyFlag);
QUINDLE_API int32_t RequestReceiveFileEx(int32_t client, const char* terminalName, const char* localPath,
                                         int32_t* percent, int32_t unused, const int32_t* cancel, int32_t copyFlag);
