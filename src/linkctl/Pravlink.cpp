/*
 * Wraps a C library for USB and UART pipes and for file work over a connection as methods with
 * plain integer, double and QString values. Paths are encoded as GBK on the way in. Results that
 * do not fit the return value land in one State shared by the whole process, where getters pick
 * them up, so a getter reports what the last filling call of any instance left. SetWriteBuffer
 * comes before a write, ReadBuffer after a read.
 */
#include "linkctl/Pravlink.h"

#include "core/FileDialogs.h"
#include "core/Gbk.h"
#include "core/MessageHook.h"
#include "kestrup/Kestrup.h"
#include "quindle/Quindle.h"
#include "vandrop/Vandrop.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <mutex>

namespace temvora {

namespace {

// Shared by every instance, as the control's state always was.
struct State {
    // Filled by RequestFindFileOpenOCX, RequestFindFileNextOCX and RequestFileInfoOCX; each
    // overwrites what the one before left, so read the fields in between.
    FileInfo info{};
    // Atomic, because the library gets the addresses of the percentage and cancel cells for a
    // transfer while another thread may poll or cancel.
    std::atomic<int32_t> sendPercent{0};
    std::atomic<int32_t> receivePercent{0};
    std::atomic<int32_t> cancel{0};
    QByteArray readBuffer;
    int32_t readCount = 0;
    QByteArray writeBuffer;
    int32_t writeCount = 0;
    int64_t tellPosition = 0;
    int64_t seekPosition = 0;
    QString clientFileName;
    QString clientFileText;
};

State& state()
{
    static State s;
    return s;
}

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "a cell is handed to the library as int32_t");

// The pointer leads into the static State, which lives until the program exits, so it outlasts the
// call it is passed to.
int32_t* cell(std::atomic<int32_t>& a) { return reinterpret_cast<int32_t*>(&a); }

// The result is a temporary. Calling constData() on it inside the library call's argument list
// keeps the bytes alive until that call returns; a pointer stored beforehand would dangle.
QByteArray ansi(const QString& text) { return GbkEncode(text); }

// Folds status and value into one result: a negative status gives -1, otherwise the value. A
// double holds whole numbers exactly up to 2^53, so 5000000000, too large for int32_t, comes
// through unchanged.
double valueOr(int32_t status, int64_t value) { return status < 0 ? -1.0 : double(value); }

} // namespace

Pravlink::Pravlink(QWidget* owner) : owner_(owner) {}

int32_t Pravlink::InitUSBPipeOCX() { return ::InitUSBPipe(); }
int32_t Pravlink::OpenUSBPipeOCX(int32_t Pipehandle) { return ::OpenUSBPipe(Pipehandle); }
int32_t Pravlink::InitQuindleOCX(int32_t Pipehandle) { return ::InitQuindle(Pipehandle); }
int32_t Pravlink::ConnectServerOCX(int32_t Filehandle) { return ::ConnectServer(Filehandle); }
int32_t Pravlink::CloseUSBPipeOCX(int32_t Pipehandle) { return ::CloseUSBPipe(Pipehandle); }
int32_t Pravlink::UnInitQuindleOCX(int32_t Filehandle) { return ::UnInitQuindle(Filehandle); }
int32_t Pravlink::UnInitUSBPipeOCX(int32_t Pipehandle) { return ::UnInitUSBPipe(Pipehandle); }
int32_t Pravlink::UnInitUartPipeOCX(int32_t Pipehandle) { return ::UnInitUartPipe(Pipehandle); }
int32_t Pravlink::CloseUartPipeOCX(int32_t Pipehandle) { return ::CloseUartPipe(Pipehandle); }
int32_t Pravlink::SetUartIntParamOCX(int32_t Pipehandle) { return ::SetUartIntParam(Pipehandle, 1, 115200, 8, 0, 1); }
int32_t Pravlink::OpenUartPipeOCX(int32_t Pipehandle) { return ::OpenUartPipe(Pipehandle); }
int32_t Pravlink::InitUartPipeOCX() { return ::InitUartPipe(); }

