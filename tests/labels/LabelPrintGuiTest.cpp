// Label printing end to end on both engines: the asset and site windows fill
// their grids, preview and print through the label output to an OS printer that
// writes PDF, to a capture file and to a TCP listener; runs count only rows
// whose labels all went out, cancel stops between rows, and failures are
// messages. The OS-printer page of the shipped template is read back with
// poppler (text positions) and zbar (the barcode), tools nobody here wrote.
// Also the label printer settings. Renders the windows when TEMVORA_RENDER_DIR
// names a folder.
#include "labels/FrmNormalPrinterSet.h"
#include "labels/LabelDefine.h"
#include "labels/LabelOutput.h"
#include "labels/LabelPrintWindow.h"
#include "labels/PrinterPort.h"
#include "labels/PrinterSettingsForms.h"
#include "labels/PrinterSettingsStore.h"
#include "labels/generators/LabelGenerator.h"

#include "MessageRecorder.h"
#include "TestDb.h"
#include "controls/uclProgressWithCaption.h"
#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;
using temvora::test::MessageRecorder;

namespace {

// The fixture stores this name in tPrinterSet and its printer factory recognises no other, so a
// different name on the OS-printer path behaves like a queue that is not installed.
const QString kPdfPrinter = QStringLiteral("PDF-Label");

// Each test starts with 20 assets, one current OS printer and a factory that turns each print job
// into a PDF in dir. The tests judge a run by three things: the messages in boxes, the jobs
// counter and the files left on disk.
class LabelPrintTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked again here. Without the check the inserts below would run against a
        // database that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        IsEnglish = false;
        // Setting an output returns the one it replaces, which is kept so that TearDown can put it
        // back. Tests that call SetLabelOutput again need no cleanup of their own for this reason.
        previousOutput_ = SetLabelOutput(&PrintLabelFrame);
        // Barcodes are padded to a fixed width: i = 3 gives ID0003 and A0000000003. Text order
        // therefore equals number order, which the range tests depend on. The model name is not
        // padded (笔记本电脑3).
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fMoney, "
                                                 "fAccountDate) VALUES (?, ?, ?, ?, ?)"),
                                  {QStringLiteral("ID%1").arg(i, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("A%1").arg(i, 10, 10, QLatin1Char('0')),
                                   QStringLiteral("笔记本电脑%1").arg(i), 4999.5, QStringLiteral("2024-03-05")}))
                << db().lastError().toStdString();
        // fExtend01 and fExtend02 hold the barcode and QR font names of an OS printer. Both are
        // filled because printing is refused while the QR font is missing. The row goes in
        // unmarked, and the store's makeCurrent then sets the mark.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tPrinterSet (Manufacturer, PrinterName, SpeedDefault, "
                                             "DarknessDefault, fCurrent, fExtend01, fExtend02) "
                                             "VALUES (?, ?, '', '', 0, 'Code128', 'QR')"),
                              {kOsPrinterManufacturer, kPdfPrinter}));
        ASSERT_TRUE(PrinterSettingsStore(db()).makeCurrent(kOsPrinterManufacturer, kPdfPrinter, nullptr));
        // The lambda captures the fixture, so it must not stay installed after the test. TearDown
        // restores the previous factory for that reason.
        previousFactory_ = SetOsPrinterFactory([this](const QString& name) -> std::unique_ptr<QPrinter> {
            if (name != kPdfPrinter)
                return nullptr;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setPageSize(QPageSize(QSizeF(60, 40), QPageSize::Millimeter));
            // The counter rises before the name is built, so the first job writes job-001.pdf.
            // jobs counts printers handed out while pdfCount() counts files that remain, and the
            // two differ when a page is thrown away. Resetting jobs to 0 makes later jobs reuse
            // the earlier file names.
            p->setOutputFileName(dir.filePath(QStringLiteral("job-%1.pdf").arg(++jobs, 3, 10, QLatin1Char('0'))));
            // The hook runs inside the print run, before the printer is returned. A test can use
            // it to look at the window or press a button in the middle of a run.
            if (onJob)
                onJob(jobs);
            return p;
        });
    }
    void TearDown() override
    {
        // After a skip SetUp replaced nothing, so there is no saved factory or output to put back.
        if (!IsSkipped()) {
            SetOsPrinterFactory(previousFactory_);
            SetLabelOutput(previousOutput_);
        }
        // The language is a global that several tests leave set to English. Later tests expect
        // Chinese texts without choosing the language themselves, such as the window title in the
        // NormalPrinterSet test.
        IsEnglish = false;
        DbTest::TearDown();
    }
    // Inserts the printer only when it is absent, so a row that already exists keeps its speeds,
    // darkness and fonts. The store marks a row current without looking at its fonts; that check
    // belongs to the settings form and to printing.
    void makeCurrent(const QString& manufacturer, const QString& model)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tPrinterSet (Manufacturer, PrinterName, fCurrent) "
                                             "SELECT ?, ?, 0 WHERE NOT EXISTS (SELECT 1 FROM tPrinterSet WHERE "
                                             "Manufacturer = ? AND PrinterName = ?)"),
                              {manufacturer, model, manufacturer, model}));
        ASSERT_TRUE(PrinterSettingsStore(db()).makeCurrent(manufacturer, model, nullptr));
    }
    // Fills the asset window with the range from..to.
    void fill(frmPrint& w, const QString& from, const QString& to)
    {
        w.txtBarcodeFrom->setText(from);
        w.txtBarcodeTo->setText(to);
        // Rows are added to those already in the grid. With one box empty, the other is taken as a
        // single barcode and not as an open-ended range.
        w.AppendRange();
    }
    int pdfCount() const { return int(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).size()); }
    // The program folder in dir, with LPT1: mapped to the capture file.
    void mapLpt1(const QString& capture)
    {
        // The folder must be set first because PrinterSelectIniPath() is resolved from it.
        // TearDown does not undo this, so a test that calls mapLpt1 ends with
        // SetProgramFolder(QString()).
        SetProgramFolder(dir.path());
        QFile ini(PrinterSelectIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[PORTS]\r\nLPT1:=file:%1\r\n").arg(capture).toUtf8());
        ini.close();
    }

    // Records the message boxes in the order they appear and answers questions from its answers
    // queue, so no test waits for a user.
    MessageRecorder boxes;
    QTemporaryDir dir;
    // Number of printers the factory has handed out since the last reset, including those whose
    // page was later aborted.
    int jobs = 0;
    // Called with the job number for each job when set. A test that captures locals in it must
    // clear it before those locals go away.
    std::function<void(int)> onJob;
    LabelOutput previousOutput_;
    OsPrinterFactory previousFactory_;
};

