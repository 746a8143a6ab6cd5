// How a benchmark program is put together: the shared main (application object,
// offscreen platform, a private program folder, message boxes answered, fresh-
// process jobs, the registers dropped at the end) calls RegisterBenchmarks(),
// which the program defines and which registers its cases with the targets they
// are written in:
//
//   void temvora::bench::RegisterBenchmarks()
//   {
//       const Cases raw = OnEachEngine("RawView_100k", rawView).MinTime(2);
//       OnEachEngine("Calculate_100k", calculation).MinTime(2).Within(raw, 2);
//   }
//
// Every target is printed as a line once both sides have run, the ratio is a
// counter of the measured case where its baseline ran first, and the program ends
// with the table of its targets: case, time, baseline, ratio, target, met or
// missed, or noted for a pair without a target (also appended, tab-separated, to
// the file TEMVORA_BENCH_SUMMARY names).
// The program exits 1 when a case failed to run.
//
// TEMVORA_BENCH_BRIEF=1 drops the cases' own minimum times, so a whole program
// runs in seconds with --benchmark_min_time and --benchmark_repetitions of the
// caller's choosing (scripts/bench-summary.sh).
#pragma once

#include "BenchDb.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

namespace temvora::bench {

// Defined by each benchmark program.
void RegisterBenchmarks();

// The job this program runs when it is started again as a fresh process.
void SetFreshJob(const FreshJob& job);

// Cases registered together (one per engine, or one alone), with the options and
// targets of all of them. Times are in milliseconds unless Unit() says otherwise.
class Cases {
public:
    Cases& Unit(benchmark::TimeUnit unit);
    Cases& MinTime(double seconds); // ignored in a brief run
    Cases& Iterations(benchmark::IterationCount n);
    Cases& UseRealTime();
    Cases& UseManualTime();
    Cases& Arg(int64_t value);
    Cases& DenseRange(int64_t from, int64_t to);
    Cases& ArgName(const std::string& name);
    Cases& ArgNames(const std::vector<std::string>& names);
    Cases& ArgsProduct(const std::vector<std::vector<int64_t>>& values);

    // Targets. Within: the time of each case at most times that of the same
    // engine's (and arguments') case of the baseline, or of the baselines summed.
    Cases& Within(const Cases& baseline, double times);
    Cases& Within(const std::vector<Cases>& baselines, double times);
    // The ratio to the baseline reported (a counter, a line and a row of the
    // table) where a pair has no target: what a path costs beside its raw form.
    Cases& Beside(const Cases& baseline);
    // The case with argument larger at most times the case with argument smaller
    // (the growth with the input).
    Cases& Growing(int64_t smaller, int64_t larger, double times);
    // The time of each case (each argument) at most seconds; with arg, of the
    // case with that argument only.
    Cases& Under(double seconds);
    Cases& Under(double seconds, int64_t arg);
    // The counter numerator at most times the counter denominator, in each case.
    Cases& CounterWithin(const std::string& numerator, const std::string& denominator, double times);
    // The counter at most bound, in each case.
    Cases& CounterAtMost(const std::string& counter, double bound);

    const std::vector<std::string>& names() const { return names_; }

private:
    friend Cases Case(const std::string&, const std::function<void(benchmark::State&)>&);
    friend Cases OnEachEngine(const std::string&, const std::function<void(benchmark::State&, Engine)>&);
    friend Cases OnEngine(Engine, const std::string&, const std::function<void(benchmark::State&, Engine)>&);
    friend Cases WithRawOnEachEngine(const std::string&, double, const std::function<void(benchmark::State&, Engine, bool)>&);
    void add(const std::string& name, benchmark::internal::Benchmark* b);
    std::vector<std::string> names_;
    std::vector<benchmark::internal::Benchmark*> benchmarks_;
};

// One case.
Cases Case(const std::string& name, const std::function<void(benchmark::State&)>& run);
// One case per engine measured, named name + "/" + the engine's name.
Cases OnEachEngine(const std::string& name, const std::function<void(benchmark::State&, Engine)>& run);
// The case on one engine only, named as OnEachEngine names it.
Cases OnEngine(Engine engine, const std::string& name, const std::function<void(benchmark::State&, Engine)>& run);
// A program path and its raw baseline measured by one routine, run(state, engine,
// raw): name + "_raw" and name on each engine, the path at most times its
// baseline. The options given to the result apply to both.
Cases WithRawOnEachEngine(const std::string& name, double times,
                          const std::function<void(benchmark::State&, Engine, bool raw)>& run);

// Whether this is a brief run (TEMVORA_BENCH_BRIEF=1).
bool BriefRun();

// The shared main's steps: the job of a fresh process when the command line asks
// for one (true, with *exitCode set), and the registered cases with their targets
// (the exit code: 1 when a case failed to run).
bool RunFreshJobIfAsked(int argc, char** argv, int* exitCode);
int RunRegisteredBenchmarks(int argc, char** argv);

} // namespace temvora::bench