// pPercent and CancelFlag are just start values for the shared cells; the library gets the
// addresses of the cells. Follow progress with GetReceiveFilePercent. Passing 0 as CancelFlag
// clears a 1 left by an earlier CancelTransfer.
int32_t Pravlink::RequestReceiveFileExOCX(int32_t Filehandle, const QString& filename_470, const QString& filepath,
                                          int32_t pPercent, int32_t CancelFlag, int32_t CopyFlag)
{
    State& s = state();
    s.receivePercent = pPercent;
    s.cancel = CancelFlag;
    return ::RequestReceiveFileEx(Filehandle, ansi(filename_470).constData(), ansi(filepath).constData(),
                                  cell(s.receivePercent), 0, cell(s.cancel), CopyFlag);
}

int32_t Pravlink::CloseConnectionOCX(int32_t Filehandle) { return ::CloseConnection(Filehandle); }

int32_t Pravlink::RequestChangeFileSize(int32_t QuindleHandle, int32_t Filehandle, int32_t SizeLow, int32_t SizeHi)
{
    // Joins the halves into one 64-bit size and splits it again into unsigned words: SizeHi 1 and
    // SizeLow 5 make 4294967301, sent as low 5 and high 1.
    const int64_t size = int64_t(SizeHi) * 4294967296LL + int64_t(SizeLow);
    // The leading :: is essential, as the method has the library function's name and would
    // otherwise call itself.
    return ::RequestChangeFileSize(QuindleHandle, Filehandle, uint32_t(uint64_t(size) & 0xFFFFFFFFu),
                                   uint32_t(uint64_t(size) >> 32));
}

int32_t Pravlink::RequestOpenFileOCX(int32_t QuindleHandle, const QString& pPath, int32_t oflag, int32_t pmode)
{
    return ::RequestOpenFile(QuindleHandle, ansi(pPath).constData(), oflag, pmode);
}

int32_t Pravlink::RequestCloseFileOCX(int32_t QuindleHandle, int32_t Filehandle)
{
    return ::RequestCloseFile(QuindleHandle, Filehandle);
}

int32_t Pravlink::RequestCreateFileOCX(int32_t QuindleHandle, const QString& pPath, int32_t pmode)
{
    return ::RequestCreateFile(QuindleHandle, ansi(pPath).constData(), pmode);
}

// The bytes land in the shared buffer; the return value is the library's status. The buffer is
// sized to the request before the call and cut to the count reported: 100 asked and 40 got leave
// 40 bytes, while a count below 0 or above the request leaves none.
int32_t Pravlink::RequestReadFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t nNumberOfBytesToRead)
{
    State& s = state();
    const int32_t want = nNumberOfBytesToRead > 0 ? nNumberOfBytesToRead : 0;
    s.readBuffer.resize(want);
    int32_t got = 0;
    const int32_t r = ::RequestReadFile(QuindleHandle, Filehandle, s.readBuffer.data(), want, &got);
    s.readCount = got;
    s.readBuffer.resize(got >= 0 && got <= want ? got : 0);
    return r;
}

double Pravlink::RequestGetFileSystemTotalOCX(int32_t QuindleHandle)
{
    int64_t v = 0;
    const int32_t r = ::RequestGetFileSystemTotal(QuindleHandle, &v);
    return valueOr(r, v);
}

// Works like RequestReceiveFileExOCX with its own percentage cell. The cancel cell is shared, so
// starting a send also overwrites the flag of a receive.
int32_t Pravlink::RequestSendFileExOCX(int32_t QuindleHandle, const QString& pSourcePath, const QString& pDesPath,
                                       int32_t pPercent, int32_t CancelFlag, int32_t CopyFlag)
{
    State& s = state();
    s.sendPercent = pPercent;
    s.cancel = CancelFlag;
    return ::RequestSendFileEx(QuindleHandle, ansi(pSourcePath).constData(), ansi(pDesPath).constData(),
                               cell(s.sendPercent), 0, cell(s.cancel), CopyFlag);
}