// A stand-in printer language: the barcode of the label as one command line,
// sent through the port as a generator's job would be.
LabelOutput portOutput(const PortTarget& target, int timeoutMs = 1000)
{
    // The target and timeout are captured by value, since the returned function is called long
    // after portOutput has ended.
    return [target, timeoutMs](const LabelPrintSource& source, QString* error) {
        const QDomElement barcode = source.document.record(ObjectKind::Barcode, 0);
        // For the first asset the job is B"A0000000001" and then P1, each ended by CR LF. There is
        // one P1 line per label, so counting "P1\r\n" in the output counts the labels sent.
        const QByteArray job = "B\"" + LabelTemplate::child(barcode, QStringLiteral("Content")).toLatin1() + "\"\r\nP1\r\n";
        return SendToPort(target, job, timeoutMs, error);
    };
}

// Returns standard output only and waits at most 30 seconds. A tool that fails to start or prints
// nothing gives an empty string, which then shows up as a failed comparison in the caller.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_P(LabelPrintTest, ListsPreviewsAndPrintsOneRowWithCopies)
{
    frmPrint w;
    w.show();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.fpsBarcode->maxCols(), 21);
    EXPECT_EQ(w.fpsBarcode->headerText(5), QStringLiteral("原编码"));
    // One more than the grid has columns. The site window shows the same pattern, where four field
    // names are followed by an empty entry.
    EXPECT_EQ(w.LabelDefine1->bindingFields().size(), 22);

    // Both boxes empty: nothing to add; a range compares as text, ends included.
    w.AppendRange();
    EXPECT_TRUE(boxes.contains(QStringLiteral("无条码可添加!")));
    // The blanks around the first barcode must be trimmed; rows 3, 4 and 5 are then found, both
    // ends included.
    fill(w, QStringLiteral(" A0000000003 "), QStringLiteral("A0000000005"));
    ASSERT_EQ(w.fpsBarcode->maxRows(), 3);
    EXPECT_EQ(w.fpsBarcode->getText(1, 1), QStringLiteral("A0000000003"));
    // Grid coordinates are column first, then row: this is column 3 of row 1. The date below is
    // stored as 2024-03-05 and shown without leading zeros.
    EXPECT_EQ(w.fpsBarcode->getText(3, 1), QStringLiteral("笔记本电脑3"));
    EXPECT_EQ(w.fpsBarcode->getText(14, 1), QStringLiteral("2024-3-5"));
    // Only A0000000007 is added, giving 3 + 1 = 4 rows. Had the empty start meant "from the
    // beginning", the barcodes below 3 would have come in as well.
    fill(w, QString(), QStringLiteral("A0000000007"));
    ASSERT_EQ(w.fpsBarcode->maxRows(), 4);

    // The active row's label shows that asset.
    w.fpsBarcode->setActiveCell(1, 2);
    // Row 2 holds A0000000004, because the grid starts at A0000000003. Binding the row copies its
    // values into the label document, which is what the preview draws and the print sends.
    w.BindGridRow(2);
    EXPECT_EQ(LabelTemplate::child(w.LabelDefine1->document().record(ObjectKind::Barcode, 0),
                                   QStringLiteral("Content")),
              QStringLiteral("A0000000004"));

    boxes.clear();
    w.txtCopyNum->setText(QStringLiteral("2"));
    w.PrintActiveRow();
    // Each copy is a job of its own, so one row with two copies leaves two files. A single-row
    // print that succeeds shows no message, unlike a run over all rows.
    EXPECT_EQ(pdfCount(), 2);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // "清除" with rows 2 to 3 selected leaves the others.
    w.fpsBarcode->setSelection(1, 2, 21, 3);
    w.ClearRows();
    // The grid held barcodes 3, 4, 5 and 7. Removing rows 2 and 3 moves 7 up to row 2. Clearing
    // also empties the range boxes, as checked below.
    ASSERT_EQ(w.fpsBarcode->maxRows(), 2);
    EXPECT_EQ(w.fpsBarcode->getText(1, 2), QStringLiteral("A0000000007"));
    EXPECT_TRUE(w.txtBarcodeFrom->text().isEmpty());
}

