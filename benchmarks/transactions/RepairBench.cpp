// The repairs at scale, on SQLite and (when a server is named) PostgreSQL, over
// the 100,000-asset benchmark register with 200,000 repair records:
//   - the repair query filled with every record against the raw query of the
//     same rows;
//   - the cost totals (one row per asset) against the raw totals query;
//   - the send-scan save of 1,000 assets against its statements (counter draws,
//     inserts, state updates) run raw in one transaction.
#include "BenchRun.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "transactions/repair/RepairQuery.h"
#include "transactions/repair/RepairStore.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"

#include <QComboBox>
#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kScans = 1000;

// Two records per asset, written by two set statements.
bool ensureRecords(Connection& conn)
{
    // Each statement copies the whole asset table into tRepair, so 100,000 assets give 200,000
    // records. The prefix keeps the ids apart: asset A1 gets BR1A1 and BR2A1. The clean-up in
    // sendSave spares ids that begin with BR, so a new prefix must begin so too.
    Transaction tx(conn, Transaction::Immediate);
    const QString add = QStringLiteral(
        "INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult, fUserName, fDate, fAuditorId) "
        "SELECT %1 || fAssetId, fAssetId, %2, %3, 12.5, 'bench', '1', 'u', %4, '' FROM tAssetsStock");
    for (const char* prefix : {"'BR1'", "'BR2'"}) {
        const QString sql = add.arg(QLatin1String(prefix), conn.dialect().typedParam(QStringLiteral("timestamp")),
                                    QStringLiteral("'甲'"), conn.dialect().typedParam(QStringLiteral("date")));
        // Bound in the order in which %2 and %4 stand in the text: the timestamp first, then the
        // date.
        if (!conn.exec(sql, {conn.dialect().dateTimeParam(QDateTime(QDate(2026, 6, 1), QTime(9, 0))),
                             conn.dialect().dateParam(QDate(2026, 6, 1))}))
            return false;
    }
    return tx.commit();
}

ConnectionPtr openRecords(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, kAssets, "the repair records", ensureRecords);
}