// Lets the user pick a local file and returns its path, empty on cancel. Cancelling also clears
// the stored name; the stored text changes only when the chosen file opens.
QString Pravlink::OpenClientFileOCX()
{
    State& s = state();
    const QString path = ChooseOpenFile(owner_, QString(), QString(), QString(), QFileDialog::ReadOnly);
    s.clientFileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite)) {
            // Of these 400 bytes, the text is what precedes the first zero byte.
            QByteArray head = file.read(400);
            const qsizetype zero = head.indexOf('\0');
            if (zero >= 0)
                head.truncate(zero);
            s.clientFileText = GbkDecode(head);
        }
    }
    return path;
}

QString Pravlink::GetClientFileNameOCX() const { return state().clientFileName; }
// Returns the text OpenClientFileOCX took from the start of the file, not a date.
QString Pravlink::GetFileDateOCX() const { return state().clientFileText; }

int32_t Pravlink::RequestDeleteFileOCX(int32_t QuindleHandle, const QString& pPath)
{
    return ::RequestDeleteFile(QuindleHandle, ansi(pPath).constData());
}

int32_t Pravlink::RequestFindFileOpenOCX(int32_t QuindleHandle, const QString& pPath)
{
    return ::RequestFindFileOpen(QuindleHandle, ansi(pPath).constData(), &state().info);
}

int32_t Pravlink::RequestFindFileNextOCX(int32_t QuindleHandle, int32_t findhandle)
{
    return ::RequestFindFileNext(QuindleHandle, findhandle, &state().info);
}

int32_t Pravlink::GetFileInfoStructSizeOCX() const { return state().info.StructSize; }
int32_t Pravlink::GetFileInfoReservedOCX() const { return state().info.Reserved; }
double Pravlink::GetFileInfoCreateTimeOCX() const { return double(state().info.CreateTime); }
double Pravlink::GetFileInfoModifyTimeOCX() const { return double(state().info.ModifyTime); }
double Pravlink::GetFileInfoSizeOCX() const { return double(state().info.Size); }
int32_t Pravlink::GetFileInfoAttribOCX() const { return state().info.Attrib; }

QString Pravlink::GetFileInfoFilenameOCX() const
{
    const FileInfo& info = state().info;
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    return GbkDecode(QByteArray(info.Filename, int(strnlen(info.Filename, sizeof info.Filename))));
}

int32_t Pravlink::RequestFileTellOCX(int32_t QuindleHandle, int32_t Filehandle)
{
    return ::RequestFileTell(QuindleHandle, Filehandle, &state().tellPosition);
}

int32_t Pravlink::RequestFileInfoOCX(int32_t QuindleHandle, const QString& pPath)
{
    return ::RequestFileInfo(QuindleHandle, ansi(pPath).constData(), &state().info);
}

int32_t Pravlink::RequestGetEndOfFileOCX(int32_t QuindleHandle, int32_t Filehandle)
{
    return ::RequestGetEndOfFile(QuindleHandle, Filehandle);
}

int32_t Pravlink::RequestGetErrorOCX(int32_t QuindleHandle) { return ::RequestGetError(QuindleHandle); }

double Pravlink::RequestGetFileSizeOCX(int32_t QuindleHandle, int32_t Filehandle)
{
    int64_t v = 0;
    const int32_t r = ::RequestGetFileSize(QuindleHandle, Filehandle, &v);
    return valueOr(r, v);
}

double Pravlink::RequestGetFileSystemFreeOCX(int32_t QuindleHandle)
{
    int64_t v = 0;
    const int32_t r = ::RequestGetFileSystemFree(QuindleHandle, &v);
    return valueOr(r, v);
}

double Pravlink::RequestGetFileSystemUsedOCX(int32_t QuindleHandle)
{
    int64_t v = 0;
    const int32_t r = ::RequestGetFileSystemUsed(QuindleHandle, &v);
    return valueOr(r, v);
}

int32_t Pravlink::RequestLookupFileOCX(int32_t QuindleHandle, const QString& pPath)
{
    return ::RequestLookupFile(QuindleHandle, ansi(pPath).constData());
}