TEST_P(LabelPrintTest, PrintAllCountsRowsAndCancelStopsBetweenRows)
{
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000020"));
    ASSERT_EQ(w.fpsBarcode->maxRows(), 20);
    boxes.clear();
    w.PrintAllRows();
    EXPECT_EQ(pdfCount(), 20);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("20个条码被打印！请查收！")});
    // The progress bar is visible only while a run is active; the hook further down checks that it
    // does appear.
    EXPECT_FALSE(w.uclProgressWithCaption1->isVisible());

    // Cancel pressed while row 5 prints (its second copy still goes out), then
    // confirmed: rows 6 on are not printed and the count says 5.
    jobs = 0;
    boxes.clear();
    w.txtCopyNum->setText(QStringLiteral("2"));
    int maxDuringRun = 0;
    onJob = [&](int job) {
        EXPECT_TRUE(w.uclProgressWithCaption1->isVisible());
        EXPECT_FALSE(w.imgPrintAll->isEnabled()); // no second run inside the first
        maxDuringRun = w.uclProgressWithCaption1->MaxValue();
        // With two copies per row, row n uses jobs 2n-1 and 2n. Job 9 is therefore the first copy
        // of row 5, and job 10 must still follow before the run may stop.
        if (job == 9)
            w.uclProgressWithCaption1->cancelButton()->trigger();
    };
    // The answer to the cancel question has to be queued before the run starts, because the
    // question is asked while PrintAllRows is still on the stack.
    boxes.answers.push_back(MsgResult::Yes);
    w.PrintAllRows();
    // The hook refers to w and maxDuringRun by reference and must not fire in the runs that
    // follow.
    onJob = nullptr;
    EXPECT_EQ(jobs, 10);
    // The progress range counts labels, 20 rows of 2 copies, whereas the closing message counts
    // rows.
    EXPECT_EQ(maxDuringRun, 40);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否要取消当前打印作业？"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("5个条码被打印！请查收！"));
    EXPECT_TRUE(w.imgPrintAll->isEnabled());

    IsEnglish = true;
    boxes.clear();
    // An empty copy box does not block printing, and the row is still counted. Cutting the grid to
    // one row also brings out the singular form of the English message.
    w.txtCopyNum->setText(QString());
    w.fpsBarcode->setMaxRows(1);
    w.PrintAllRows();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("1 barcode printed.")});
}

// A label the printer language cannot carry (as EPL2 a line break in a text) is
// left out: the run goes on, prints every other label and lists the refused ones
// in the run's language; a printer that fails still stops the run.
TEST_P(LabelPrintTest, ARefusedLabelIsListedAndTheOthersPrint)
{
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000003"));
    const QString capture = dir.filePath(QStringLiteral("refused.prn"));
    const LabelOutput port = portOutput(ParsePortTarget(QStringLiteral("file:") + capture));
    // Wraps the port output so that exactly one label is turned down and the other two take the
    // normal path into the capture file.
    SetLabelOutput([port](const LabelPrintSource& source, QString* error) {
        const QString content =
            LabelTemplate::child(source.document.record(ObjectKind::Barcode, 0), QStringLiteral("Content"));
        if (content == QLatin1String("A0000000002")) {
            // Returning false alone means the printer failed and would end the run. Setting
            // refused marks the fault as belonging to this label only, so the run carries on. The
            // pointer is optional and is tested before use.
            if (source.refused)
                *source.refused = true;
            *error = QStringLiteral("文本 1 的 Content“a\nb”不能用于此打印机，标签未打印。");
            return false;
        }
        return port(source, error);
    });
    const struct {
        // The surrounding sentences follow the language of the run, while the reason is the text
        // the output supplied and is passed on unchanged in both.
        bool english;
        const char* expected;
    } cases[] = {
        {false, "2个条码被打印！请查收！\n1个标签未打印：\n第2行（A0000000002）：文本 1 的 Content“a\nb”不能用于此打印机，标签未打印。"},
        {true, "2 barcodes printed.\n1 label was not printed:\nRow 2 (A0000000002): 文本 1 的 Content“a\nb”不能用于此打印机，标签未打印。"},
    };
    for (const auto& c : cases) {
        IsEnglish = c.english;
        // Labels are appended to the capture file. Without the removal the second language would
        // find four P1 lines in place of two.
        QFile::remove(capture);
        boxes.clear();
        w.PrintAllRows();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.expected)});
        QFile f(capture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray captured = f.readAll();
        // Two P1 lines prove that the refused label sent nothing. Finding A0000000003 proves that
        // the run went past row 2.
        EXPECT_EQ(captured.count("P1\r\n"), 2);
        EXPECT_TRUE(captured.contains("A0000000003"));
    }
    IsEnglish = false;
}

