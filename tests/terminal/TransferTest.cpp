// Sends, fetches and deletes through the terminal simulator on a pseudo-terminal,
// over the serial road and the USB road (the same tty presented as the USB
// device), and through a folder for a WinCE terminal.
#include "MessageRecorder.h"
#include "SimRun.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "kestrup/Kestrup.h"
#include "linkctl/Pravlink.h"
#include "terminal/Ht470.h"
#include "terminal/NlsRapi.h"
#include "terminal/TerminalTransfer.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace temvora;

namespace {

// A missing or unreadable file reads as empty bytes, so a comparison with expected content fails
// without a separate check.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return from this helper alone: a failed write is recorded as fatal, but the
// calling test carries on to its next line.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    // QFile buffers what it is given, so the flush brings a late write error to light here instead
    // of losing it when the file closes.
    ASSERT_TRUE(f.flush());
}

// The two link roads only. TerminalTransfer::Road also has Folder, so the first test maps one enum
// to the other.
enum class Road { Serial, Usb };

// Runs each TEST_P once per road. The link settings, program folder and environment variable are
// process-wide, so SetUp and startSimulator set them for every run.
class TerminalRoadTest : public ::testing::TestWithParam<Road> {
protected:
    // The program folder is switched before any cached() path is asked for, and HT470Cache is made
    // because writeAll creates no folders. A fatal failure in here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid() && terminal_.isValid());
        previousHome_ = ProgramFolder();
        SetProgramFolder(home_.path());
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("HT470Cache")));
        startSimulator();
        SetTerminalLinkPace(300, 2);
        if (GetParam() == Road::Serial) {
            TerminalLink = QStringLiteral("COM");
            // The 9 must match the variable TEMVORA_COM9, through which startSimulator names the
            // pseudo-terminal that stands for this port.
            TerminalPort = 9;
            TerminalBaudRate = 115200;
        } else {
            TerminalLink = QStringLiteral("usb"); // anything but "COM" is the USB link
        }
        Pravlink::ResetState();
    }

    // sim_ may be null here when SetUp failed early. TerminalLink and TerminalPort are not put
    // back, so a later test that depends on them sets its own.
    void TearDown() override
    {
        if (sim_)
            sim_->Stop();
        qunsetenv("TEMVORA_COM9");
        SetUSBPipeDevice(nullptr);
        SetTerminalLinkPace(0, 0);
        SetProgramFolder(previousHome_);
    }

    // baud paces the line (0: as fast as the pty goes), so a copy lasts long
    // enough to be interrupted.
    void startSimulator(int baud = 0)
    {
        // A restart can bring up another device path, so the old simulator is stopped first and
        // both the port variable and the USB device are then pointed at the new one.
        if (sim_)
            sim_->Stop();
        sim_ = test::StartTerminalSim(terminal_.path(), baud);
        ASSERT_TRUE(sim_);
        qputenv("TEMVORA_COM9", QByteArray::fromStdString(sim_->DevicePath()));
        SetUSBPipeDevice(sim_->DevicePath().c_str());
    }

    // A path in the folder the simulator serves, so the tests can place and inspect the terminal's
    // files without going through a transfer.
    QString onTerminal(const QString& name) const { return terminal_.filePath(name); }
    QString cached(const QString& name) const { return Ht470CachePath(name); }

    // The order of these members matters: Pravlink1 is given form_'s address and so follows it,
    // and destruction in reverse ends the simulator before the folder it serves is removed.
    QTemporaryDir home_;
    QTemporaryDir terminal_;
    QString previousHome_;
    std::unique_ptr<sim::TerminalSim> sim_;
    QWidget form_;
    Pravlink Pravlink1{&form_};
};

} // namespace

