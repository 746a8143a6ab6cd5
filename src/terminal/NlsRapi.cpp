/*
 * Keeps one serial connection to the terminal and copies or deletes files over it. NLS_RapiInit
 * builds the pipe and then the client on it, and copying and deleting need that client. Both wrap
 * the raw requests in the callbacks of operations() and leave the order of the steps to the
 * replacing and deleting routines of TerminalFiles. The handles, the progress and the stop flag
 * sit in one shared RapiLink.
 */
#include "terminal/NlsRapi.h"

#include "core/Gbk.h"
#include "quindle/Quindle.h"
#include "terminal/TerminalFiles.h"
#include "vandrop/Vandrop.h"

#include <QFileInfo>
#include <atomic>
#include <cstring>

namespace temvora {

namespace {

const QString DevicePrefix = QStringLiteral("NLS:\\");

// A handle of 0 means not open, which the copy, the delete and NLS_RapiUninit test for. The two
// atomics are passed by address to a running transfer.
struct RapiLink {
    int32_t pipe = 0;
    int32_t client = 0;
    std::atomic<int32_t> percent{0};
    std::atomic<int32_t> cancel{0};
};

RapiLink& link()
{
    static RapiLink c;
    return c;
}

std::atomic<int32_t> paceTimeout{0};
std::atomic<int32_t> paceRetries{0};

int32_t* cell(std::atomic<int32_t>& a) { return reinterpret_cast<int32_t*>(&a); }

QByteArray ansi(const QString& s) { return GbkEncode(s); }

int exists(const QString& name)
{
    RapiLink& c = link();
    const int32_t r = RequestLookupFile(c.client, ansi(name).constData());
    if (r == -41)
        return 0;
    if (r != 0)
        return -1;
    // The lookup may not tell letter case apart; the listing does.
    FileInfo info{};
    // The listing is compared byte for byte in GBK, so a file "ASSETS.TXT" does not count as
    // "Assets.txt".
    const int32_t find = RequestFindFileOpen(c.client, "*.*", &info);
    if (find < 0)
        return -1;
    const QByteArray wanted = ansi(name);
    bool found = false;
    for (;;) {
        // strnlen bounds the read for a name that fills the whole field and has no terminator.
        if (QByteArray(info.Filename, int(strnlen(info.Filename, sizeof info.Filename))) == wanted) {
            found = true;
            break;
        }
        if (RequestFindFileNext(c.client, find, &info) != 0)
            break;
    }
    RequestFindFileClose(c.client, find);
    return found ? 1 : 0;
}

TerminalFileOps operations()
{
    TerminalFileOps ops;
    ops.exists = exists;
    ops.remove = [](const QString& name) { return RequestDeleteFile(link().client, ansi(name).constData()) == 0; };
    ops.rename = [](const QString& from, const QString& to) {
        return RequestRenameFile(link().client, ansi(from).constData(), ansi(to).constData()) == 0;
    };
    ops.send = [](const QString& local, const QString& name) {
        RapiLink& c = link();
        // Only the progress restarts with each transfer. The stop flag is cleared once, in
        // NLS_CopyFile, so a stop requested during an earlier step is still set when the transfer
        // begins.
        c.percent = 0;
        return RequestSendFileEx(c.client, ansi(local).constData(), ansi(name).constData(), cell(c.percent), 0,
                                 cell(c.cancel), 0) == 0;
    };
    ops.receive = [](const QString& name, const QString& local) {
        RapiLink& c = link();
        c.percent = 0;
        return RequestReceiveFileEx(c.client, ansi(name).constData(), ansi(local).constData(), cell(c.percent), 0,
                                    cell(c.cancel), 2) == 0;
    };
    return ops;
}

} // namespace

int32_t NLS_RapiInit(int32_t port, int32_t baud, int32_t)
{
    NLS_RapiUninit();
    RapiLink& c = link();
    c.pipe = InitUartPipe();
    if (c.pipe <= 0) {
        c.pipe = 0;
        return 0;
    }
    if (SetUartIntParam(c.pipe, port, baud, 8, 0, 1) != 0 || OpenUartPipe(c.pipe) != 0) {
        NLS_RapiUninit();
        return 0;
    }
    c.client = InitQuindle(c.pipe);
    if (c.client <= 0) {
        c.client = 0;
        NLS_RapiUninit();
        return 0;
    }
    // The pace is read only here, so a change through SetTerminalLinkPace takes effect at the next
    // connection; 0 skips the call.
    if (paceTimeout > 0)
        SetRespondTimeout(c.client, paceTimeout);
    if (paceRetries > 0)
        SetSetRetryTimes(c.client, paceRetries);
    if (ConnectServer(c.client) != 0) {
        NLS_RapiUninit();
        return 0;
    }
    return 1;
}

void NLS_RapiUninit()
{
    RapiLink& c = link();
    // The client goes before the pipe it runs on. Zeroing both handles afterwards makes a second
    // call harmless, which NLS_RapiInit relies on when it calls this first.
    if (c.client > 0) {
        CloseConnection(c.client);
        UnInitQuindle(c.client);
    }
    if (c.pipe > 0) {
        CloseUartPipe(c.pipe);
        UnInitUartPipe(c.pipe);
    }
    c.client = 0;
    c.pipe = 0;
}

int32_t NLS_CopyFile(const QString& source, const QString& destination, int32_t)
{
    RapiLink& c = link();
    if (c.client <= 0)
        return 0;
    // Clears a stop left from an earlier copy, so a cancel requested before this point does not
    // affect this one.
    c.cancel = 0;
    const TerminalFileOps ops = operations();
    const bool toTerminal = destination.startsWith(DevicePrefix, Qt::CaseInsensitive);
    const bool fromTerminal = source.startsWith(DevicePrefix, Qt::CaseInsensitive);
    // Equal flags mean that both sides or neither carry the prefix; exactly one side must be the
    // terminal.
    if (toTerminal == fromTerminal)
        return 0;
    if (toTerminal) {
        if (!QFileInfo(source).isFile())
            return 0;
        // The prefix is five characters long, so "NLS:\Assets.txt" reaches the terminal as
        // "Assets.txt".
        return SendReplacing(ops, source, destination.mid(DevicePrefix.size())) ? 1 : 0;
    }
    return ReceiveReplacing(ops, source.mid(DevicePrefix.size()), destination, nullptr) ? 1 : 0;
}

int32_t NLS_DeleteFile(const QString& name)
{
    if (link().client <= 0)
        return 0;
    const QString bare = name.startsWith(DevicePrefix, Qt::CaseInsensitive) ? name.mid(DevicePrefix.size()) : name;
    return DeleteIfPresent(operations(), bare) ? 1 : 0;
}

void SetTerminalLinkPace(int32_t timeoutMs, int32_t retries)
{
    paceTimeout = timeoutMs;
    paceRetries = retries;
}
int32_t TerminalLinkTimeout() { return paceTimeout.load(); }
int32_t TerminalLinkRetries() { return paceRetries.load(); }

int32_t NLS_CopyPercent() { return link().percent.load(); }
void NLS_CancelCopy() { link().cancel.store(1); }

} // namespace temvora
