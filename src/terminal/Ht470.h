// The workstation's side of the HT470 terminal: the staging folder, the serial
// device routines and the USB transfer class over the link control.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace temvora {

class Pravlink;

// The staging folder "HT470Cache" in the program folder, and a file in it.
QString Ht470CacheFolder();
QString Ht470CachePath(const QString& name);

// --- serial road -----------------------------------------------------------------
// Connects on TerminalPort at TerminalBaudRate; true when the terminal answered.
bool RapiConnect();
void RapiDisconnect();
// Copies name between the cache folder and the terminal ("NLS:\" + name); direction
// nonzero sends. Empty folders become the program folder and its HT470Cache and
// are written back. Nonzero when copied.
int16_t RapiCopyFile(const QString& name, int16_t direction, QString& workstationFolder, QString& cacheFolder);
// Nonzero when the file is gone from the terminal.
int16_t RapiDeleteFile(const QString& name);

// --- USB road --------------------------------------------------------------------
// One operation over the USB link: each opens the link, does its work and closes
// it again. Messages of its own (a missing local file, a file the terminal lacks)
// go to notify, which shows a box unless the caller collects them.
class cls_HT470ForUSB {
public:
    cls_HT470ForUSB();
    ~cls_HT470ForUSB();
    cls_HT470ForUSB(const cls_HT470ForUSB&) = delete;
    cls_HT470ForUSB& operator=(const cls_HT470ForUSB&) = delete;

    void IniPravlink(Pravlink* control);
    void SetNotify(std::function<void(const QString&)> notify);
    // A stop the operator asked for: no copy starts once it is set (a copy already
    // running is stopped through Pravlink::CancelTransfer).
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

    // Sends the local file under the terminal name, replacing an older copy only
    // once the new one arrived whole.
    bool Download(const QString& localPath, const QString& terminalName);
    // Fetches the terminal's file into the local path; an older local file is
    // replaced only by a whole copy.
    bool Upload(const QString& localPath, const QString& terminalName);
    // True when the terminal no longer holds the file (deleted, or never there).
    bool Delete(const QString& terminalName);

    int32_t PipeHandle() const { return pipe_; }
    int32_t ClientHandle() const { return client_; }

private:
    bool OpenLink(int32_t mode);
    bool CloseLink(int32_t mode);
    // 1 found (exact, case-sensitive), 0 absent, -1 the link failed.
    int FindRemoteFile(const QString& name);
    bool DeleteRemoteFile(const QString& name);

    Pravlink* control_ = nullptr;
    int32_t pipe_ = 0;
    int32_t client_ = 0;
    std::function<void(const QString&)> notify_;
    const std::atomic<bool>* stop_ = nullptr;
};

} // namespace temvora