TEST_P(LabelPrintTest, FailedLabelsAreReportedAndNeverCounted)
{
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000003"));
    struct Case {
        QString manufacturer;
        QString model;
        QString expected;
    };
    // The first printer is reported by its model name. The second is an OS printer for which the
    // factory returns null, which leads to the "not found" message.
    const std::vector<Case> cases = {
        {QStringLiteral("Zebra"), QStringLiteral("zebra 888-tt"), QStringLiteral("zebra 888-tt")},
        {kOsPrinterManufacturer, QStringLiteral("NoSuchQueue"), QStringLiteral("未能找到")},
    };
    for (const Case& c : cases) {
        makeCurrent(c.manufacturer, c.model);
        // The fonts are filled in so that the run gets past the font check and fails because the
        // queue is missing. Without them the message would be the one about fonts, tested
        // separately below.
        if (c.manufacturer == kOsPrinterManufacturer)
            db().exec(QStringLiteral("UPDATE tPrinterSet SET fExtend01 = 'B', fExtend02 = 'Q' WHERE PrinterName = ?"),
                      {c.model});
        w.LoadCurrentTemplateAndPrinter();
        // Cleared after loading, so that only messages from the run itself are counted.
        boxes.clear();
        w.PrintAllRows();
        // Three rows are waiting but one message is expected: a printer failure stops the run at
        // the first label. The message states zero complete rows, and the usual success text must
        // not appear.
        ASSERT_EQ(boxes.count(), 1) << c.model.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(c.expected)) << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("已完整打印 0 行")));
        EXPECT_FALSE(boxes.contains(QStringLiteral("个条码被打印")));
    }

    // An OS printer whose QR font was never set.
    makeCurrent(kOsPrinterManufacturer, kPdfPrinter);
    // Only the QR font is removed and the barcode font stays set, so one missing font is enough to
    // refuse. The refusal comes before any page, hence no PDF.
    db().exec(QStringLiteral("UPDATE tPrinterSet SET fExtend02 = NULL WHERE PrinterName = ?"), {kPdfPrinter});
    w.LoadCurrentTemplateAndPrinter();
    boxes.clear();
    w.PrintActiveRow();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先在打印设置中设置好条码字体名称。")});
    EXPECT_EQ(pdfCount(), 0);

    // No current printer at all: "Error!", and where to choose one in the run's language.
    db().exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 0"));
    // With no row marked current, loading reports it at once. The "Error!" line is the same in
    // both languages; the menu path after it is translated.
    for (const bool english : {false, true}) {
        IsEnglish = english;
        boxes.clear();
        w.LoadCurrentTemplateAndPrinter();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Error!\n"))) << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(english ? QStringLiteral("Label Printer Setting")
                                                         : QStringLiteral("“系统设置 → 标签打印机设置”")))
            << boxes.shown[0].text.toStdString();
    }
    IsEnglish = false;
    boxes.clear();
    // The window stays open without a printer, and a print attempt must then answer with a message
    // of its own.
    w.PrintActiveRow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("没有当前标签打印机")));
}

TEST_P(LabelPrintTest, AMissingPictureAbortsThePage)
{
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QString());
    // The label has an empty picture list, so the text replacement has something to match. If the
    // template ever gains a picture, the XML stays unchanged, no message appears and the assertion
    // after the print fails.
    QString xml = w.LabelDefine1->GetXml();
    xml.replace(QStringLiteral("<PictureList/>"),
                QStringLiteral("<PictureList><Picture><PicturePath>/no/such/logo.png</PicturePath><Top>1</Top>"
                               "<Left>1</Left><Width>5</Width><Height>5</Height></Picture></PictureList>"));
    ASSERT_TRUE(w.LabelDefine1->LoadData(xml));
    boxes.clear();
    w.PrintActiveRow();
    ASSERT_FALSE(boxes.texts().isEmpty());
    // Compares the last message only, so an earlier one about the same picture would not break the
    // test.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("无法找到/no/such/logo.png"));
    // The page was begun and thrown away: no PDF of a half label.
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(pdfCount(), 0);
}

TEST_P(LabelPrintTest, CaptureFileSocketAndOfflineDevice)
{
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000020"));
    const QString capture = dir.filePath(QStringLiteral("capture.prn"));
    // Replaces the OS-printer path for the rest of the test. One file collects the jobs of all 20
    // rows, and its bytes serve as the reference for the socket run.
    SetLabelOutput(portOutput(ParsePortTarget(QStringLiteral("file:") + capture)));
    boxes.clear();
    w.PrintAllRows();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("20个条码被打印！请查收！")});
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray captured = f.readAll();
    EXPECT_EQ(captured.count("P1\r\n"), 20);

    // The same run to a network printer's raw port: exactly the same bytes.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the system picks a free one. getsockname then writes the chosen
    // port back into this structure, where the socket target reads it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(server, 32);
    socklen_t len = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    QByteArray received;
    // Each label arrives on a connection of its own, read until the sender closes it. The loop
    // count must equal the number of labels in the run, since join() returns only after the
    // twentieth connection.
    std::thread listener([&] {
        for (int i = 0; i < 20; ++i) {
            const int c = ::accept(server, nullptr, nullptr);
            char buf[1024];
            for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
                received.append(buf, n);
            ::close(c);
        }
    });
    SetLabelOutput(portOutput(ParsePortTarget(QStringLiteral("socket:127.0.0.1:%1").arg(ntohs(a.sin_port)))));
    boxes.clear();
    w.PrintAllRows();
    // The thread appends to received without a lock. Reading it is allowed only after this join.
    listener.join();
    ::close(server);
    EXPECT_EQ(received, captured);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("20个条码被打印！请查收！")});

    // An offline printer: the first label times out, the run stops with the
    // message and the window stays usable.
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    // A FIFO that no process reads cannot be opened for writing in the normal way, so it behaves
    // like a device that is switched off. The short 200 ms timeout keeps the test quick.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SetLabelOutput(portOutput(ParsePortTarget(QStringLiteral("device:") + fifo), 200));
    boxes.clear();
    w.PrintAllRows();
    // One message for 20 rows shows that the run gave up after the first label and did not wait
    // out the timeout for each one.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(fifo)) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("已完整打印 0 行")));
    EXPECT_TRUE(w.imgPrintAll->isEnabled());
    EXPECT_TRUE(w.isVisible());
}

