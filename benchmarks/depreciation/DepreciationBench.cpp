// The monthly depreciation run on a register of 100,000 assets, every one of them
// due in the open month, on SQLite and (when TEMVORA_TEST_PGHOST names a server)
// on PostgreSQL:
//   - the posting of a calculated month (lock, month check, back-fill, the month's
//     rows, the advanced assets, the check against the calculation, commit), one
//     month after the other, against one set-based UPDATE doing the same arithmetic
//     on the same assets (rolled back afterwards, outside the time);
//   - the calculation (the selection, the lines, the rows of the grid laid out
//     by "RS05000019"), against reading v_AssetBalanceCalcu raw.
// Targets: the posting within 3 times the UPDATE, the calculation within 2 times
// the raw read, on the same engine.
#include "MonthRunCases.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

// The register with every asset due in the open month, vacuumed after the
// update that made it so: each case's first pass meets the table as its later
// passes do, not the dead versions that update left (which the server's
// updates would otherwise step around, by a margin that depends on which case
// comes first).
ConnectionPtr dueRegister(benchmark::State& state, Engine engine, QString* period)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (conn && !(MakeEveryAssetDue(*conn, period) && Vacuumed(*conn))) {
        Fail(state, QStringLiteral("making every asset due failed: ") + conn->lastError());
        return nullptr;
    }
    return conn;
}

void posting(benchmark::State& state, Engine engine)
{
    QString period;
    if (ConnectionPtr conn = dueRegister(state, engine, &period))
        MeasurePosting(state, *conn, period, kAssets);
}

void setBasedUpdate(benchmark::State& state, Engine engine)
{
    QString period;
    if (ConnectionPtr conn = dueRegister(state, engine, &period))
        MeasureSetBasedUpdate(state, *conn, period, kAssets);
}

void calculation(benchmark::State& state, Engine engine)
{
    QString period;
    if (ConnectionPtr conn = dueRegister(state, engine, &period))
        MeasureCalculation(state, conn, period, kAssets);
}

void rawView(benchmark::State& state, Engine engine)
{
    QString period;
    if (ConnectionPtr conn = dueRegister(state, engine, &period))
        MeasureRawView(state, *conn, kAssets);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("RawView_100k", rawView).MinTime(2);
    OnEachEngine("Calculate_100k", calculation).MinTime(2).Within(raw, 2);
    const Cases update = OnEachEngine("SetBasedUpdate_100k", setBasedUpdate).Iterations(5);
    OnEachEngine("Post_100k", posting).Iterations(5).Within(update, 3);
}
