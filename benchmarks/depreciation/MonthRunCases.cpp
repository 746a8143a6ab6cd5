/*
 * Times one month's depreciation work for a register in which every asset is due, both through
 * DepreciationRun and as plain SQL. MakeEveryAssetDue must come first, because its month is the
 * period the measurements take and their row checks expect every asset to match. Each measurement
 * compares the lines or rows it got with the asset count and stops on a mismatch, so a pass over
 * part of the register is not reported as a fast one. The posting moves the register on by a month
 * per pass, while the UPDATE is rolled back and meets the same month each time.
 */
#include "MonthRunCases.h"

#include "register/DepreciationMonths.h"
#include "depreciation/DepreciationRun.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

namespace temvora::bench {

bool Vacuumed(Connection& conn)
{
    // PostgreSQL refuses VACUUM inside a transaction block, so callers must have committed or
    // rolled back before this.
    return !conn.isPostgres() || conn.execRaw(QStringLiteral("VACUUM tAssetsStock, tBalance"));
}

bool MakeEveryAssetDue(Connection& conn, QString* period)
{
    const std::optional<QString> next = GetNextDepreciationMonth(conn);
    if (!next)
        return false;
    *period = *next;
    // The far end month keeps assets from reaching their last month while postings advance the
    // register pass by pass.
    return conn.exec(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = ?, fDepreciationEnd = '0', "
                                    "fUseStatus = '1', fEndDepreciationTime = '2099-12'"),
                     {*period});
}

void MeasurePosting(benchmark::State& state, Connection& conn, QString period, int assets)
{
    for (auto _ : state) {
        // The calculation is redone for each month because a run posts the lines it calculated
        // itself; only the post call below is timed.
        state.PauseTiming();
        DepreciationRun run(conn, DepreciationBasis::Months);
        QString error;
        if (!run.calculate(period, &error) || run.lineCount() != assets) {
            Fail(state, QStringLiteral("the calculation of %1 gave %2 lines: %3").arg(period).arg(run.lineCount()).arg(error));
            return;
        }
        state.ResumeTiming();
        const DepreciationPostResult r = run.post(QStringLiteral("bench"), QStringLiteral("bench"));
        if (r.kind != DepreciationPostResult::Posted) {
            Fail(state, QStringLiteral("the posting failed: ") + r.error);
            return;
        }
        period = NextMonthOf(period); // every asset is due again in the next month
        if (!Untimed(state, [&] { return Vacuumed(conn); }, "the vacuum failed"))
            return;
    }
    state.SetItemsProcessed(state.iterations() * assets);
}

void MeasureSetBasedUpdate(benchmark::State& state, Connection& conn, const QString& period, int assets)
{
    // The posting's arithmetic on the months basis: the monthly amount, what is
    // left of the depreciable value when that is less or in the last month,
    // never more than a positive net value.
    const QString rest = QStringLiteral("(CAST(1 - COALESCE(fRemain, 0) AS NUMERIC) * COALESCE(fMoney, 0) - "
                                        "COALESCE(fTotalDepreciation, 0))");
    const QString left = QStringLiteral("(CASE WHEN %1 > 0 THEN ROUND(%1, 2) ELSE 0 END)").arg(rest);
    // For example, with fMoney 1000, fRemain 0.05, 940 already depreciated and 20 a month, 960
    // exceeds the ceiling of 950, so the charge is the remaining 10, or fNAV if that is positive
    // and smaller.
    const QString charge = QStringLiteral("(CASE WHEN fEndDepreciationTime <= ? OR COALESCE(fMonthDepreciation, 0) + "
                                          "COALESCE(fTotalDepreciation, 0) > (1 - COALESCE(fRemain, 0)) * "
                                          "COALESCE(fMoney, 0) THEN (CASE WHEN fNAV > 0 AND fNAV < %1 THEN fNAV ELSE %1 END) "
                                          "WHEN fNAV > 0 AND fNAV < COALESCE(fMonthDepreciation, 0) THEN fNAV "
                                          "ELSE COALESCE(fMonthDepreciation, 0) END)")
                               .arg(left);
    // The charge is pasted in twice, and both copies give the same amount because the right-hand
    // sides of an UPDATE read the row's old values.
    const QString sql = QStringLiteral(
        "UPDATE tAssetsStock SET fNextDepreciationTime = ?, "
        "fTotalDepreciation = ROUND(COALESCE(fTotalDepreciation, 0) + %1, 2), "
        "fNAV = CASE WHEN fNAV > 0 THEN ROUND(fNAV - %1, 2) ELSE fNAV END, "
        "fRemainMonth = CASE WHEN fRemainMonth > 0 THEN fRemainMonth - 1 ELSE fRemainMonth END, "
        "fDepreciationEnd = CASE WHEN fEndDepreciationTime <= ? THEN '1' ELSE fDepreciationEnd END "
        "WHERE fNextDepreciationTime = ? AND (COALESCE(fUseStatus, '') <> '3' OR fQuitDate >= ?) AND "
        "(fDepreciationEnd IS NULL OR fDepreciationEnd <> '1')").arg(charge);
    // In placeholder order: the new due month, one period for each copy of the charge, the end
    // test, the due test, then the quit date limit.
    const QVariantList values = {NextMonthOf(period), period, period, period, period,
                                 conn.dialect().dateParam(ReadMonthDate(period))};
    for (auto _ : state) {
        int rows = 0;
        if (!conn.begin() || !conn.exec(sql, values, &rows) || rows != assets) {
            // The error is read before the rollback, which could replace it.
            Fail(state, QStringLiteral("the update changed %1 rows: %2").arg(rows).arg(conn.lastError()));
            conn.rollback();
            return;
        }
        // The rollback makes the assets due in the same period again, and must precede the vacuum.
        if (!Untimed(state, [&] { return conn.rollback() && Vacuumed(conn); }, "the vacuum failed"))
            return;
    }
    state.SetItemsProcessed(state.iterations() * assets);
}

void MeasureCalculation(benchmark::State& state, const ConnectionPtr& conn, const QString& period, int assets)
{
    SpreadGrid grid;
    ReportFillOptions layout;
    layout.connection = conn;
    layout.showErrors = false;
    // The condition matches no row, so this fill only lays out the columns.
    if (!FillGridFromReportSet(grid, QStringLiteral("RS05000019"), QStringLiteral(" where 1=2"), layout).ok) {
        Fail(state, QStringLiteral("the grid definition does not load"));
        return;
    }
    for (auto _ : state) {
        // Drops the previous pass's rows, so each pass fills an empty grid.
        grid.setMaxRows(0);
        DepreciationRun run(*conn, DepreciationBasis::Months);
        QString error;
        if (!run.calculate(period, &error, &grid.sheet()) || run.lineCount() != assets) {
            Fail(state, QStringLiteral("the calculation gave %1 lines: %2").arg(run.lineCount()).arg(error));
            return;
        }
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * assets);
}

void MeasureRawView(benchmark::State& state, Connection& conn, int assets)
{
    for (auto _ : state)
        if (!ReadRawQuery(state, conn, QStringLiteral("SELECT * FROM v_AssetBalanceCalcu"), assets))
            return;
    state.SetItemsProcessed(state.iterations() * assets);
}

} // namespace temvora::bench