TEST_P(LabelPrintTest, ALanguagePrinterWritesToTheMappedPort)
{
    const QString capture = dir.filePath(QStringLiteral("lpt1.prn"));
    ASSERT_NO_FATAL_FAILURE(mapLpt1(capture));
    // Made current before the window is built, so the window must pick the printer up by itself,
    // as the next check confirms.
    makeCurrent(QStringLiteral("Zebra"), QStringLiteral("Zebra TLP2844"));
    frmPrint w;
    w.show();
    EXPECT_EQ(w.LabelDefine1->printer().printerName, QStringLiteral("Zebra TLP2844"));
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000003"));
    boxes.clear();
    w.PrintAllRows();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("3个条码被打印！请查收！")});
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const char* barcode : {"A0000000001", "A0000000002", "A0000000003"})
        EXPECT_TRUE(bytes.contains(barcode)) << barcode;
    // Only the rows in the grid may be sent; asset 4 exists in the database but lies outside the
    // range.
    EXPECT_FALSE(bytes.contains("A0000000004"));
    SetProgramFolder(QString());
}

// On the shipped template and an EPL2 printer a department of 15 characters prints
// (drawn smaller to fit), while a name too long even at the least size is listed
// as not printed, its line break shown as "↵", and the other labels go out.
TEST_P(LabelPrintTest, ALongDepartmentPrintsAndANameTooLongEvenSmallIsListed)
{
    const QString capture = dir.filePath(QStringLiteral("lpt1.prn"));
    ASSERT_NO_FATAL_FAILURE(mapLpt1(capture));
    // The department name has 15 characters and is given to assets 1 and 3, which must print.
    // Asset 2 keeps its department and gets the unprintable model name instead, so each label
    // tests one condition.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                         "fParentIDPath) VALUES ('D15', 'D15', ?, 'A', 'A.')"),
                          {QStringLiteral("信息技术中心第三研发部测试一组")}));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fDepartId = 'D15' WHERE fBarCode IN (?, ?)"),
                          {QStringLiteral("A0000000001"), QStringLiteral("A0000000003")}));
    // A line break followed by 60 wide characters, too long at any size the label allows. The CR
    // LF pair must appear in the message as a single "↵".
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ? WHERE fBarCode = 'A0000000002'"),
                          {QStringLiteral("笔记本\r\n") + QString(60, QChar(u'宽'))}));
    makeCurrent(QStringLiteral("Zebra"), QStringLiteral("Zebra TLP2844"));
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000003"));
    boxes.clear();
    w.PrintAllRows();
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString said = boxes.texts().first();
    // The row number itself is left out of the comparison; the barcode in brackets identifies the
    // label.
    EXPECT_TRUE(said.startsWith(QStringLiteral("2个条码被打印！请查收！\n1个标签未打印：\n第"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("行（A0000000002）：文本 2“笔记本↵宽宽"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("放不下"))) << said.toStdString();
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("A0000000001") && bytes.contains("A0000000003"));
    // A refused label must leave no partial job behind, so its barcode may not occur anywhere in
    // the output.
    EXPECT_FALSE(bytes.contains("A0000000002"));
    SetProgramFolder(QString());
}

TEST_P(LabelPrintTest, EveryRunUsesThePrinterCurrentWhenItStarts)
{
    // The window opens with the page printer current; the settings then switch
    // to a language printer (and back): each run prints to the printer current
    // at its start.
    const QString capture = dir.filePath(QStringLiteral("lpt1.prn"));
    ASSERT_NO_FATAL_FAILURE(mapLpt1(capture));
    frmPrint w;
    w.show();
    fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000002"));
    // Nothing reloads the window after this change. The run itself has to read the current printer
    // again, or the labels would end up as PDFs.
    makeCurrent(QStringLiteral("Zebra"), QStringLiteral("Zebra TLP2844"));
    boxes.clear();
    w.PrintAllRows();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("2个条码被打印！请查收！")});
    EXPECT_EQ(pdfCount(), 0);
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("A0000000001") && bytes.contains("A0000000002"));
    f.close();

    // Switching back works the same way, this time for a single row. The capture file must keep
    // its size, which shows that nothing more went to the old printer.
    ASSERT_TRUE(PrinterSettingsStore(db()).makeCurrent(kOsPrinterManufacturer, kPdfPrinter, nullptr));
    boxes.clear();
    w.PrintActiveRow();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pdfCount(), 1);
    EXPECT_EQ(QFileInfo(capture).size(), bytes.size());
    SetProgramFolder(QString());
}

