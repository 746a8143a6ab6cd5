/*
 * Exchanges files with the handheld terminal in two separate ways. The free functions call the NLS
 * library directly, with RapiConnect before a transfer and RapiDisconnect after it. The class
 * drives a Pravlink control over a USB pipe: each operation opens the link, wraps the control's
 * calls in a TerminalFileOps table, lets a shared helper do the work with that table, and closes
 * the link. pipe_ and client_ hold the link's state between these steps, and zero means that there
 * is none.
 */
#include "terminal/Ht470.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/MessageHook.h"
#include "linkctl/Pravlink.h"
#include "quindle/Quindle.h"
#include "terminal/NlsRapi.h"
#include "terminal/TerminalFiles.h"

#include <QFileInfo>

namespace temvora {

namespace {
constexpr int32_t UsbMode = 2;
} // namespace

QString Ht470CacheFolder()
{
    return ProgramFolder() + QStringLiteral("/HT470Cache");
}

QString Ht470CachePath(const QString& name)
{
    return Ht470CacheFolder() + QLatin1Char('/') + name;
}

bool RapiConnect()
{
    if (NLS_RapiInit(TerminalPort, TerminalBaudRate, 0) != 1)
        return false;
    return true;
}

void RapiDisconnect()
{
    NLS_RapiUninit();
}

// A direction other than 0 sends the file to the terminal; 0 fetches it. Empty folder arguments
// are filled with their defaults in the caller's own variables, since both are references.
int16_t RapiCopyFile(const QString& name, int16_t direction, QString& workstationFolder, QString& cacheFolder)
{
    if (workstationFolder.isEmpty())
        workstationFolder = ProgramFolder();
    if (cacheFolder.isEmpty())
        cacheFolder = Ht470CacheFolder();
    // The folders are passed whole; the process's current folder stays as it is.
    const QString local = cacheFolder + QLatin1Char('/') + name;
    const QString remote = QStringLiteral("NLS:\\") + name;
    const int32_t r = direction != 0 ? NLS_CopyFile(local, remote, -1) : NLS_CopyFile(remote, local, -1);
    return int16_t(r);
}

int16_t RapiDeleteFile(const QString& name)
{
    return int16_t(NLS_DeleteFile(QStringLiteral("NLS:\\") + name));
}

// Messages go to a message box until SetNotify replaces the function. The replacement must be
// callable, because notify_ is called without a test.
cls_HT470ForUSB::cls_HT470ForUSB()
    : notify_([](const QString& text) { ShowMessage(text, AppTitle); })
{
}

cls_HT470ForUSB::~cls_HT470ForUSB()
{
    // A link left open by an interrupted operation is never left behind.
    CloseLink(UsbMode);
}

// The control is only borrowed. It must outlive this object, whose destructor may still close a
// link through it.
void cls_HT470ForUSB::IniPravlink(Pravlink* control) { control_ = control; }
void cls_HT470ForUSB::SetNotify(std::function<void(const QString&)> notify) { notify_ = std::move(notify); }

bool cls_HT470ForUSB::OpenLink(int32_t mode)
{
    if (mode != UsbMode || !control_)
        return false;
    // A link that is already open is used again, so a second call does not acquire new handles.
    if (pipe_ != 0 || client_ != 0)
        return true;
    pipe_ = control_->InitUSBPipeOCX();
    if (pipe_ <= 0) {
        // A negative result is reset to 0, or the next call would take it for an open link.
        pipe_ = 0;
        return false;
    }
    control_->OpenUSBPipeOCX(pipe_);
    client_ = control_->InitQuindleOCX(pipe_);
    if (client_ > 0) {
        // Timeout and retries are set before connecting, and only when positive; otherwise the
        // control keeps its own values.
        if (TerminalLinkTimeout() > 0)
            control_->SetRespondTimeoutOCX(client_, TerminalLinkTimeout());
        if (TerminalLinkRetries() > 0)
            control_->SetSetRetryTimesOCX(client_, TerminalLinkRetries());
    }
    const int32_t r = client_ > 0 ? control_->ConnectServerOCX(client_) : client_;
    if (r != 0) {
        // Undoes the steps taken so far: the pipe is closed, the client released if there was one,
        // then the pipe released. Both handles return to 0 so that the next attempt starts afresh.
        control_->CloseUSBPipeOCX(pipe_);
        if (client_ > 0)
            control_->UnInitQuindleOCX(client_);
        client_ = 0;
        control_->UnInitUSBPipeOCX(pipe_);
        pipe_ = 0;
        return false;
    }
    return true;
}

// Returns false when there is nothing to close. The handles are released and cleared even if
// closing the connection fails; the result tells only how that one call went.
bool cls_HT470ForUSB::CloseLink(int32_t mode)
{
    if (mode != UsbMode || !control_ || client_ == 0 || pipe_ == 0)
        return false;
    const int32_t c = control_->CloseConnectionOCX(client_);
    control_->CloseUSBPipeOCX(pipe_);
    control_->UnInitQuindleOCX(client_);
    client_ = 0;
    control_->UnInitUSBPipeOCX(pipe_);
    pipe_ = 0;
    return c == 0;
}

// Gives 1 for present, 0 for absent and -1 when the terminal could not be asked, so that a broken
// link is not taken for a missing file.
int cls_HT470ForUSB::FindRemoteFile(const QString& name)
{
    if (pipe_ == 0 || client_ == 0)
        return -1;
    // The lookup tells absent from a failed link; the listing decides letter case.
    const int32_t look = control_->RequestLookupFileOCX(client_, name);
    if (look == -41)
        return 0;
    if (look != 0)
        return -1;
    const int32_t f = control_->RequestFindFileOpenOCX(client_, QStringLiteral("*.*"));
    if (f < 0)
        return -1;
    // The comparison is case-sensitive: if the lookup accepts DATA.TXT but the listing holds only
    // Data.txt, the result is 0.
    bool matched = control_->GetFileInfoFilenameOCX() == name;
    while (!matched) {
        if (control_->RequestFindFileNextOCX(client_, f) != 0)
            break;
        matched = control_->GetFileInfoFilenameOCX() == name;
    }
    // Reached with or without a match, so a search that was opened is closed again.
    control_->RequestFindFileCloseOCX(client_, f);
    return matched ? 1 : 0;
}

// Needs an open link and a control; neither is tested here.
bool cls_HT470ForUSB::DeleteRemoteFile(const QString& name)
{
    return control_->RequestDeleteFileOCX(client_, name) == 0;
}

namespace {
// The client is taken by reference, so each call reads the handle's current value; the table must
// not outlive the object that owns it. The stop flag may be null. It is read just before a send or
// receive, so it prevents the next transfer but does not break off one under way.
TerminalFileOps usbOps(Pravlink* control, const int32_t& client, const std::atomic<bool>* stop,
                       std::function<int(const QString&)> find, std::function<bool(const QString&)> remove)
{
    TerminalFileOps ops;
    ops.exists = std::move(find);
    ops.remove = std::move(remove);
    ops.rename = [control, &client](const QString& from, const QString& to) {
        return control->RequestRenameFileOCX(client, from, to) == 0;
    };
    ops.send = [control, &client, stop](const QString& local, const QString& name) {
        if (stop && *stop)
            return false;
        return control->RequestSendFileExOCX(client, local, name, 0, 0, 0) == 0;
    };
    ops.receive = [control, &client, stop](const QString& name, const QString& local) {
        if (stop && *stop)
            return false;
        return control->RequestReceiveFileExOCX(client, name, local, 0, 0, 2) == 0;
    };
    return ops;
}
} // namespace

// Copies from the computer to the terminal. The local file is checked first, so a missing one is
// reported without opening the link.
bool cls_HT470ForUSB::Download(const QString& localPath, const QString& terminalName)
{
    if (!QFileInfo(localPath).isFile()) {
        notify_(QStringLiteral("电脑上无此文件") + localPath);
        return false;
    }
    if (!OpenLink(UsbMode))
        return false;
    const TerminalFileOps ops = usbOps(
        control_, client_, stop_, [this](const QString& n) { return FindRemoteFile(n); },
        [this](const QString& n) { return DeleteRemoteFile(n); });
    const bool ok = SendReplacing(ops, localPath, terminalName);
    qCDebug(lcTerminal).noquote() << QStringLiteral("sent %1 to the terminal as %2: %3")
                                         .arg(localPath, terminalName, ok ? QStringLiteral("done") : QStringLiteral("failed"));
    // The outcome is already held in ok, so the link is closed after success and failure alike.
    CloseLink(UsbMode);
    return ok;
}

// Copies from the terminal to the computer. Only a missing terminal file is announced through
// notify_; any other failure shows in the return value, and in the log once the link was open.
bool cls_HT470ForUSB::Upload(const QString& localPath, const QString& terminalName)
{
    if (!OpenLink(UsbMode))
        return false;
    const TerminalFileOps ops = usbOps(
        control_, client_, stop_, [this](const QString& n) { return FindRemoteFile(n); },
        [this](const QString& n) { return DeleteRemoteFile(n); });
    bool absent = false;
    const bool ok = ReceiveReplacing(ops, terminalName, localPath, &absent);
    qCDebug(lcTerminal).noquote() << QStringLiteral("received %1 from the terminal into %2: %3")
                                         .arg(terminalName, localPath, ok ? QStringLiteral("done") : QStringLiteral("failed"));
    if (absent)
        notify_(QStringLiteral("HT470上找不到文件") + terminalName + QStringLiteral("！"));
    CloseLink(UsbMode);
    return ok;
}

// A false result can also mean that the link did not open, in which case nothing was tried on the
// terminal.
bool cls_HT470ForUSB::Delete(const QString& terminalName)
{
    if (!OpenLink(UsbMode))
        return false;
    const TerminalFileOps ops = usbOps(
        control_, client_, stop_, [this](const QString& n) { return FindRemoteFile(n); },
        [this](const QString& n) { return DeleteRemoteFile(n); });
    const bool ok = DeleteIfPresent(ops, terminalName);
    CloseLink(UsbMode);
    return ok;
}

} // namespace temvora
