// The large demonstration register for benchmarks: built once per process and
// engine (SQLite file in a temporary folder, or a PostgreSQL database that is
// dropped by ReleaseBenchmarkDatabases()).
#pragma once

#include "core/Connection.h"

#include <benchmark/benchmark.h>
#include <QProcess>
#include <functional>
#include <memory>
#include <vector>

namespace temvora::test {

// A warm connection to a register of assetCount assets; nullptr (and the
// benchmark skipped with the reason) when it cannot be built.
ConnectionPtr BenchmarkDatabase(benchmark::State& state, Engine engine, int assetCount);
// The engines to measure: SQLite, and PostgreSQL when a server is configured.
std::vector<std::pair<Engine, const char*>> BenchmarkEngines();
// One pass of the raw driver over a query: every value of every row read from a
// forward-only QSqlQuery. False (and the benchmark skipped) when the query fails
// or does not give expectedRows rows.
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, int expectedRows);
// The same for a statement with "?" placeholders and their values.
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, const QVariantList& values,
                  int expectedRows);
// Drops the server databases; call before the application ends.
void ReleaseBenchmarkDatabases();

// --- measuring in a fresh process ------------------------------------------------------
// A first read in a new process pays for memory the process has never used; a
// warm benchmark loop does not. A fresh-process benchmark runs this program again
// for one job on the database of the warm run and reads back what it measured.

struct FreshRun {
    bool ok = false;
    double seconds = 0;    // the job itself, connecting excluded
    double peakBytes = 0;  // resident memory at its peak during the job, above the start
    double textBytes = 0;  // the UTF-8 size of the values the job read, as text
    QString error;
};

// Parent side: runs this program with the job and the connection, once.
FreshRun RunFreshProcess(const QString& job, const ConnectionSettings& settings);
// The same in two steps, for several processes at once: started, then waited for.
std::unique_ptr<QProcess> StartFreshProcess(const QString& job, const ConnectionSettings& settings);
FreshRun FinishFreshProcess(QProcess& process);
// Reports the runs of a fresh-process benchmark: the time of each run as the
// iteration time (the benchmark uses manual time), and the peak memory and text
// size of the last run as counters (MB, and their ratio).
void RunFreshIterations(benchmark::State& state, const QString& job, const ConnectionPtr& conn);

// Child side, first thing in main: when the command line asks for a job, opens
// the connection, resets the peak-memory mark, runs the job, prints the result
// and returns true with *exitCode set; otherwise returns false.
using FreshJob = std::function<bool(const QString& job, const ConnectionPtr& conn, FreshRun* result)>;
bool RunFreshProcessJob(int argc, char** argv, const FreshJob& run, int* exitCode);
// Resident memory above the mark set when the job started (bytes).
double PeakMemoryGrowth();
// One pass of the raw driver over a query, timed, in a fresh-process job; the
// text size of the values is counted in a second, untimed pass.
bool FreshRawQuery(Connection& conn, const QString& sql, FreshRun* result);

} // namespace temvora::test
