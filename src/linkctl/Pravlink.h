// Pravlink: the link control of the handheld terminal. A thin layer of fifty
// methods over the terminal link libraries (Kestrup for the USB pipe, Vandrop for
// the serial pipe, Quindle for the file-transfer client); each method calls one
// library function and passes its result back unchanged, so the control adds no
// failure of its own and keeps no handle. Texts cross to the libraries in GBK.
//
// The state below is shared by every instance in the process, as the libraries
// admit one client per process anyway: the file-information record of the last
// search, the progress cells of the copies, the read buffer and count, the tell
// and seek positions, and the file chosen by OpenClientFileOCX. Calls come from
// one thread at a time; the progress getters and CancelTransfer may be called
// from another thread while a copy runs.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QWidget;

#define PRAVLINK_API __attribute__((visibility("default")))

namespace temvora {

// The position of each method in the control's interface; callers that bind by
// number use these.
enum class PravlinkDispId : int {
    InitUSBPipeOCX = 1, OpenUSBPipeOCX, InitQuindleOCX, ConnectServerOCX, CloseUSBPipeOCX,
    UnInitQuindleOCX, UnInitUSBPipeOCX, UnInitUartPipeOCX, CloseUartPipeOCX, SetUartIntParamOCX,
    OpenUartPipeOCX, InitUartPipeOCX, RequestReceiveFileExOCX, CloseConnectionOCX,
    RequestChangeFileSize, RequestOpenFileOCX, RequestCloseFileOCX, RequestCreateFileOCX,
    RequestReadFileOCX, RequestGetFileSystemTotalOCX, RequestSendFileExOCX, OpenClientFileOCX,
    GetClientFileNameOCX, GetFileDateOCX, RequestDeleteFileOCX, RequestFindFileOpenOCX,
    RequestFindFileNextOCX, GetFileInfoStructSizeOCX, GetFileInfoReservedOCX,
    GetFileInfoCreateTimeOCX, GetFileInfoModifyTimeOCX, GetFileInfoSizeOCX, GetFileInfoAttribOCX,
    GetFileInfoFilenameOCX, RequestFileTellOCX, RequestFileInfoOCX, RequestGetEndOfFileOCX,
    RequestGetErrorOCX, RequestGetFileSizeOCX, RequestGetFileSystemFreeOCX,
    RequestGetFileSystemUsedOCX, RequestLookupFileOCX, RequestRenameFileOCX, RequestSeekFileOCX,
    RequestTruncateFileOCX, RequestWriteFileOCX, SetRespondTimeoutOCX, SetSetRetryTimesOCX,
    RequestFindFileCloseOCX, GetSendFilePercentOCX,
    AboutBox = -552,
};

class PRAVLINK_API Pravlink {
public:
    // owner: the window that owns the file dialog and the about box (may be null).
    explicit Pravlink(QWidget* owner = nullptr);

