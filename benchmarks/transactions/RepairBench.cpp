// The repairs at scale, on SQLite and (when a server is named) PostgreSQL, over
// the 100,000-asset benchmark register with 200,000 repair records:
//   - the repair query filled with every record against the raw query of the
//     same rows;
//   - the cost totals (one row per asset) against the raw totals query;
//   - the send-scan save of 1,000 assets against its statements (counter draws,
//     inserts, state updates) run raw in one transaction.
#include "BenchDb.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "grid/SpreadGrid.h"
#include "transactions/repair/RepairQuery.h"
#include "transactions/repair/RepairStore.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;
constexpr int kRecords = 200000;
constexpr int kScans = 1000;

// Two records per asset, written once per database by two set statements.
bool ensureRecords(Connection& conn)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fID LIKE 'BR%'")).toLongLong() >= kRecords)
        return true;
    Transaction tx(conn, Transaction::Immediate);
    const QString add = QStringLiteral(
        "INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult, fUserName, fDate, fAuditorId) "
        "SELECT %1 || fAssetId, fAssetId, %2, %3, 12.5, 'bench', '1', 'u', %4, '' FROM tAssetsStock");
    for (const char* prefix : {"'BR1'", "'BR2'"}) {
        const QString sql = add.arg(QLatin1String(prefix), conn.dialect().typedParam(QStringLiteral("timestamp")),
                                    QStringLiteral("'甲'"), conn.dialect().typedParam(QStringLiteral("date")));
        if (!conn.exec(sql, {conn.dialect().dateTimeParam(QDateTime(QDate(2026, 6, 1), QTime(9, 0))),
                             conn.dialect().dateParam(QDate(2026, 6, 1))}))
            return false;
    }
    return tx.commit();
}

ConnectionPtr openRecords(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return nullptr;
    MainConnection = conn;
    if (!ensureRecords(*conn)) {
        state.SkipWithError(conn->lastError().toStdString().c_str());
        return nullptr;
    }
    return conn;
}

int recordCount(Connection& conn) { return int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tRepair")).toLongLong()); }

void queryFill(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRecords(state, engine);
    if (!conn)
        return;
    const int rows = recordCount(*conn);
    RepairQueryTerms all;
    all.result = 2;
    const BoundStatement s = RepairQueryStatement(conn->dialect(), all);
    frm_Bas_RepairQuery form;
    form.cmbfResult->setCurrentIndex(2);
    for (auto _ : state) {
        if (raw) {
            if (!test::ReadRawQuery(state, *conn, s.text, s.values, rows))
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
        if (!conn->select(s.text, s.values,
                          [&](QSqlQuery& q) { return grid.bindQuery(q, SpreadModel::BindHeaders::Keep, &error); })) {
            state.SkipWithError(error.toStdString().c_str());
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
    const int groups = int(conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT fAssetId) FROM tRepair")).toLongLong());
    frm_Bas_RepairTotal form;
    for (auto _ : state) {
        if (raw) {
            if (!test::ReadRawQuery(state, *conn, s.text, s.values, groups))
                return;
        } else if (!form.ComputeTotals() || form.fpSpread1->maxRows() != groups + 1) {
            state.SkipWithError("the totals did not give one row per asset");
            return;
        }
    }
    state.counters["rows"] = groups;
}

// One raw counter draw: the row locked, read and advanced.
bool rawRepairDraw(Connection& conn)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT SN_ID, SN_Index FROM T_SysNo WHERE lower(SN_TableName) = "
                                                   "lower('tRepair')") + conn.dialect().forUpdate());
    return rs.isOpen() && rs.recordCount() == 1
           && conn.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = SN_Index + 1 WHERE SN_ID = ?"),
                        {rs.value(QStringLiteral("SN_ID"))});
}

void sendSave(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return;
    MainConnection = conn;
    QStringList ids;
    const Recordset rs = conn->query(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' ORDER BY fAssetId")
                                     + conn->dialect().limit(kScans));
    for (int r = 0; r < rs.recordCount(); ++r)
        ids << rs.textAt(r, 0);
    if (ids.size() < kScans) {
        state.SkipWithError("too few assets in use");
        return;
    }
    CurrentUserName = QStringLiteral("系统管理员");
    int batch = 0;
    for (auto _ : state) {
        ++batch;
        if (raw) {
            Transaction tx(*conn, Transaction::Immediate);
            const QDateTime now = QDateTime::currentDateTime();
            bool ok = true;
            for (qsizetype i = 0; ok && i < ids.size(); ++i)
                ok = rawRepairDraw(*conn)
                     && conn->exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, "
                                                  "fResult, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, '', ?, '', '0', ?, ?, '')"),
                                   {QStringLiteral("RAW%1-%2").arg(batch).arg(i), ids[i], conn->dialect().dateTimeParam(now),
                                    QVariant(QMetaType(QMetaType::Double)), CurrentUserName,
                                    conn->dialect().dateParam(now.date())})
                     && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = ? AND fUseStatus <> '3'"),
                                   {ids[i]});
            if (!ok || !tx.commit()) {
                state.SkipWithError(conn->lastError().toStdString().c_str());
                return;
            }
        } else {
            const RepairScanSaveResult saved = SaveRepairSends(*conn, ids);
            if (!saved.ok) {
                state.SkipWithError(saved.error.toStdString().c_str());
                return;
            }
        }
        state.PauseTiming();
        bool reset = conn->exec(QStringLiteral("DELETE FROM tRepair WHERE fID NOT LIKE 'BR%'"));
        {
            Transaction tx(*conn);
            for (const QString& id : ids)
                reset = reset && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1' WHERE fAssetId = ?"), {id});
            reset = reset && tx.commit();
        }
        state.ResumeTiming();
        if (!reset) {
            state.SkipWithError(conn->lastError().toStdString().c_str());
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path());
    CurrentUserId = QStringLiteral("admin");
    SetMessageHandler([](const MessageRequest&) { return MsgResult::Ok; });
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        for (bool raw : {false, true}) {
            const std::string kind = raw ? "_raw" : "";
            benchmark::RegisterBenchmark(("RepairSendSave_1000" + kind + suffix).c_str(), sendSave, engine, raw)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("RepairQuery_200000" + kind + suffix).c_str(), queryFill, engine, raw)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            benchmark::RegisterBenchmark(("RepairTotals_100000" + kind + suffix).c_str(), totals, engine, raw)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
        benchmark::RegisterBenchmark(("RepairQuery_200000_grid_only" + suffix).c_str(), queryGridOnly, engine)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
