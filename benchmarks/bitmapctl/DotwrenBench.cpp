// Bitmap conversions per call: a 10-character Chinese line at 72 dots drawn and
// encoded into dot rows (target under 1 ms), the same as PCX, and a 1,000 x 600
// canvas encoded as PCX and as dot rows.
#include "BenchRun.h"
#include "bitmapctl/BitmapEncoders.h"
#include "bitmapctl/Dotwren.h"

#include <QImage>
#include <QPainter>

using namespace temvora;

namespace {

const QString kLine = QStringLiteral("固定资产管理标签打印");

void BM_ChineseLineToDotRows(benchmark::State& state)
{
    Dotwren dotwren;
    for (auto _ : state) {
        BitmapResult r = dotwren.ConvTTF2IMCDOT(kLine, QStringLiteral("黑体"), 72, 1, false, false, 0, true);
        benchmark::DoNotOptimize(r.scBuf.data());
        if (!r.ok())
            state.SkipWithError("conversion failed");
    }
}

void BM_ChineseLineToPcx(benchmark::State& state)
{
    Dotwren dotwren;
    for (auto _ : state) {
        BitmapResult r = dotwren.ConvTTF2IMCPCX(kLine, QStringLiteral("黑体"), 72);
        benchmark::DoNotOptimize(r.scBuf.data());
    }
}

// A canvas with something on it: text over a grey band and stripes.
QImage LargeCanvas()
{
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int x = 0; x < 1000; x += 25)
        p.fillRect(x, 0, 10, 600, Qt::black);
    p.fillRect(0, 200, 1000, 200, QColor(100, 100, 100));
    return image;
}

void BM_LargeCanvasToPcx(benchmark::State& state)
{
    const QImage image = LargeCanvas();
    for (auto _ : state) {
        BitmapResult r = CanvasToPcx(ImageCanvas(image), false);
        benchmark::DoNotOptimize(r.scBuf.data());
    }
}

void BM_LargeCanvasToDotRows(benchmark::State& state)
{
    const QImage image = LargeCanvas();
    const int turn = int(state.range(0));
    for (auto _ : state) {
        BitmapResult r = CanvasToDotRows(ImageCanvas(image), turn, true);
        benchmark::DoNotOptimize(r.scBuf.data());
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    Case("BM_ChineseLineToDotRows", BM_ChineseLineToDotRows).Unit(benchmark::kMicrosecond).Under(1e-3);
    Case("BM_ChineseLineToPcx", BM_ChineseLineToPcx).Unit(benchmark::kMicrosecond);
    Case("BM_LargeCanvasToPcx", BM_LargeCanvasToPcx).Unit(benchmark::kMicrosecond);
    Case("BM_LargeCanvasToDotRows", BM_LargeCanvasToDotRows).Arg(0).Arg(1).Unit(benchmark::kMicrosecond);
}