TEST_P(TerminalRoadTest, SendReplacesFetchBringsBackAndDeleteReportsWhatIsLeft)
{
    test::MessageRecorder boxes;
    writeAll(onTerminal(QStringLiteral("Assets.txt")), "old copy\r\n");
    // With the source read as UTF-8 each line takes 18 bytes: 10 for the padded number, 6 for the
    // two characters and 2 for the line end. The 2000 lines make 36000 bytes, and the non-ASCII
    // text would show any conversion on the way.
    QByteArray list;
    for (int i = 0; i < 2000; ++i)
        list += QByteArray::number(i).rightJustified(10, ' ') + "资产" + "\r\n";
    writeAll(cached(QStringLiteral("Assets.txt")), list);
    writeAll(cached(QStringLiteral("CheckBase.txt")), "base\r\n");

    TerminalTransfer send(&form_, &Pravlink1, QStringLiteral("HT470"));
    // The road follows from the global link setting that SetUp made, as the constructor is told
    // only the terminal's model.
    ASSERT_EQ(send.road(), GetParam() == Road::Serial ? TerminalTransfer::Road::Serial : TerminalTransfer::Road::Usb);
    EXPECT_TRUE(send.Send({QStringLiteral("Assets.txt"), QStringLiteral("CheckBase.txt")}));
    EXPECT_EQ(readAll(onTerminal(QStringLiteral("Assets.txt"))), list);
    EXPECT_EQ(readAll(onTerminal(QStringLiteral("CheckBase.txt"))), QByteArray("base\r\n"));
    EXPECT_FALSE(QFile::exists(onTerminal(QStringLiteral("Assets.txt.part"))));

    // Fetch replaces the staged copy; a name differing only in case is not the file.
    writeAll(onTerminal(QStringLiteral("Inventory.txt")), "scan 1\r\nscan 2\r\n");
    writeAll(cached(QStringLiteral("Inventory.txt")), "stale");
    TerminalTransfer fetch(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_TRUE(fetch.Fetch(QStringLiteral("Inventory.txt")));
    EXPECT_EQ(readAll(cached(QStringLiteral("Inventory.txt"))), QByteArray("scan 1\r\nscan 2\r\n"));
    EXPECT_FALSE(fetch.Fetch(QStringLiteral("inventory.txt")));
    EXPECT_TRUE(boxes.contains(TerminalTransfer::FetchFailedText()));

    // Delete: true for a file deleted and for one that was never there.
    TerminalTransfer remove(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_TRUE(remove.Remove({QStringLiteral("Inventory.txt"), QStringLiteral("Never.txt")}));
    EXPECT_FALSE(QFile::exists(onTerminal(QStringLiteral("Inventory.txt"))));
    // Separates a file that was simply not there, which counts as success, from a link that broke.
    EXPECT_FALSE(remove.linkFailed());
}

TEST_P(TerminalRoadTest, FetchOfAFileTheTerminalLacksKeepsTheLocalCopy)
{
    test::MessageRecorder boxes;
    // This content must survive the failed fetch, so the transfer cannot empty the local file
    // before the terminal has delivered.
    writeAll(cached(QStringLiteral("ViewScan.txt")), "earlier scans");
    TerminalTransfer fetch(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_FALSE(fetch.Fetch(QStringLiteral("ViewScan.txt")));
    EXPECT_EQ(readAll(cached(QStringLiteral("ViewScan.txt"))), QByteArray("earlier scans"));
    EXPECT_TRUE(boxes.contains(TerminalTransfer::FetchFailedText()));
    // Only the USB road is expected to name the missing file in a box of its own, besides the
    // general failure text.
    if (GetParam() == Road::Usb) {
        EXPECT_TRUE(boxes.contains(QStringLiteral("HT470上找不到文件ViewScan.txt！")));
    }
}

TEST_P(TerminalRoadTest, FetchOfSeveralFilesTriesEachAndNamesTheFirstThatFailed)
{
    // In the first case MoveDepart.txt is missing, yet MoveList.txt must still arrive. In the
    // third both are missing and only the first asked for is named.
    const struct {
        QStringList onTerminal;
        const char* named; // "" when every file arrives
    } cases[] = {
        {{QStringLiteral("MoveList.txt")}, "MoveDepart.txt"},
        {{QStringLiteral("MoveDepart.txt")}, "MoveList.txt"},
        {{}, "MoveDepart.txt"},
        {{QStringLiteral("MoveDepart.txt"), QStringLiteral("MoveList.txt")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        test::MessageRecorder boxes;
        // The cases share one fixture, so what the previous case left on either side is removed
        // first. Each file's content is its own name, which would expose a mix-up.
        for (const char* name : {"MoveDepart.txt", "MoveList.txt"}) {
            QFile::remove(onTerminal(QLatin1String(name)));
            QFile::remove(cached(QLatin1String(name)));
        }
        for (const QString& name : c.onTerminal)
            writeAll(onTerminal(name), name.toLatin1());
        TerminalTransfer fetch(&form_, &Pravlink1, QStringLiteral("HT470"));
        // An empty name means that no failure is expected, so the negation yields true for the
        // last case alone.
        EXPECT_EQ(fetch.FetchNamed({QStringLiteral("MoveDepart.txt"), QStringLiteral("MoveList.txt")}), !*c.named);
        for (const QString& name : c.onTerminal)
            EXPECT_EQ(readAll(cached(name)), name.toLatin1());
        // The filter drops other boxes, such as the USB road's not-found message. Comparing the
        // whole list also proves that exactly one failure is reported, even when both files are
        // missing.
        const QStringList failures = boxes.texts().filter(QStringLiteral("下载失败"));
        EXPECT_EQ(failures, *c.named ? QStringList{QStringLiteral("数据文件%1下载失败！").arg(QLatin1String(c.named))}
                                     : QStringList{});
    }
}

TEST_P(TerminalRoadTest, TerminalThatDisappearsMidTransferLosesNoFile)
{
    test::MessageRecorder boxes;
    // At 460800 bits a second a mebibyte needs about 18 seconds of line time, so the timer below
    // fires well inside the copy.
    startSimulator(460800);
    const QByteArray big(1024 * 1024, 'x');
    writeAll(onTerminal(QStringLiteral("Assets.txt")), "the terminal's copy");
    writeAll(cached(QStringLiteral("Assets.txt")), big);
    writeAll(onTerminal(QStringLiteral("Inventory.txt")), big);
    writeAll(cached(QStringLiteral("Inventory.txt")), "the staged copy");

    // Pull the plug shortly after the send began.
    QTimer::singleShot(150, [this] { sim_->Stop(); });
    // The timer is armed before this because Send blocks until the copy ends; it fires from the
    // events processed meanwhile. TearDown stops the same simulator again, so Stop has to bear a
    // second call.
    TerminalTransfer send(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_FALSE(send.Send({QStringLiteral("Assets.txt")}));
    EXPECT_EQ(readAll(onTerminal(QStringLiteral("Assets.txt"))), QByteArray("the terminal's copy"));
    EXPECT_EQ(readAll(cached(QStringLiteral("Assets.txt"))), big);

    // The simulator is already gone, so this fetch begins with a dead terminal and must still
    // leave the staged copy alone.
    TerminalTransfer fetch(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_FALSE(fetch.Fetch(QStringLiteral("Inventory.txt")));
    EXPECT_EQ(readAll(cached(QStringLiteral("Inventory.txt"))), QByteArray("the staged copy"));
    if (GetParam() == Road::Serial) {
        EXPECT_TRUE(boxes.contains(TerminalTransfer::LinkFailedText()));
    } else {
        EXPECT_TRUE(boxes.contains(TerminalTransfer::FetchFailedText()));
    }
}

TEST_P(TerminalRoadTest, CancelStopsTheCopyAndLeavesTheTerminalsCopy)
{
    test::MessageRecorder boxes;
    writeAll(onTerminal(QStringLiteral("Assets.txt")), "the terminal's copy");
    writeAll(cached(QStringLiteral("Assets.txt")), QByteArray(1024 * 1024, 'y'));
    startSimulator(460800);
    // The dialog is looked up among the top-level widgets because the test holds no pointer to it.
    // If none is visible at 200 ms nothing is cancelled, and the expected false from Send does not
    // come.
    QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QProgressDialog*>(w); panel && panel->isVisible())
                panel->cancel();
    });
    TerminalTransfer send(&form_, &Pravlink1, QStringLiteral("HT470"));
    EXPECT_FALSE(send.Send({QStringLiteral("Assets.txt")}));
    // Tells a cancel by the user from a copy that failed, since Send returns false for both.
    EXPECT_TRUE(send.cancelled());
    EXPECT_EQ(readAll(onTerminal(QStringLiteral("Assets.txt"))), QByteArray("the terminal's copy"));
    EXPECT_FALSE(QFile::exists(onTerminal(QStringLiteral("Assets.txt.part"))));
}

// The generator ends each test name in /Serial or /Usb instead of a bare index, which also serves
// for filtering.
INSTANTIATE_TEST_SUITE_P(Roads, TerminalRoadTest, ::testing::Values(Road::Serial, Road::Usb),
                         [](const auto& info) { return info.param == Road::Serial ? "Serial" : "Usb"; });

TEST(TerminalTransfer, WinCeTakesTheFolderRoadAndTouchesNoLink)
{
    test::MessageRecorder boxes;
    TerminalLink = QStringLiteral("COM");
    TerminalPort = 13; // nothing there: a link attempt would fail with the link message
    QWidget form;
    TerminalTransfer transfer(&form, nullptr, QStringLiteral("WinCE"));
    EXPECT_EQ(transfer.road(), TerminalTransfer::Road::Folder);
    // Send has nothing to do on the folder road and returns false, but that must not count as a
    // link failure.
    EXPECT_FALSE(transfer.Send({QStringLiteral("Assets.txt")}));
    EXPECT_FALSE(transfer.linkFailed());

    QTemporaryDir chosen;
    // The lambda stands in for the dialog and refers to chosen, so it must be replaced before
    // chosen goes out of scope. The previous chooser is put back below.
    const FolderChooser previous = SetFolderChooser([&](QWidget*, const QString&, const QString&) { return chosen.path(); });
    EXPECT_EQ(transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径")), chosen.path());
    SetFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    EXPECT_TRUE(transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径")).isEmpty());
    EXPECT_TRUE(boxes.contains(QStringLiteral("您未选中任何文件夹！")));
    SetFolderChooser(previous);
    // The one box is that of the empty choice, so neither Send nor the successful choice showed
    // anything.
    EXPECT_EQ(boxes.count(), 1);
}

TEST(TerminalTransfer, SerialLinkThatDoesNotAnswerShowsTheLinkMessage)
{
    test::MessageRecorder boxes;
    TerminalLink = QStringLiteral("COM");
    TerminalPort = 14;
    // Port 14 is mapped to a path that does not exist, so opening it fails on any machine,
    // whatever ports it has.
    qputenv("TEMVORA_COM14", "/nonexistent/tty");
    QWidget form;
    TerminalTransfer transfer(&form, nullptr, QStringLiteral("HT470"));
    EXPECT_FALSE(transfer.Send({QStringLiteral("User.txt")}));
    EXPECT_TRUE(transfer.linkFailed());
    EXPECT_TRUE(boxes.contains(TerminalTransfer::LinkFailedText()));
    qunsetenv("TEMVORA_COM14");
}

TEST(TerminalTransfer, UsbDownloadOfAMissingLocalFileSaysSoWithoutTheLink)
{
    test::MessageRecorder boxes;
    Pravlink control;
    cls_HT470ForUSB usb;
    usb.IniPravlink(&control);
    EXPECT_FALSE(usb.Download(QStringLiteral("/nonexistent/Assets.txt"), QStringLiteral("Assets.txt")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("电脑上无此文件/nonexistent/Assets.txt")));
    // A handle of 0 after the refusal shows that the local file is checked before the pipe is
    // opened.
    EXPECT_EQ(usb.PipeHandle(), 0);
}
