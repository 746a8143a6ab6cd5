// One label of the shipped 60 x 40 mm template per iteration, the record's values
// bound and the whole stream generated: with ASCII data (every text in the
// printer's fonts; target: 10,000 ZPL labels under 1 s, so under 100 us a label),
// and with one Chinese text line, drawn by the real bitmap library each label.
#include "BenchRun.h"
#include "bitmapctl/Dotwren.h"
#include "labels/generators/LabelGenerator.h"

#include <QFile>

using namespace temvora;
using namespace temvora::labels;

namespace {

QString ShippedTemplate()
{
    QFile f(QStringLiteral(TEMVORA_SOURCE_DIR "/sql/data/07_labels.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString sql = QString::fromUtf8(f.readAll());
    const qsizetype from = sql.indexOf(QLatin1String("<TavixLabelDefine>"));
    const QString end = QStringLiteral("</TavixLabelDefine>");
    return sql.mid(from, sql.indexOf(end) + end.size() - from);
}

struct Language {
    LabelGenerator generate;
    const char* speed;
    const char* darkness;
};
const Language kLanguages[] = {{&GenerateZpl, "101.6", "15"}, {&GenerateEpl2Zebra, "50.8", "8"},
                               {&GenerateTspl203, "3", "8"},  {&GenerateTpcl, "100", "+00"}};

void Labels(benchmark::State& state, bool chinese)
{
    const Language& language = kLanguages[state.range(0)];
    QString xml = ShippedTemplate();
    LabelTemplate doc;
    if (!doc.load(xml)) {
        state.SkipWithError("no template");
        return;
    }
    // The captions in ASCII; with chinese set, the asset name stays Chinese.
    const QList<QDomElement> texts = doc.records(ObjectKind::Text);
    for (int i = 0; i < texts.size(); i += 2)
        LabelTemplate::setChild(texts[i], QStringLiteral("Content"), QStringLiteral("Item:"));
    LabelPrinterVariables printer;
    printer.PrinterSpeed = QString::fromLatin1(language.speed);
    printer.PrinterDens = QString::fromLatin1(language.darkness);
    const std::vector<PictureMetrics> pictures;
    Dotwren dotwren;
    QStringList values(22);
    values[7] = QStringLiteral("Finance");
    values[9] = QStringLiteral("Store 3");
    qint64 n = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        values[0] = QStringLiteral("A%1").arg(n, 10, 10, QLatin1Char('0'));
        values[2] = chinese ? QStringLiteral("笔记本电脑%1").arg(n % 100) : QStringLiteral("Laptop %1").arg(n % 100);
        doc.bindAll(values);
        const LabelJob job = language.generate({doc, printer, pictures, dotwren});
        if (!job.ok()) {
            state.SkipWithError(job.message.toStdString().c_str());
            break;
        }
        bytes += job.bytes.size();
        benchmark::DoNotOptimize(job.bytes.data());
        ++n;
    }
    state.SetBytesProcessed(bytes);
}

void BM_AsciiLabel(benchmark::State& state)
{
    Labels(state, false);
}

void BM_ChineseLineLabel(benchmark::State& state)
{
    Labels(state, true);
}

} // namespace

// Argument: 0 ZPL, 1 EPL2, 2 TSPL, 3 TEC TPCL. 10,000 ZPL labels with ASCII data
// within a second: 100 us a label.
void temvora::bench::RegisterBenchmarks()
{
    Case("BM_AsciiLabel", BM_AsciiLabel).DenseRange(0, 3).Unit(benchmark::kMicrosecond).Under(100e-6, 0);
    Case("BM_ChineseLineLabel", BM_ChineseLineLabel).DenseRange(0, 3).Unit(benchmark::kMicrosecond);
}