    int32_t InitUSBPipeOCX();                                   // 1
    int32_t OpenUSBPipeOCX(int32_t Pipehandle);                 // 2
    int32_t InitQuindleOCX(int32_t Pipehandle);                 // 3
    int32_t ConnectServerOCX(int32_t Filehandle);               // 4
    int32_t CloseUSBPipeOCX(int32_t Pipehandle);                // 5
    int32_t UnInitQuindleOCX(int32_t Filehandle);               // 6
    int32_t UnInitUSBPipeOCX(int32_t Pipehandle);               // 7
    int32_t UnInitUartPipeOCX(int32_t Pipehandle);              // 8
    int32_t CloseUartPipeOCX(int32_t Pipehandle);               // 9
    // Always port 1 at 115200 baud, 8 data bits, no parity, 1 stop bit.
    int32_t SetUartIntParamOCX(int32_t Pipehandle);             // 10
    int32_t OpenUartPipeOCX(int32_t Pipehandle);                // 11
    int32_t InitUartPipeOCX();                                  // 12
    // The terminal's file into the local file. The progress cell starts at
    // pPercent and the cancel cell at CancelFlag; CancelTransfer() changes it.
    int32_t RequestReceiveFileExOCX(int32_t Filehandle, const QString& filename_470, const QString& filepath,
                                    int32_t pPercent, int32_t CancelFlag, int32_t CopyFlag); // 13
    int32_t CloseConnectionOCX(int32_t Filehandle);             // 14
    // size = SizeHi * 2^32 + SizeLow, both signed 32-bit.
    int32_t RequestChangeFileSize(int32_t QuindleHandle, int32_t Filehandle, int32_t SizeLow, int32_t SizeHi); // 15
    int32_t RequestOpenFileOCX(int32_t QuindleHandle, const QString& pPath, int32_t oflag, int32_t pmode); // 16
    int32_t RequestCloseFileOCX(int32_t QuindleHandle, int32_t Filehandle);  // 17
    int32_t RequestCreateFileOCX(int32_t QuindleHandle, const QString& pPath, int32_t pmode); // 18
    // Reads into the control's read buffer (grown to the request), the count into the read count.
    int32_t RequestReadFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t nNumberOfBytesToRead); // 19
    // The double-valued requests give -1 when the library reports a failure.
    double RequestGetFileSystemTotalOCX(int32_t QuindleHandle);  // 20
    // The local file to the terminal; the send progress cell keeps its last value.
    int32_t RequestSendFileExOCX(int32_t QuindleHandle, const QString& pSourcePath, const QString& pDesPath,
                                 int32_t pPercent, int32_t CancelFlag, int32_t CopyFlag); // 21
    QString OpenClientFileOCX();                                // 22
    QString GetClientFileNameOCX() const;                       // 23
    QString GetFileDateOCX() const;                             // 24
    int32_t RequestDeleteFileOCX(int32_t QuindleHandle, const QString& pPath); // 25
    int32_t RequestFindFileOpenOCX(int32_t QuindleHandle, const QString& pPath); // 26
    int32_t RequestFindFileNextOCX(int32_t QuindleHandle, int32_t findhandle);  // 27
    int32_t GetFileInfoStructSizeOCX() const;                   // 28
    int32_t GetFileInfoReservedOCX() const;                     // 29
    double GetFileInfoCreateTimeOCX() const;                    // 30
    double GetFileInfoModifyTimeOCX() const;                    // 31
    double GetFileInfoSizeOCX() const;                          // 32
    int32_t GetFileInfoAttribOCX() const;                       // 33
    QString GetFileInfoFilenameOCX() const;                     // 34
    int32_t RequestFileTellOCX(int32_t QuindleHandle, int32_t Filehandle);   // 35
    int32_t RequestFileInfoOCX(int32_t QuindleHandle, const QString& pPath); // 36
    int32_t RequestGetEndOfFileOCX(int32_t QuindleHandle, int32_t Filehandle); // 37
    int32_t RequestGetErrorOCX(int32_t QuindleHandle);          // 38
    double RequestGetFileSizeOCX(int32_t QuindleHandle, int32_t Filehandle); // 39
    double RequestGetFileSystemFreeOCX(int32_t QuindleHandle);  // 40
    double RequestGetFileSystemUsedOCX(int32_t QuindleHandle);  // 41
    int32_t RequestLookupFileOCX(int32_t QuindleHandle, const QString& pPath); // 42
    int32_t RequestRenameFileOCX(int32_t QuindleHandle, const QString& oldfilename, const QString& newfilename); // 43
    int32_t RequestSeekFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t offset, int32_t origin); // 44
    double RequestTruncateFileOCX(int32_t QuindleHandle, int32_t Filehandle); // 45
    // Writes the first nNumberOfBytesToWrite bytes of the write buffer (see
    // SetWriteBuffer); the count written goes to LastWriteCount().
    int32_t RequestWriteFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t nNumberOfBytesToWrite,
                                int32_t lpNumberOfBytesWritten); // 46
    int32_t SetRespondTimeoutOCX(int32_t QuindleHandle, int32_t timeout_millisec); // 47
    int32_t SetSetRetryTimesOCX(int32_t QuindleHandle, int32_t times);       // 48
    int32_t RequestFindFileCloseOCX(int32_t QuindleHandle, int32_t findhandle); // 49
    int32_t GetSendFilePercentOCX(int32_t percent = 0) const;  // 50
    void AboutBox();                                            // -552

    // Beyond the interface: what the copies need to be watched and stopped.
    // The progress of the receive running now (or of the last one).
    int32_t GetReceiveFilePercent() const;
    // Asks the copy running now to stop and delete its partial file.
    static void CancelTransfer();
    // The data for RequestWriteFileOCX and what the reads and writes left.
    void SetWriteBuffer(const QByteArray& data);
    QByteArray ReadBuffer() const;
    int32_t LastWriteCount() const;

    // Empties the process-wide state, as at load (tests).
    static void ResetState();

private:
    QWidget* owner_;
};

} // namespace temvora