TEST_P(LabelPrintTest, OsPrinterPageOfTheShippedTemplateReadsBack)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The tools are optional on a developer's machine, so the test is skipped when any one of them
    // is absent.
    if (pdftotext.isEmpty() || pdftoppm.isEmpty() || zbarimg.isEmpty())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    frmPrint w;
    w.show();
    // One barcode gives one row and one job, which is why the page is found under job-001.pdf
    // below.
    fill(w, QStringLiteral("A0000000007"), QString());
    w.PrintActiveRow();
    ASSERT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const QString pdf = dir.filePath(QStringLiteral("job-001.pdf"));
    ASSERT_GT(QFileInfo(pdf).size(), 0);

    // Texts stand with their top-left corner at (Left, Top) millimetres.
    const QString html = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Finds a word in the bounding-box output and returns its top-left corner in millimetres, or
    // nothing if the text is absent. PDF positions are in points of 1/72 inch, so 8.5 points
    // become 8.5 * 25.4 / 72, about 3 mm.
    const auto word = [&](const QString& text) -> std::optional<QPointF> {
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                        .arg(QRegularExpression::escape(text)));
        const QRegularExpressionMatch m = re.match(html);
        if (!m.hasMatch())
            return std::nullopt;
        return QPointF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    };
    struct Expect {
        QString text;
        double left;
        double top;
    };
    // The first and third texts are fixed captions, while the second comes from the asset, so both
    // the layout and the filled-in data are checked.
    for (const Expect& e : {Expect{QStringLiteral("名称："), 3, 3}, Expect{QStringLiteral("笔记本电脑7"), 14, 3},
                            Expect{QStringLiteral("地点："), 3, 15}}) {
        const std::optional<QPointF> at = word(e.text);
        ASSERT_TRUE(at) << e.text.toStdString() << "\n" << html.toStdString();
        // The position may be off by 0.6 mm across and by 1 mm down.
        EXPECT_NEAR(at->x(), e.left, 0.6) << e.text.toStdString();
        EXPECT_NEAR(at->y(), e.top, 1.0) << e.text.toStdString();
    }

    // The barcode decodes to the asset's barcode.
    const QString png = dir.filePath(QStringLiteral("page"));
    // At 300 dpi the 60 mm wide page becomes about 709 pixels. The -singlefile option writes
    // page.png without a page number in the name, which the next call relies on.
    run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   pdf, png});
    // --raw leaves out the symbol type in front of the data and -q the statistics. Only the line
    // end remains to be trimmed.
    const QString decoded = run(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")});
    EXPECT_EQ(decoded.trimmed(), QStringLiteral("A0000000007"));
}

TEST_P(LabelPrintTest, SiteWindowPrintsSites)
{
    // Sites get numbers A01 to A03. The number is what appears in the barcode, not the internal id
    // S1 to S3.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName) "
                                             "VALUES (?, ?, ?)"),
                              {QStringLiteral("S%1").arg(i), QStringLiteral("A0%1").arg(i),
                               QStringLiteral("仓库%1").arg(i)}));
    frm_PrintLocation w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("条码打印"));
    EXPECT_EQ(w.LabelDefine1->bindingFields(),
              (QStringList{QStringLiteral("Barcode"), QStringLiteral("SN"), QStringLiteral("Name"),
                           QStringLiteral("Description"), QString()}));
    w.AppendRange(); // both boxes empty: every site
    // Two empty boxes list all sites here, whereas the asset window refuses the same input with a
    // message.
    ASSERT_EQ(w.fpsBarcode->maxRows(), 3);
    EXPECT_EQ(w.fpsBarcode->getText(3, 2), QStringLiteral("仓库2"));
    // Previewing shows the first site of the range on the label, A01, without printing anything.
    w.PreviewRange();
    EXPECT_EQ(LabelTemplate::child(w.LabelDefine1->document().record(ObjectKind::Barcode, 0),
                                   QStringLiteral("Content")),
              QStringLiteral("A01"));
    boxes.clear();
    w.PrintAllRows();
    EXPECT_EQ(pdfCount(), 3);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("3个条码被打印！请查收！")});
    // Only row 1 is selected, yet the whole grid is emptied. A selection of several rows, as in
    // the asset test, removes just those rows.
    w.fpsBarcode->setSelection(1, 1, 4, 1);
    w.ClearRows();
    EXPECT_EQ(w.fpsBarcode->maxRows(), 0);
}

