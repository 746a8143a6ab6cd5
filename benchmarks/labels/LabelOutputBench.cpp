// 1,000 labels of the shipped template printed through the OS-printer path into
// PDF (one page, one file per label, as one print job per label goes to a
// queue): the whole run is one benchmark iteration.
#include "labels/LabelDefine.h"
#include "labels/LabelOutput.h"
#include "labels/LabelTemplateStore.h"
#include "labels/PrinterSettingsStore.h"

#include "BenchRun.h"
#include "core/Globals.h"

#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;
using namespace temvora::labels;

namespace {

// Labels printed in one benchmark iteration; the rate counter multiplies by it.
constexpr int kLabels = 1000;

void osPrinterToPdf(benchmark::State& state, Engine engine)
{
    // A register of 10 assets is enough, because the label values are set in the loop and not read
    // from it.
    ConnectionPtr conn = MainRegister(state, engine, 10);
    if (!conn)
        return;
    const QString printer = QStringLiteral("Bench-PDF");
    // Deleting before inserting keeps a single row for this printer when the case runs again on
    // the same database.
    conn->exec(QStringLiteral("DELETE FROM tPrinterSet WHERE PrinterName = ?"), {printer});
    conn->exec(QStringLiteral("INSERT INTO tPrinterSet (Manufacturer, PrinterName, fCurrent, fExtend01, fExtend02) "
                              "VALUES (?, ?, 0, 'Code128', 'QR')"),
               {kOsPrinterManufacturer, printer});
    QString name, xml, error;
    // The printer is made current before the template is read, and a failure there skips the read.
    // The row was inserted with fCurrent 0, so this call does the selecting.
    if (!PrinterSettingsStore(*conn).makeCurrent(kOsPrinterManufacturer, printer, &error) ||
        LabelTemplateStore(*conn).readCurrent(&name, &xml, &error) != LabelTemplateStore::Result::Ok) {
        state.SkipWithError("no current template or printer");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.pdf"));
    // The printer made here writes one 60 x 40 mm page to a fixed path, so a later label replaces
    // the earlier file and the folder does not grow with the run. The function holds file by
    // reference and may be called only while this case is running.
    SetOsPrinterFactory([&](const QString&) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setPageSize(QPageSize(QSizeF(60, 40), QPageSize::Millimeter));
        p->setOutputFileName(file);
        return p;
    });
    SetLabelOutput(&PrintLabelFrame);
    LabelDefine designer;
    designer.LoadData(xml);
    designer.SetBindingFields(AssetLabelFieldCaptions());
    LabelTemplateStore(*conn).readCurrentPrinter(&designer.printer(), &error);
    // Values are found by position among 22 slots; the four set in the loop are 0, 2, 7 and 9, and
    // the rest stay empty.
    QStringList values(22, QString());
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            // The number is padded to ten digits, so i = 7 gives A0000000007. Numbering restarts
            // with each iteration, which gives every pass the same labels.
            values[0] = QStringLiteral("A%1").arg(i, 10, 10, QLatin1Char('0'));
            values[2] = QStringLiteral("笔记本电脑");
            values[7] = QStringLiteral("信息中心");
            values[9] = QStringLiteral("三楼机房");
            designer.SetDataSource(values);
            if (!designer.PrintLabel(&error)) {
                Fail(state, error);
                return;
            }
        }
    }
    // Three iterations make 3,000 labels, which the library divides by the measured time.
    state.counters["labels/s"] = benchmark::Counter(double(kLabels) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    SetOsPrinterFactory({});
    SetLabelOutput({});
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    OnEachEngine("OsPrinterPdf_1000Labels", osPrinterToPdf).Iterations(3);
}
