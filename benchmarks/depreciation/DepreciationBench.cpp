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
#include "BenchRun.h"

#include "depreciation/DepreciationRun.h"
#include "grid/SpreadGrid.h"
#include "register/DepreciationMonths.h"
#include "reportdef/RptSetGrid.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

// The register with every asset due in the open month (in service, not ended).
ConnectionPtr dueRegister(benchmark::State& state, Engine engine, QString* period)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return nullptr;
    QString error;
    const std::optional<QString> next = GetNextDepreciationMonth(*conn, &error);
    if (!next) {
        Fail(state, QStringLiteral("no open month: ") + error);
        return nullptr;
    }
    *period = *next;
    if (!conn->exec(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = ?, fDepreciationEnd = '0', "
                                   "fUseStatus = '1', fEndDepreciationTime = '2099-12'"),
                    {*period})) {
        Fail(state, *conn);
        return nullptr;
    }
    return conn;
}

void posting(benchmark::State& state, Engine engine)
{
    QString period;
    ConnectionPtr conn = dueRegister(state, engine, &period);
    if (!conn)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        DepreciationRun run(*conn, DepreciationBasis::Months);
        QString error;
        if (!run.calculate(period, &error) || int(run.lines().size()) != kAssets) {
            Fail(state, QStringLiteral("the calculation of %1 gave %2 lines: %3").arg(period).arg(run.lines().size()).arg(error));
            return;
        }
        state.ResumeTiming();
        const DepreciationPostResult r = run.post(QStringLiteral("bench"), QStringLiteral("bench"));
        if (r.kind != DepreciationPostResult::Posted) {
            Fail(state, QStringLiteral("the posting failed: ") + r.error);
            return;
        }
        period = NextMonthOf(period); // every asset is due again in the next month
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void setBasedUpdate(benchmark::State& state, Engine engine)
{
    QString period;
    ConnectionPtr conn = dueRegister(state, engine, &period);
    if (!conn)
        return;
    const QString charge = QStringLiteral("(CASE WHEN fNAV > 0 AND fNAV < COALESCE(fMonthDepreciation, 0) THEN fNAV "
                                          "ELSE COALESCE(fMonthDepreciation, 0) END)");
    const QString sql = QStringLiteral(
        "UPDATE tAssetsStock SET fNextDepreciationTime = ?, "
        "fTotalDepreciation = ROUND(COALESCE(fTotalDepreciation, 0) + %1, 2), "
        "fNAV = CASE WHEN fNAV > 0 THEN ROUND(fNAV - %1, 2) ELSE fNAV END, "
        "fRemainMonth = CASE WHEN fRemainMonth > 0 THEN fRemainMonth - 1 ELSE fRemainMonth END, "
        "fDepreciationEnd = CASE WHEN fEndDepreciationTime <= ? THEN '1' ELSE fDepreciationEnd END "
        "WHERE fNextDepreciationTime = ? AND (COALESCE(fUseStatus, '') <> '3' OR fQuitDate >= ?) AND "
        "(fDepreciationEnd IS NULL OR fDepreciationEnd <> '1')").arg(charge);
    const QVariantList values = {NextMonthOf(period), period, period,
                                 conn->dialect().dateParam(ReadMonthDate(period))};
    for (auto _ : state) {
        int rows = 0;
        if (!conn->begin() || !conn->exec(sql, values, &rows) || rows != kAssets) {
            Fail(state, QStringLiteral("the update failed: ") + conn->lastError());
            conn->rollback();
            return;
        }
        state.PauseTiming();
        conn->rollback();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void calculation(benchmark::State& state, Engine engine)
{
    QString period;
    ConnectionPtr conn = dueRegister(state, engine, &period);
    if (!conn)
        return;
    SpreadGrid grid;
    ReportFillOptions layout;
    layout.connection = conn;
    layout.showErrors = false;
    if (!FillGridFromReportSet(grid, QStringLiteral("RS05000019"), QStringLiteral(" where 1=2"), layout).ok) {
        Fail(state, QStringLiteral("the grid definition does not load"));
        return;
    }
    for (auto _ : state) {
        grid.setMaxRows(0);
        DepreciationRun run(*conn, DepreciationBasis::Months);
        QString error;
        if (!run.calculate(period, &error, &grid.sheet()) || int(run.lines().size()) != kAssets) {
            Fail(state, QStringLiteral("the calculation failed: ") + error);
            return;
        }
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void rawView(benchmark::State& state, Engine engine)
{
    QString period;
    ConnectionPtr conn = dueRegister(state, engine, &period);
    if (!conn)
        return;
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, QStringLiteral("SELECT * FROM v_AssetBalanceCalcu"), kAssets))
            return;
    state.SetItemsProcessed(state.iterations() * kAssets);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("RawView_100k", rawView).MinTime(2);
    OnEachEngine("Calculate_100k", calculation).MinTime(2).Within(raw, 2);
    const Cases update = OnEachEngine("SetBasedUpdate_100k", setBasedUpdate).Iterations(5);
    OnEachEngine("Post_100k", posting).Iterations(5).Within(update, 3);
}
