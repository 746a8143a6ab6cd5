// What the benchmarks measure on and against: the demonstration-shaped register of
// N assets on either engine (built once per process, or kept on the server between
// runs for the scale benchmark), the raw reads and writes a program path is
// compared with, and the measuring of a job in a fresh process.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <benchmark/benchmark.h>
#include <QProcess>
#include <functional>
#include <memory>
#include <vector>

namespace temvora::bench {

// --- failing a benchmark --------------------------------------------------------------

// Skips the benchmark with the message; returns false, so a check reads
// "if (!ok) return Fail(state, why);".
bool Fail(benchmark::State& state, const QString& message);
// The same with the connection's last error.
bool Fail(benchmark::State& state, const Connection& conn);

// --- the registers ---------------------------------------------------------------------

// The engines to measure, with the names that end each case's name: SQLite, and
// PostgreSQL when a server is configured (TEMVORA_TEST_PGHOST and the rest).
std::vector<std::pair<Engine, const char*>> Engines();

// A warm connection to a register of assetCount assets, built once per process
// and engine (a SQLite file in a temporary folder, or a server database dropped at
// the end of the program); nullptr, and the benchmark skipped, when it cannot be
// built.
ConnectionPtr Database(benchmark::State& state, Engine engine, int assetCount);
// The same with a set-up of its own, run once per register and name (rows a
// benchmark adds to the register); nullptr, and the benchmark skipped with the
// connection's error, when the set-up fails.
using SetUp = std::function<bool(Connection&)>;
ConnectionPtr Database(benchmark::State& state, Engine engine, int assetCount, const char* setUpName,
                       const SetUp& setUp);

// The register as the program's main connection: MainConnection and IsAccess set
// together, as the program sets them when it logs on.
ConnectionPtr MainRegister(benchmark::State& state, Engine engine, int assetCount);
ConnectionPtr MainRegister(benchmark::State& state, Engine engine, int assetCount, const char* setUpName,
                           const SetUp& setUp);

// A register of assetCount assets on the PostgreSQL server that outlives the
// program: built once under a fixed name (which takes a while for a million
// assets) and built again only when the schema scripts or the count changed.
// Every program measures on a copy of it, dropped at its end, so what a run
// writes never reaches the next one.
ConnectionPtr KeptServerRegister(benchmark::State& state, int assetCount);

// A set-up: no depreciation posted from the current month on, as an import or a
// new asset needs (the sample registers are posted up to a month of their own).
bool OpenCurrentMonth(Connection& conn);

// Drops the server databases of this process; the shared main calls it before the

// application ends.
void ReleaseDatabases();

// --- raw baselines ---------------------------------------------------------------------

// One pass of the engine's own library over a query (SQLite's statements, libpq
// in single-row mode): every value of every row read as the library holds it. False (and the benchmark skipped) when the query fails
// or does not give expectedRows rows.
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, int expectedRows);
// The same pass without a benchmark's state: the rows read into rows, false (and
// error) when the statement fails.
bool ReadThroughEngine(Connection& conn, const QString& sql, const QVariantList& values, int* rows, QString* error);
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, const QVariantList& values,
                  int expectedRows);
bool ReadRawQuery(benchmark::State& state, Connection& conn, const BoundStatement& statement, int expectedRows);
// The rows a statement gives, counted once before a raw baseline (-1 on failure).
int RowCount(Connection& conn, const BoundStatement& statement);
// The first column of every row of a query, as text (the ids a case works on).
QStringList ColumnTexts(Connection& conn, const QString& sql, const QVariantList& values = {});
// Rows a set-up adds: count rows of table, the values of row i from row(i), sent
// by the program's many-row writer (the caller holds the transaction).
bool InsertRows(Connection& conn, const QString& table, const QStringList& columns, int count,
                const std::function<QVariantList(int)>& row);

// The raw write: one statement run for each row of values, in one transaction
// (SQLite takes the write lock at once, as the program's saves do). False (and
// the benchmark skipped) on the first failure.
bool RawWriteRows(benchmark::State& state, Connection& conn, const QString& sql, const std::vector<QVariantList>& rows);
// The floor of a write of many new rows: the engine's fastest way for the same
// rows, in one transaction: COPY through libpq on the server; on the file
// SQLite's own INSERT, compiled once and stepped for each row. False (and the
// benchmark skipped) on failure.
bool WriteRowsThroughEngine(benchmark::State& state, Connection& conn, const QString& table, const QStringList& columns,
                            const std::vector<QVariantList>& rows);
// The rows a case wrote, read back for a raw write of the same rows: the values
// of columns of the rows of table that where selects.
std::vector<QVariantList> ReadRows(Connection& conn, const QString& table, const QStringList& columns, const QString& where);
// The INSERT of those columns, a "?" for each.
QString InsertStatement(const QString& table, const QStringList& columns);

// The raw form of one counter draw: the T_SysNo row of key read locked and
// advanced by a relative update.
bool RawCounterDraw(Connection& conn, const QString& key);
// Runs work in a transaction that is rolled back afterwards, so the register
// keeps its size from pass to pass; false (and the benchmark skipped with the
// error work gives) when it fails.
bool InRolledBack(benchmark::State& state, Connection& conn, const std::function<bool(QString* error)>& work);
// Runs work with the timing paused (the clean-up between passes); false, and the
// benchmark skipped with what, when work fails.
bool Untimed(benchmark::State& state, const std::function<bool()>& work, const char* what = "the clean-up failed");

// --- measuring in a fresh process ------------------------------------------------------
// A first read in a new process pays for memory the process has never used; a
// warm benchmark loop does not. A fresh-process benchmark runs this program again
// for one job on the database of the warm run and reads back what it measured.

struct FreshRun {
    bool ok = false;
    double seconds = 0;    // the job itself, connecting excluded
    double peakBytes = 0;  // resident memory at its peak during the job, above the start
    double heldBytes = 0;  // resident memory still held when the job ended, above the start
    double textBytes = 0;  // the UTF-8 size of the values the job read, as text
    QString error;
};

// Parent side: runs this program with the job, once; with settings the job gets a
// connection to that database, without them none.
FreshRun RunFreshProcess(const QString& job, const ConnectionSettings* settings);
// The same in two steps, for several processes at once: started, then waited for.
std::unique_ptr<QProcess> StartFreshProcess(const QString& job, const ConnectionSettings* settings);
FreshRun FinishFreshProcess(QProcess& process);
// Reports the runs of a fresh-process benchmark: the time of each run as the
// iteration time (the benchmark uses manual time), and the peak memory and text
// size of the last run as counters (MB, and their ratio).
void RunFreshIterations(benchmark::State& state, const QString& job, const ConnectionPtr& conn);

// Child side: the job a fresh process runs (conn is null for a job without a
// database); true when it succeeded, with *result filled.
using FreshJob = std::function<bool(const QString& job, const ConnectionPtr& conn, FreshRun* result)>;
// Run by the shared main first: when the command line asks for a job, runs it,
// prints the result and returns true with *exitCode set; otherwise returns false.
bool RunFreshProcessJob(int argc, char** argv, const FreshJob& run, int* exitCode);
// Resident memory above the mark set when the job started (bytes).
double PeakMemoryGrowth();
double HeldMemoryGrowth();
// Sets the mark again, after a job's untimed set-up (a form made before the work
// it measures), and starts the peak from there.
void MarkJobStart();
// One pass of the raw driver over a query, timed, in a fresh-process job; the
// text size of the values is counted in a second, untimed pass.
bool FreshRawQuery(Connection& conn, const QString& sql, FreshRun* result);

} // namespace temvora::bench
