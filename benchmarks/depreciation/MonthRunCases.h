// The monthly depreciation run as the benchmarks measure it, on a register whose
// every asset is due in the open month: the posting of a calculated month, the
// one set-based UPDATE it is held against, the calculation into the grid laid out
// by "RS05000019", and the run's view read raw. Shared by the register of 100,000
// assets on both engines and the kept registers of the scale benchmark.
#pragma once

#include "BenchRun.h"

namespace temvora::bench {

// A month's run on the server comes weeks after the last one, which the server
// has vacuumed since: the space of the rows it replaced is free again. True on
// SQLite, which has nothing to vacuum.
bool Vacuumed(Connection& conn);

// Makes every asset due in the open month (in service, not ended) and gives that
// month; false with the connection's error when it cannot.
bool MakeEveryAssetDue(Connection& conn, QString* period);

// The posting (lock, month check, back-fill, the month's rows, the advanced
// assets, the check against the calculation, commit) of one month after the
// other from period on, each month calculated outside the time and, on the
// server, vacuumed after it as the weeks between two months leave it.
void MeasurePosting(benchmark::State& state, Connection& conn, QString period, int assets);
// One UPDATE doing the posting's arithmetic on the same assets, rolled back
// (and vacuumed on the server) outside the time.
void MeasureSetBasedUpdate(benchmark::State& state, Connection& conn, const QString& period, int assets);
// The calculation of period: the selection, the lines and the rows of the grid.
void MeasureCalculation(benchmark::State& state, const ConnectionPtr& conn, const QString& period, int assets);
// v_AssetBalanceCalcu read raw.
void MeasureRawView(benchmark::State& state, Connection& conn, int assets);

} // namespace temvora::bench