TEST_P(LabelPrintTest, PrinterSettingsChooseTheCurrentPrinter)
{
    std::vector<QDialog*> opened;
    // The settings form passes its dialogs to this function in place of showing them. The function
    // recognises each dialog by class, fills it in as a user would, and returns at once.
    FrmPrintTypeSet::Runner previous = FrmPrintTypeSet::SetDialogRunner([&](QDialog& d) {
        if (auto* select = qobject_cast<frmSelectPrint*>(&d))
            select->printerName = QStringLiteral("Office-Laser");
        else if (auto* prefs = qobject_cast<FrmPrintPreferences*>(&d)) {
            EXPECT_EQ(prefs->cboSpeed->count(), 2);
            EXPECT_EQ(prefs->cboSpeed->currentText(), QStringLiteral("50"));
            EXPECT_EQ(prefs->SliderDens->minimum(), -10);
            // Saving is expected to store this as "+05", which the database query further down
            // checks.
            prefs->SliderDens->setValue(5);
            prefs->save();
        } else if (auto* fonts = qobject_cast<FrmCommonPrinterSet*>(&d)) {
            fonts->txtBarcodeFont->setText(QStringLiteral("Code 128"));
            // With the QR font still empty, save() must refuse. The second call, with both fonts
            // present, is the one that stores them.
            fonts->save(); // asks for the QR font and writes nothing
            fonts->txtQRCodeFontName->setText(QStringLiteral("QR Code"));
            fonts->save();
        }
        opened.push_back(&d);
    });
    FrmPrintTypeSet form;
    form.show();
    QStringList makers;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
        makers << form.ListView1->topLevelItem(i)->text(0);
    // The order matters to the rest of the test, which picks TEC by index 1 and the OS printers by
    // index 4.
    EXPECT_EQ(makers, (QStringList{QStringLiteral("Intermec"), QStringLiteral("TEC"), QStringLiteral("TSC"),
                                   QStringLiteral("Zebra"), kOsPrinterManufacturer}));
    // The current printer is selected.
    EXPECT_EQ(form.selectedManufacturer(), kOsPrinterManufacturer);
    EXPECT_EQ(form.selectedModel(), kPdfPrinter);
    // Adding a printer is offered for OS printers only; the button disappears once another maker
    // is selected.
    EXPECT_TRUE(form.imgAdd->isVisibleTo(&form));

    form.selectManufacturer(form.ListView1->topLevelItem(1)); // TEC
    EXPECT_FALSE(form.imgAdd->isVisibleTo(&form));
    boxes.clear();
    // No model is selected yet, so the form asks for one and opens no dialog.
    form.openPreferences();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选择打印机！")});
    form.ListView2->setCurrentItem(form.ListView2->topLevelItem(0));
    form.openPreferences();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DarknessDefault FROM tPrinterSet WHERE PrinterName = 'TEC B-452'"))
                  .toString(),
              QStringLiteral("+05"));

    // A new OS printer is listed, stored unmarked, and cannot be current
    // before its fonts are set.
    form.selectManufacturer(form.ListView1->topLevelItem(4));
    form.addOsPrinter();
    // The second entry is the name the dialog function supplied; the first is the PDF printer from
    // SetUp.
    ASSERT_EQ(form.ListView2->topLevelItemCount(), 2);
    form.ListView2->setCurrentItem(form.ListView2->topLevelItem(1));
    EXPECT_EQ(form.selectedModel(), QStringLiteral("Office-Laser"));
    boxes.clear();
    // The form refuses because the new printer has no fonts. Only after openPreferences has stored
    // them does the same call succeed and close the form as accepted.
    form.makeCurrent();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请设置打印机参数！")});
    form.openPreferences();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请输入二维码字体！")));
    form.makeCurrent();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Making one printer current must take the mark from the previous one, so exactly one row
    // carries it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tPrinterSet WHERE fCurrent = 1")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PrinterName FROM tPrinterSet WHERE fCurrent = 1")).toString(),
              QStringLiteral("Office-Laser"));
    FrmPrintTypeSet::SetDialogRunner(previous);

    // A mark moved to a row that is gone changes nothing.
    QString error;
    // Success needs a row to receive the mark. When there is none the call must fail and leave the
    // old mark where it was, or the program would be without a current printer.
    EXPECT_FALSE(PrinterSettingsStore(db()).makeCurrent(QStringLiteral("Zebra"), QStringLiteral("gone"), &error));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PrinterName FROM tPrinterSet WHERE fCurrent = 1")).toString(),
              QStringLiteral("Office-Laser"));
    // For TEC the value always has a sign and two digits, zero included. For Zebra the plain
    // number is written.
    EXPECT_EQ(FormatDarkness(QStringLiteral("TEC"), -3), QStringLiteral("-03"));
    EXPECT_EQ(FormatDarkness(QStringLiteral("TEC"), 0), QStringLiteral("+00"));
    EXPECT_EQ(FormatDarkness(QStringLiteral("Zebra"), -3), QStringLiteral("-3"));
}

TEST_P(LabelPrintTest, DeliveredPrinterRowsAreTheGeneratorsModels)
{
    PrinterSettingsStore store(db());
    int rows = db().scalar(QStringLiteral("SELECT count(*) FROM tPrinterSet WHERE Manufacturer <> ?"),
                           {kOsPrinterManufacturer})
                   .toInt();
    // Equal counts, together with a row found for each model below, mean that the table has no
    // extra row, as long as the models differ from each other.
    EXPECT_EQ(rows, int(LabelPrinterModels().size()));
    for (const LabelPrinterModel& m : LabelPrinterModels()) {
        std::optional<PrinterSetRow> row;
        // The call succeeding and the row being present are checked apart, so a query error is not
        // mistaken for a missing model.
        ASSERT_TRUE(store.read(QString::fromUtf8(m.manufacturer), QString::fromUtf8(m.model), &row, nullptr));
        ASSERT_TRUE(row) << m.model;
        EXPECT_EQ(row->speed, QString::fromUtf8(m.speeds)) << m.model;
        EXPECT_EQ(row->darkness, QString::fromUtf8(m.darkness)) << m.model;
        EXPECT_EQ(row->speedDefault, QString::fromUtf8(m.speedDefault)) << m.model;
        EXPECT_EQ(row->darknessDefault, QString::fromUtf8(m.darknessDefault)) << m.model;
    }
}

