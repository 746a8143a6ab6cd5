// The one way every form talks to the handheld terminal: choose the road (a folder
// for a WinCE terminal, the serial link, or the USB link through the form's link
// control), move the files staged in HT470Cache, and report in the standard texts.
//
// A transfer runs on a worker thread behind a modal progress panel, so the window
// keeps repainting while frames are exchanged and the panel's cancel button stops
// the copy between two chunks; the form's own controls take no input meanwhile.
// Only one transfer runs in the process at a time (the file-transfer client
// admits one connection).
//
//   TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
//   if (transfer.road() == TerminalTransfer::Road::Folder) { ... ChooseFolder ... }
//   else if (transfer.Send({"Assets.txt", "CheckBase.txt"})) ...
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace temvora {

class Pravlink;

class TerminalTransfer {
public:
    enum class Road { Folder, Serial, Usb };

    // terminalChoice: the text of the form's terminal box ("HT470" or "WinCE").
    TerminalTransfer(QWidget* form, Pravlink* control, const QString& terminalChoice);

    // "WinCE" takes the folder road; otherwise TerminalLink "COM" (exactly) the
    // serial road and any other value the USB road.
    Road road() const { return road_; }
    // Forms that offer only the serial link.
    void UseSerialRoad() { road_ = Road::Serial; }

    // The folder road: asks for a folder; when none is chosen, shows
    // "您未选中任何文件夹！" and returns the empty text.
    QString ChooseFolder(const QString& title) const;

    // Sends the named files from HT470Cache, in order; true when every one arrived.
    // The caller shows its own result text.
    bool Send(const QStringList& names);
    // Fetches a file into HT470Cache; a failure shows "数据文件下载失败！" (the old
    // local copy stays).
    bool Fetch(const QString& name);
    // Fetches the files into HT470Cache, each one tried whatever the one before
    // gave; a failure names the first file that did not arrive
    // ("数据文件MoveList.txt下载失败！"). The forms whose scans are theirs alone.
    bool FetchNamed(const QStringList& names);
    // Deletes the files on the terminal; true when none of them is left there.
    bool Remove(const QStringList& names);

    // Set after a run: the operator stopped it; the serial link did not come up
    // (its message was shown); another transfer was running.
    bool cancelled() const { return cancelled_; }
    bool linkFailed() const { return linkFailed_; }
    bool busy() const { return busy_; }

    // "文件传送成功！"/"文件传输失败！" and their English twins, OK only, "Ardentis".
    static void ShowSendResult(bool ok, QWidget* parent);
    // The standard texts of the forms.
    static QString LinkFailedText();   // "连接HT470失败，请检查连接线或电源。"
    static QString FetchFailedText();  // "数据文件下载失败！"
    static QString FetchFailedText(const QString& name); // "数据文件<name>下载失败！"

private:
    enum class Op { Send, Fetch, Remove };
    bool run(Op op, const QStringList& names);
    void showFetchFailure(const QString& text) const;

    QWidget* form_;
    Pravlink* control_;
    Road road_;
    bool cancelled_ = false;
    bool linkFailed_ = false;
    bool busy_ = false;
    QString failed_; // the first file that did not go through in the last run
};

} // namespace temvora