int32_t Pravlink::RequestRenameFileOCX(int32_t QuindleHandle, const QString& oldfilename, const QString& newfilename)
{
    return ::RequestRenameFile(QuindleHandle, ansi(oldfilename).constData(), ansi(newfilename).constData());
}

int32_t Pravlink::RequestSeekFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t offset, int32_t origin)
{
    return ::RequestSeekFile(QuindleHandle, Filehandle, offset, origin, &state().seekPosition);
}

double Pravlink::RequestTruncateFileOCX(int32_t QuindleHandle, int32_t Filehandle)
{
    int64_t v = 0;
    const int32_t r = ::RequestTruncateFile(QuindleHandle, Filehandle, &v);
    return valueOr(r, v);
}

// Sends from the start of the bytes last stored by SetWriteBuffer. With 10 bytes stored, a request
// for 50 passes on 10 and one for -5 passes on 0.
int32_t Pravlink::RequestWriteFileOCX(int32_t QuindleHandle, int32_t Filehandle, int32_t nNumberOfBytesToWrite,
                                      int32_t /*lpNumberOfBytesWritten: by value, cannot carry the count*/)
{
    State& s = state();
    // Never more than the buffer holds: the count comes from the caller.
    const int32_t count = nNumberOfBytesToWrite < 0 ? 0
        : nNumberOfBytesToWrite > s.writeBuffer.size() ? int32_t(s.writeBuffer.size()) : nNumberOfBytesToWrite;
    // Cleared first, so LastWriteCount does not repeat an earlier write's count when the library
    // leaves the cell alone.
    s.writeCount = 0;
    return ::RequestWriteFile(QuindleHandle, Filehandle, s.writeBuffer.constData(), count, &s.writeCount);
}

int32_t Pravlink::SetRespondTimeoutOCX(int32_t QuindleHandle, int32_t timeout_millisec)
{
    return ::SetRespondTimeout(QuindleHandle, timeout_millisec);
}

int32_t Pravlink::SetSetRetryTimesOCX(int32_t QuindleHandle, int32_t times) { return ::SetSetRetryTimes(QuindleHandle, times); }

int32_t Pravlink::RequestFindFileCloseOCX(int32_t QuindleHandle, int32_t findhandle)
{
    return ::RequestFindFileClose(QuindleHandle, findhandle);
}

// The parameter is ignored; the value comes from the shared cell.
int32_t Pravlink::GetSendFilePercentOCX(int32_t) const { return state().sendPercent.load(); }

void Pravlink::AboutBox()
{
    MessageRequest box;
    box.text = QStringLiteral("Pravlink Control, Version 1.0");
    box.title = QStringLiteral("About Pravlink Control");
    box.icon = MsgIcon::Information;
    box.parent = owner_;
    ShowMessage(box);
}

int32_t Pravlink::GetReceiveFilePercent() const { return state().receivePercent.load(); }
// Only sets the flag; the next transfer replaces it with its own CancelFlag.
void Pravlink::CancelTransfer() { state().cancel.store(1); }
void Pravlink::SetWriteBuffer(const QByteArray& data) { state().writeBuffer = data; }
// The copy shares its bytes with the state, yet a later read detaches before writing, so the
// caller's copy does not change.
QByteArray Pravlink::ReadBuffer() const { return state().readBuffer; }
int32_t Pravlink::LastWriteCount() const { return state().writeCount; }

// Clears field by field, because the atomics make State non-assignable: a field added to State
// needs its line here. Run it with no transfer under way, as it also wipes a pending cancel.
void Pravlink::ResetState()
{
    State& s = state();
    s.info = FileInfo{};
    s.sendPercent = 0;
    s.receivePercent = 0;
    s.cancel = 0;
    s.readBuffer.clear();
    s.readCount = 0;
    s.writeBuffer.clear();
    s.writeCount = 0;
    s.tellPosition = 0;
    s.seekPosition = 0;
    s.clientFileName.clear();
    s.clientFileText.clear();
}

} // namespace temvora
