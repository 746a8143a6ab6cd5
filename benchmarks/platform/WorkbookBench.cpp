// Reading hostile workbooks: each read runs in a child process of its own, and its
// wall time and peak resident memory are taken from the child alone as
// /usr/bin/time reports them (wait4's rusage), so earlier reads in this process do
// not count. The target: every such workbook refused within 5 s and 300 MB.
//   lyingcell.xlsx  a sheet part claiming 200,000,000 bytes (under the part limit)
//                   that inflates to 1 GB of blanks inside one cell's text
//   lying.xlsx      a part claiming 400 bytes that inflates to 300 MB
//   bomb.xlsx       a part honestly claiming 300 MB (over the part limit)
//   longcell.xlsx   an ordinary small workbook with one cell a character too long
#include "platform/Workbook.h"

#include <QString>
#include "BenchRun.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace temvora;

namespace {

const char* const kFixtures[] = {"lyingcell.xlsx", "lying.xlsx", "bomb.xlsx", "longcell.xlsx"};

void readHostile(benchmark::State& state)
{
    const char* name = kFixtures[state.range(0)];
    state.SetLabel(name);
    const QString path = QStringLiteral(TEMVORA_WORKBOOK_FIXTURES "/") + QLatin1String(name);
    double peakMb = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            SheetData sheet;
            QString error;
            // A refusal is the expected outcome; a sheet read is a failure here.
            const bool read = ReadWorkbookSheet(path, QStringLiteral("Sheet1"), &sheet, &error);
            ::_exit(!read && !error.isEmpty() ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the read was not refused");
            return;
        }
        seconds = std::max(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["max_s"] = seconds;
}
} // namespace

// Any workbook is refused within 5 s and under 300 MB resident, whatever its
// parts claim.
void temvora::bench::RegisterBenchmarks()
{
    Case("readHostile", readHostile)
        .DenseRange(0, 3)
        .Iterations(3)
        .Under(5)
        .CounterAtMost("peak_MB", 300);
}
