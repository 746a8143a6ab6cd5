/*
 * Moves files between the local cache and a handheld terminal over a serial or USB link, with one
 * transfer at a time in the process. Sending, fetching and deleting all go through run(), which
 * does the exchange on a worker thread while the calling thread keeps an event loop and a progress
 * panel alive. The two sides share flags and notes that are locals of run(), so the thread is
 * joined before they go out of scope. The outcome stays in the object's result fields, which each
 * run resets, so a caller reads them before starting the next one.
 */
#include "terminal/TerminalTransfer.h"

#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "linkctl/Pravlink.h"
#include "security/FormParts.h"
#include "terminal/Ht470.h"
#include "terminal/NlsRapi.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

namespace temvora {

namespace {
// Shared by the whole process, not held per object: exchange(true) in run() tests and claims it in
// one step, so two forms cannot both get through.
std::atomic<bool> transferRunning{false};
using security::Tr2;
} // namespace

TerminalTransfer::TerminalTransfer(QWidget* form, Pravlink* control, const QString& terminalChoice)
    : form_(form), control_(control)
{
    if (terminalChoice == TerminalModelWinCe)
        road_ = Road::Folder;
    else if (TerminalLink == TerminalLinkCom)
        road_ = Road::Serial;
    else
        road_ = Road::Usb;
}

QString TerminalTransfer::ChooseFolder(const QString& title) const
{
    const QString folder = BrowseForFolder(form_, title);
    if (folder.isEmpty()) {
        MessageRequest box;
        box.text = QStringLiteral("您未选中任何文件夹！");
        box.title = QStringLiteral("提示");
        box.icon = MsgIcon::Information;
        box.parent = form_;
        ShowMessage(box);
    }
    return folder;
}

QString TerminalTransfer::LinkFailedText() { return QStringLiteral("连接HT470失败，请检查连接线或电源。"); }
QString TerminalTransfer::FetchFailedText() { return QStringLiteral("数据文件下载失败！"); }
QString TerminalTransfer::FetchFailedText(const QString& name)
{
    return QStringLiteral("数据文件") + name + QStringLiteral("下载失败！");
}

void TerminalTransfer::ShowSendResult(bool ok, QWidget* parent)
{
    security::Inform(parent, ok ? Tr2("文件传送成功！", "The file is exported!")
                                : Tr2("文件传输失败！", "The file is exported fault!"));
}

bool TerminalTransfer::Send(const QStringList& names) { return run(Op::Send, names); }
bool TerminalTransfer::Remove(const QStringList& names) { return run(Op::Remove, names); }

bool TerminalTransfer::Fetch(const QString& name)
{
    const bool ok = run(Op::Fetch, {name});
    if (!ok)
        showFetchFailure(FetchFailedText());
    return ok;
}

bool TerminalTransfer::FetchNamed(const QStringList& names)
{
    const bool ok = run(Op::Fetch, names);
    // failed_ is empty when run() turned the request down before starting; the first name then
    // stands in the message, and value(0) yields an empty text for an empty list.
    if (!ok)
        showFetchFailure(FetchFailedText(failed_.isEmpty() ? names.value(0) : failed_));
    return ok;
}

// Stays quiet when run() has already shown the link message, or when nothing was tried because
// another transfer held the link.
void TerminalTransfer::showFetchFailure(const QString& text) const
{
    if (linkFailed_ || busy_)
        return;
    MessageRequest box;
    box.text = text;
    box.parent = form_;
    ShowMessage(box);
}

bool TerminalTransfer::run(Op op, const QStringList& names)
{
    cancelled_ = false;
    linkFailed_ = false;
    busy_ = false;
    failed_.clear();
    // An empty list counts as a failure, not as a transfer with nothing to do.
    if (road_ == Road::Folder || names.isEmpty())
        return false;
    if (road_ == Road::Usb && !control_)
        return false;
    if (transferRunning.exchange(true)) {
        busy_ = true;
        return false;
    }

    // What the worker leaves for the window to show once it is done.
    std::mutex mutex;
    QStringList notes;
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    std::atomic<int> fileIndex{0};
    bool ok = true;
    bool connected = true;
    int failedAt = -1;
    // A fetch tries every file, so that one missing scan file does not keep the
    // others from arriving; a send or delete stops at the first failure.
    const bool tryEach = op == Op::Fetch;
    // Keeps only the first failure: if files 1 and 3 of a fetch fail, failedAt ends at 1, and ok
    // stays false from then on.
    const auto note = [&](int i, bool fileOk) {
        if (!fileOk && failedAt < 0)
            failedAt = i;
        ok = ok && fileOk;
    };

    const Road road = road_;
    Pravlink* control = control_;
    auto worker = [&] {
        if (road == Road::Serial) {
            connected = RapiConnect();
            if (connected) {
                for (int i = 0; i < names.size() && (ok || tryEach) && !stop; ++i) {
                    fileIndex = i;
                    QString workstation, cache;
                    if (op == Op::Send)
                        note(i, RapiCopyFile(names[i], -1, workstation, cache) != 0);
                    else if (op == Op::Fetch)
                        note(i, RapiCopyFile(names[i], 0, workstation, cache) != 0);
                    else
                        note(i, RapiDeleteFile(names[i]) != 0);
                }
                RapiDisconnect();
            } else {
                ok = false;
            }
        } else {
            for (int i = 0; i < names.size() && (ok || tryEach) && !stop; ++i) {
                fileIndex = i;
                cls_HT470ForUSB usb;
                usb.IniPravlink(control);
                usb.SetStopFlag(&stop);
                usb.SetNotify([&](const QString& text) {
                    // Widgets may only be used on the GUI thread, so texts reported during the
                    // exchange are queued here and shown after the join.
                    std::lock_guard<std::mutex> lock(mutex);
                    notes << text;
                });
                const QString local = Ht470CachePath(names[i]);
                // The link class names its calls from the terminal's side: a send is its Download,
                // a fetch its Upload.
                if (op == Op::Send)
                    note(i, usb.Download(local, names[i]));
                else if (op == Op::Fetch)
                    note(i, usb.Upload(local, names[i]));
                else
                    note(i, usb.Delete(names[i]));
            }
        }
        done = true;
    };

    QApplication::processEvents();
    QProgressDialog panel(form_);
    panel.setWindowTitle(AppTitle);
    panel.setLabelText(Tr2("正在与采集器交换数据，请稍候……", "Exchanging data with the terminal, please wait..."));
    panel.setCancelButtonText(Tr2("取消", "Cancel"));
    panel.setRange(0, 100);
    panel.setMinimumDuration(0);
    panel.setAutoClose(false);
    panel.setAutoReset(false);
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setObjectName(QStringLiteral("TerminalTransferPanel"));
    // Reached from the panel's signal and again from the poll timer; exchange lets only the first
    // call pass on the cancel requests.
    const auto cancel = [&] {
        if (stop.exchange(true))
            return;
        // Stops the copy between two chunks and drops its partial file.
        Pravlink::CancelTransfer();
        NLS_CancelCopy();
    };
    QObject::connect(&panel, &QProgressDialog::canceled, cancel);
    panel.show();

    std::thread thread(worker);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) {
            loop.quit();
            return;
        }
        if (panel.wasCanceled())
            cancel();
        int percent = 0;
        if (road == Road::Serial)
            percent = NLS_CopyPercent();
        else if (control)
            percent = op == Op::Fetch ? control->GetReceiveFilePercent() : control->GetSendFilePercentOCX(0);
        const int n = int(names.size());
        // Each file has an equal share of the bar: with 4 files, the third (index 2) at 50 percent
        // gives (200 + 50) / 4 = 62. The cap of 99 keeps the bar short of full while the worker
        // runs.
        const int whole = (fileIndex * 100 + qBound(0, percent, 100)) / qMax(1, n);
        if (!stop)
            panel.setValue(qBound(0, whole, 99));
    });
    poll.start();
    // A worker that is already finished needs no loop; one that finishes just after this test is
    // noticed by the next timer tick, which quits the loop.
    if (!done)
        loop.exec();
    // After the join the plain variables ok, connected and failedAt can be read without a lock.
    thread.join();
    poll.stop();
    panel.hide();
    QApplication::processEvents();
    transferRunning = false;

    cancelled_ = stop;
    if (failedAt >= 0)
        failed_ = names[failedAt];
    else if (stop)
        failed_ = names.value(fileIndex);
    for (const QString& text : notes)
        ShowMessage(text, AppTitle);
    if (!connected) {
        linkFailed_ = true;
        MessageRequest box;
        box.text = LinkFailedText();
        box.parent = form_;
        ShowMessage(box);
    }
    // A stopped run reports failure even if the files handled so far went through.
    return ok && !stop;
}

} // namespace temvora