// The expected size is counted, not assumed to be 200,000, so the checks follow what the table
// really holds.
int recordCount(Connection& conn) { return int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tRepair")).toLongLong()); }

void queryFill(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRecords(state, engine);
    if (!conn)
        return;
    const int rows = recordCount(*conn);
    RepairQueryTerms all;
    // This value and the form's combo index 2 must mean the same choice. If either narrowed the
    // query, its rows would fall short of the count of the whole table and the case would stop.
    all.result = 2;
    const BoundStatement s = RepairQueryStatement(conn->dialect(), all);
    frm_Bas_RepairQuery form;
    form.cmbfResult->setCurrentIndex(2);
    for (auto _ : state) {
        if (raw) {
            if (!ReadRawQuery(state, *conn, s.text, s.values, rows))
                return;
        } else if (!form.RunQuery() || form.fpSpread1->maxRows() != rows) {
            state.SkipWithError("the query did not list every record");
            return;
        }
    }
    state.counters["rows"] = rows;
}

// The grid's own load of the same rows, without the form: where the fill's cost lies.
void queryGridOnly(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = openRecords(state, engine);
    if (!conn)
        return;
    RepairQueryTerms all;
    all.result = 2;
    const BoundStatement s = RepairQueryStatement(conn->dialect(), all);
    SpreadGrid grid;
    for (auto _ : state) {
        QString error;
        grid.setMaxRows(0);
        // The callback fills the grid while the query is open and passes its success on; error
        // takes its message for the report.
        if (!conn->select(s.text, s.values,
                          [&](QSqlQuery& q) { return grid.bindQuery(q, SpreadModel::BindHeaders::Keep, &error); })) {
            Fail(state, error);
            return;
        }
    }
    state.counters["rows"] = grid.maxRows();
}

void totals(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRecords(state, engine);
    if (!conn)
        return;
    const BoundStatement s = RepairTotalsStatement(conn->dialect(), RepairTotalTerms{});
    // The two records of an asset count once, so 200,000 records make 100,000 groups.
    const int groups = int(conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT fAssetId) FROM tRepair")).toLongLong());
    frm_Bas_RepairTotal form;
    for (auto _ : state) {
        // The raw query must give one row per group, while the form must show one more than that,
        // groups + 1.
        if (raw) {
            if (!ReadRawQuery(state, *conn, s.text, s.values, groups))
                return;
        } else if (!form.ComputeTotals() || form.fpSpread1->maxRows() != groups + 1) {
            state.SkipWithError("the totals did not give one row per asset");
            return;
        }
    }
    state.counters["rows"] = groups;
}

// Each iteration sends the same kScans assets to repair, raw or through SaveRepairSends, then
// undoes it with the timer stopped. The register is opened without asking for the repair records,
// which the save does not need.
void sendSave(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QStringList ids = ColumnTexts(*conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' "
                                                              "ORDER BY fAssetId")
                                                   + conn->dialect().limit(kScans));
    if (ids.size() < kScans) {
        state.SkipWithError("too few assets in use");
        return;
    }
    CurrentUserName = QStringLiteral("系统管理员");
    // Part of the raw ids, so they differ between iterations: RAW1-0 to RAW1-999, then RAW2-0.
    int batch = 0;
    for (auto _ : state) {
        ++batch;
        if (raw) {
            Transaction tx(*conn, Transaction::Immediate);
            const QDateTime now = QDateTime::currentDateTime();
            bool ok = true;
            // A failing step clears ok, which ends the loop and keeps the commit from running. The
            // QVariant with a type but no value binds NULL, so fMoney is stored as NULL and not as
            // 0. The update passes over assets in state '3'.
            for (qsizetype i = 0; ok && i < ids.size(); ++i)
                ok = RawCounterDraw(*conn, QStringLiteral("tRepair"))
                     && conn->exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, "
                                                  "fResult, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, '', ?, '', '0', ?, ?, '')"),
                                   {QStringLiteral("RAW%1-%2").arg(batch).arg(i), ids[i], conn->dialect().dateTimeParam(now),
                                    QVariant(QMetaType(QMetaType::Double)), CurrentUserName,
                                    conn->dialect().dateParam(now.date())})
                     && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = ? AND fUseStatus <> '3'"),
                                   {ids[i]});
            if (!ok || !tx.commit()) {
                Fail(state, *conn);
                return;
            }
        } else {
            const RepairScanSaveResult saved = SaveRepairSends(*conn, ids);
            if (!saved.ok) {
                Fail(state, saved.error);
                return;
            }
        }
        state.PauseTiming();
        // Deletes whatever does not start with BR, which spares the records of ensureRecords when
        // they are there.
        bool reset = conn->exec(QStringLiteral("DELETE FROM tRepair WHERE fID NOT LIKE 'BR%'"));
        {
            // The state goes back to '1' because the assets were picked by it: a later case would
            // otherwise find others, or too few. One transaction avoids a commit for each of the
            // 1,000 updates.
            Transaction tx(*conn);
            for (const QString& id : ids)
                reset = reset && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1' WHERE fAssetId = ?"), {id});
            reset = reset && tx.commit();
        }
        state.ResumeTiming();
        if (!reset) {
            Fail(state, *conn);
            return;
        }
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    CurrentUserId = QStringLiteral("admin");
    WithRawOnEachEngine("RepairSendSave_1000", 2, sendSave);
    // The large fills are held to three iterations, since each pass handles 100,000 rows or more.
    WithRawOnEachEngine("RepairQuery_200000", 1.5, queryFill).Iterations(3);
    WithRawOnEachEngine("RepairTotals_100000", 1.5, totals).Iterations(3);
    // Has no raw side: its time is read against the full query case to see what the form adds to
    // the grid's load.
    OnEachEngine("RepairQuery_200000_grid_only", queryGridOnly).Iterations(3);
}
