// The large demonstration register for benchmarks: built once per process and
// engine (SQLite file in a temporary folder, or a PostgreSQL database that is
// dropped by ReleaseBenchmarkDatabases()).
#pragma once

#include "core/Connection.h"

#include <benchmark/benchmark.h>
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

} // namespace temvora::test
