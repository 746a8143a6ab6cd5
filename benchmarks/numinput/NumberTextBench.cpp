// The rewrite of a pasted text grows with the text, not faster: 5,000 and 10,000
// characters, against one plain scan of the same text.
#include "BenchRun.h"
#include "numinput/NumberText.h"

using namespace temvora::numinput;

namespace {

// A worst case for the rewrite: minus signs and points scattered through digits.
QString PastedText(int length)
{
    QString s;
    s.reserve(length);
    s += QLatin1Char('-');
    for (int i = 1; i < length; ++i)
        s += QLatin1Char(i % 7 == 0 ? '.' : i % 11 == 0 ? '-' : char('0' + i % 10));
    return s;
}

void BM_Normalise(benchmark::State& state)
{
    const QString text = PastedText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NormaliseNumberText(text));
}

void BM_PlainScan(benchmark::State& state)
{
    const QString text = PastedText(int(state.range(0)));
    for (auto _ : state) {
        int points = 0;
        for (QChar c : text)
            points += c == QLatin1Char('.');
        benchmark::DoNotOptimize(points);
    }
}

} // namespace

// Targets: 10,000 characters within 2.3 times 5,000 (linear), and within 20 times
// one plain scan of the same text.
void temvora::bench::RegisterBenchmarks()
{
    const Cases scan = Case("BM_PlainScan", BM_PlainScan).Arg(10000).Unit(benchmark::kMicrosecond);
    Case("BM_Normalise", BM_Normalise).Arg(5000).Arg(10000).Unit(benchmark::kMicrosecond).Growing(5000, 10000, 2.3).Within(scan, 20);
}
