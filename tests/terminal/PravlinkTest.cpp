// The link control over the link libraries, against the terminal simulator on a
// pseudo-terminal presented as the USB device.
#include "SimRun.h"
#include "kestrup/Kestrup.h"
#include "linkctl/Pravlink.h"

#include "core/Gbk.h"

#include <QFile>
#include <filesystem>
#include <fstream>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

namespace {
// The terminal keeps its names in GBK; so does the folder the simulator serves.
std::filesystem::path onTerminal(const QTemporaryDir& dir, const QString& name)
{
    return std::filesystem::path(dir.path().toStdString()) / GbkEncode(name).toStdString();
}
} // namespace

TEST(Pravlink, FileRecordProgressAndRequestsPassThroughUnchanged)
{
    Pravlink::ResetState();
    Pravlink control;
    // Before any search the record is empty, and no send has run.
    EXPECT_EQ(control.GetFileInfoFilenameOCX(), QString());
    EXPECT_EQ(control.GetFileInfoSizeOCX(), 0.0);
    EXPECT_EQ(control.GetFileInfoAttribOCX(), 0);
    EXPECT_EQ(control.GetSendFilePercentOCX(77), 0);
    // A handle of 0 is the library's to refuse, and its code comes back as it is.
    EXPECT_EQ(control.ConnectServerOCX(0), -3);
    EXPECT_EQ(control.RequestDeleteFileOCX(0, QStringLiteral("x")), -3);

    QTemporaryDir terminal, local;
    std::ofstream(onTerminal(terminal, QStringLiteral("喆镕.txt")), std::ios::binary) << "12345";
    const auto sim = test::StartTerminalSim(terminal.path());
    ASSERT_TRUE(sim);
    SetUSBPipeDevice(sim->DevicePath().c_str());

    const int32_t pipe = control.InitUSBPipeOCX();
    ASSERT_GT(pipe, 0);
    EXPECT_EQ(control.OpenUSBPipeOCX(pipe), 0);
    const int32_t client = control.InitQuindleOCX(pipe);
    ASSERT_GT(client, 0);
    ASSERT_EQ(control.ConnectServerOCX(client), 0);

    // The search fills the shared record; names cross in GBK both ways.
    const int32_t find = control.RequestFindFileOpenOCX(client, QStringLiteral("*.*"));
    ASSERT_GE(find, 0);
    EXPECT_EQ(control.GetFileInfoFilenameOCX(), QStringLiteral("喆镕.txt"));
    EXPECT_EQ(control.GetFileInfoSizeOCX(), 5.0);
    EXPECT_NE(control.RequestFindFileNextOCX(client, find), 0);
    EXPECT_EQ(control.GetFileInfoFilenameOCX(), QStringLiteral("喆镕.txt")); // what the library left
    EXPECT_EQ(control.RequestFindFileCloseOCX(client, find), 0);

    // A send leaves its last progress in the cell; a second instance reads it too.
    const QString source = local.filePath(QStringLiteral("send.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(20000, 'z')), 20000);
    }
    EXPECT_EQ(control.RequestSendFileExOCX(client, source, QStringLiteral("堃.bin"), 0, 0, 0), 0);
    EXPECT_EQ(Pravlink().GetSendFilePercentOCX(0), 100);
    EXPECT_EQ(std::filesystem::file_size(onTerminal(terminal, QStringLiteral("堃.bin"))), 20000u);
    EXPECT_EQ(control.RequestReceiveFileExOCX(client, QStringLiteral("堃.bin"), local.filePath(QStringLiteral("back.bin")), 0, 0, 0), 0);
    EXPECT_EQ(QFile(local.filePath(QStringLiteral("back.bin"))).size(), 20000);
    EXPECT_GT(control.RequestGetFileSystemTotalOCX(client), 0.0);
    EXPECT_EQ(control.RequestDeleteFileOCX(client, QStringLiteral("堃.bin")), 0);
    EXPECT_FALSE(std::filesystem::exists(onTerminal(terminal, QStringLiteral("堃.bin"))));

    EXPECT_EQ(control.CloseConnectionOCX(client), 0);
    control.CloseUSBPipeOCX(pipe);
    EXPECT_EQ(control.UnInitQuindleOCX(client), 0);
    EXPECT_EQ(control.UnInitUSBPipeOCX(pipe), 0);
    sim->Stop();
    SetUSBPipeDevice(nullptr);
}