TEST_P(LabelPrintTest, RendersTheWindowsInBothLanguages)
{
    const QString out = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Does nothing unless a folder is named, and renders on one engine only, since the other would
    // write the same file names.
    if (out.isEmpty() || !isSqlite())
        return;
    for (bool english : {false, true}) {
        IsEnglish = english;
        const QString tag = english ? QStringLiteral("en") : QStringLiteral("zh");
        frmPrint w;
        w.resize(w.sizeHint());
        w.show();
        fill(w, QStringLiteral("A0000000001"), QStringLiteral("A0000000004"));
        w.BindGridRow(1);
        // Lets the event loop run briefly so that layout and painting are finished before the
        // window is grabbed.
        QTest::qWait(20);
        w.grab().save(QDir(out).filePath(QStringLiteral("frmPrint-%1.png").arg(tag)));
        frm_PrintLocation site;
        site.resize(site.sizeHint());
        site.show();
        QTest::qWait(20);
        site.grab().save(QDir(out).filePath(QStringLiteral("site-%1.png").arg(tag)));
        FrmPrintTypeSet types;
        types.show();
        QTest::qWait(20);
        types.grab().save(QDir(out).filePath(QStringLiteral("types-%1.png").arg(tag)));
        FrmPrintPreferences prefs(QStringLiteral("TEC"), QStringLiteral("TEC B-452"));
        prefs.show();
        QTest::qWait(20);
        prefs.grab().save(QDir(out).filePath(QStringLiteral("prefs-%1.png").arg(tag)));
        FrmCommonPrinterSet fonts(kOsPrinterManufacturer, kPdfPrinter);
        fonts.show();
        QTest::qWait(20);
        fonts.grab().save(QDir(out).filePath(QStringLiteral("fonts-%1.png").arg(tag)));
        FrmNormalPrinterSet normal;
        normal.show();
        QTest::qWait(20);
        normal.grab().save(QDir(out).filePath(QStringLiteral("normal-%1.png").arg(tag)));
    }
}

// Tests written with TEST_P run only once their fixture is instantiated, so a new fixture needs
// its own line like this one.
TEMVORA_INSTANTIATE_DB_TEST(LabelPrintTest);

// The demonstration set in a home with the shipped port settings, as a new
// operator finds it: the label window opens without a message and the first
// print goes to the capture file in the home, with no printer connected.
class DemoLabelPrintTest : public test::DbTest {
protected:
    // Makes the base fixture build the demonstration database, which brings its own assets and
    // current printer; this class adds no rows.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

TEST_P(DemoLabelPrintTest, TheFirstPrintWritesIntoTheHome)
{
    const QString shipped = qEnvironmentVariable("TEMVORA_SOURCE_DIR") + QStringLiteral("/dist/home/PrinterSelect.ini");
    // QFile::copy does not overwrite, so this also fails if the home already has a port settings
    // file. TEMVORA_SOURCE_DIR must be set for the source path to resolve.
    ASSERT_TRUE(QFile::copy(shipped, PrinterSelectIniPath())) << shipped.toStdString();
    IsEnglish = false;
    const LabelOutput previous = SetLabelOutput(&PrintLabelFrame);
    QStringList barcodes;
    // The demonstration barcodes are read from the database and not written into the test. Sorting
    // them makes the first three a range that can be entered in the two boxes.
    for (Recordset rs = db().query(QStringLiteral("SELECT fBarCode FROM v_AssetsStock ORDER BY fBarCode"));
         !rs.eof(); rs.moveNext())
        barcodes << rs.text(QStringLiteral("fBarCode"));
    ASSERT_GE(barcodes.size(), 3);
    MessageRecorder boxes;
    {
        // The inner block destroys the window before the previous output is restored.
        frmPrint w;
        w.show();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
        w.txtBarcodeFrom->setText(barcodes[0]);
        w.txtBarcodeTo->setText(barcodes[2]);
        w.AppendRange();
        w.PrintAllRows();
    }
    SetLabelOutput(previous);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("3个条码被打印！请查收！")});
    // The test never names this file to the program; the name and place come from the shipped
    // settings.
    QFile capture(QDir(home()).filePath(QStringLiteral("labels.prn")));
    ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
    const QByteArray jobs = capture.readAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(jobs.contains(barcodes[i].toLatin1())) << barcodes[i].toStdString();
    EXPECT_FALSE(jobs.contains(barcodes[3].toLatin1()));
}

TEMVORA_INSTANTIATE_DB_TEST(DemoLabelPrintTest);

TEST(NormalPrinterSet, ACancelIsSilentAndAnUnknownQueueIsReported)
{
    MessageRecorder boxes;
    // One answer is used per click on OK: an empty name stands for a cancelled dialog, the other
    // for a queue the system does not know. The number of entries must match the number of clicks.
    QStringList answers = {QString(), QStringLiteral("No-Such-Queue-For-Tests")};
    FrmNormalPrinterSet::PrintDialogRunner previous =
        FrmNormalPrinterSet::SetPrintDialogRunner([&](QWidget*) { return answers.takeFirst(); });
    FrmNormalPrinterSet form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("普通打印机设置"));
    // No printer is preselected in this form.
    EXPECT_EQ(form.cboPrinterSel->currentIndex(), -1);
    form.imgok->click(); // cancelled: nothing, no message, still open
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(form.isVisible());
    form.imgok->click();
    // The unknown name is reported and the form stays open so that the user can choose again.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("No-Such-Queue-For-Tests")));
    EXPECT_TRUE(form.isVisible());
    form.imgCancel->click();
    EXPECT_FALSE(form.isVisible());
    // The installed function refers to the local list of answers, so it has to be replaced before
    // the test returns.
    FrmNormalPrinterSet::SetPrintDialogRunner(previous);
}
