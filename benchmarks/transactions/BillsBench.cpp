// The scrapping and transfer bills at scale, on SQLite and (when a server is
// named) PostgreSQL, over the 100,000-asset benchmark register:
//   - SaveScrapBill / SaveTransferBill of 1,000 new rows against the same
//     statements (counter draws, inserts, asset updates) run raw in one
//     transaction;
//   - the two lists filled with 1,000 bills against the raw query of their rows;
//   - a scan file of 10 readings per row loaded into bills of 1,000 and 2,000 rows
//     (the second should cost about twice the first: rows are found by a hash),
//     and the same file loaded into an emptied bill, every row coming in from the
//     register (the barcodes looked up together).
#include "BenchRun.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "transactions/scrap/ScrapBill.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/TransferBill.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kRows = 1000;
int rawBills = 0; // raw bills need numbers of their own across runs

// The benchmark register as the main connection, with the 1,000 list bills when
// withBills; nullptr (benchmark skipped) when either cannot be made.
bool ensureBills(Connection& conn);
ConnectionPtr openRegister(benchmark::State& state, Engine engine, bool withBills = false)
{
    return withBills ? MainRegister(state, engine, kAssets, "the list bills", ensureBills)
                     : MainRegister(state, engine, kAssets);
}

QStringList assetsInUse(Connection& conn, int n, int offset)
{
    return ColumnTexts(conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' AND "
                                            "fOverState = 0 ORDER BY fAssetId")
                                 + conn.dialect().limit(n + offset))
        .mid(offset);
}

// Puts the assets back as they were before a scrapping save and drops the bill.
bool resetScrapped(Connection& conn, const QStringList& ids, const QString& bill)
{
    Transaction tx(conn);
    for (const QString& id : ids)
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1', fOverState = 0, fQuitId = '', "
                                      "fQuitDate = NULL WHERE fAssetId = ?"),
                       {id}))
            return false;
    return conn.exec(QStringLiteral("DELETE FROM tAssetQuitDet WHERE fFID = ?"), {bill})
           && conn.exec(QStringLiteral("DELETE FROM tAssetQuit WHERE fID = ?"), {bill}) && tx.commit();
}

void scrapSave(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRegister(state, engine);
    if (!conn)
        return;
    const QStringList ids = assetsInUse(*conn, kRows, 0);
    if (ids.size() < kRows) {
        state.SkipWithError("too few assets in use");
        return;
    }
    ScrapBillHeader h;
    h.quitId = QStringLiteral("0000000001");
    h.date = QStringLiteral("2026-12-17");
    h.userId = QStringLiteral("admin");
    std::vector<ScrapBillRow> rows(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        rows[size_t(i)].assetId = ids[i];
        rows[size_t(i)].tick = true;
        rows[size_t(i)].cost = QStringLiteral("0");
        rows[size_t(i)].memo = QStringLiteral("新增");
    }
    for (auto _ : state) {
        QString bill;
        if (raw) {
            bill = QStringLiteral("RAW%1").arg(++rawBills);
            Transaction tx(*conn, Transaction::Immediate);
            bool ok = RawCounterDraw(*conn, QStringLiteral("tAssetQuit"))
                      && conn->exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fIsOver) "
                                                   "VALUES (?, ?, ?, ?, 0)"),
                                    {bill, h.quitId, h.date, h.userId});
            for (qsizetype i = 0; ok && i < ids.size(); ++i)
                ok = RawCounterDraw(*conn, QStringLiteral("tAssetQuitDet"))
                     && conn->exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fCost, fIsExit, fMemo) "
                                                  "VALUES (?, ?, ?, 0, 1, ?)"),
                                   {bill + QString::number(i), bill, ids[i], rows[0].memo})
                     && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fQuitId = ?, fUseStatus = '3', fOverState = 2, "
                                                  "fQuitDate = ? WHERE fAssetId = ?"),
                                   {h.quitId, conn->dialect().dateTimeParam(QDateTime::currentDateTime()), ids[i]});
            if (!ok || !tx.commit()) {
                Fail(state, *conn);
                return;
            }
        } else {
            const ScrapSaveResult saved = SaveScrapBill(*conn, h, rows);
            if (!saved.ok) {
                Fail(state, saved.error);
                return;
            }
            bill = saved.billId;
        }
        state.PauseTiming();
        const bool reset = resetScrapped(*conn, ids, bill);
        state.ResumeTiming();
        if (!reset) {
            Fail(state, *conn);
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void transferSave(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRegister(state, engine);
    if (!conn)
        return;
    const QStringList ids = assetsInUse(*conn, kRows, kRows);
    const Recordset departs = conn->query(QStringLiteral("SELECT fDepartID FROM tDepartment ORDER BY fDepartID"));
    if (ids.size() < kRows || departs.recordCount() < 2) {
        state.SkipWithError("too few assets or departments");
        return;
    }
    TransferBillHeader h;
    h.siteId = QStringLiteral("S1");
    h.moveDate = h.today = QStringLiteral("2026-12-17");
    h.userId = QStringLiteral("admin");
    int n = 0;
    for (auto _ : state) {
        h.departId = departs.textAt(++n % 2, 0);
        if (raw) {
            Transaction tx(*conn, Transaction::Immediate);
            const QString bill = QStringLiteral("RAWM%1").arg(++rawBills);
            bool ok = RawCounterDraw(*conn, QStringLiteral("tAssetMove"));
            for (qsizetype i = 0; ok && i < ids.size(); ++i) {
                const Recordset old = conn->query(QStringLiteral("SELECT fDepartId, fStoreSiteId, fKeeperId, fActiveUserId "
                                                                 "FROM tAssetsStock WHERE fAssetId = ?")
                                                      + conn->dialect().forUpdate(),
                                                  {ids[i]});
                ok = old.isOpen()
                     && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fKeeperId = ?, fStoreSiteId = ?, fDepartId = ?, "
                                                  "fActiveUserId = ? WHERE fAssetId = ? AND fUseStatus <> '3'"),
                                   {QStringLiteral(""), h.siteId, h.departId, QStringLiteral(""), ids[i]})
                     && conn->exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                                  "fOldSiteId, fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, "
                                                  "fMoveDate, fUserId, fUserName, fDate, fAuditorId) VALUES "
                                                  "(?, ?, ?, ?, ?, ?, '', ?, '', ?, ?, ?, '', ?, '')"),
                                   {bill, ids[i], h.departId, old.text(QStringLiteral("fDepartId")), h.siteId,
                                    old.text(QStringLiteral("fStoreSiteId")), old.text(QStringLiteral("fKeeperId")),
                                    old.text(QStringLiteral("fActiveUserId")), h.moveDate, h.userId, h.today});
            }
            ok = ok && conn->exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, "
                                                 "fDate, fAuditorId) VALUES (?, ?, ?, ?, '', ?, '')"),
                                  {bill, h.departId, h.moveDate, h.userId, h.today});
            if (!ok || !tx.commit()) {
                Fail(state, *conn);
                return;
            }
        } else {
            const TransferSaveResult saved = SaveTransferBill(*conn, h, ids, ids);
            if (!saved.ok) {
                Fail(state, saved.error);
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// 1,000 scrapping and 1,000 transfer bills.
bool ensureBills(Connection& conn)
{
    Transaction tx(conn);
    for (int i = 0; i < kRows; ++i) {
        const QString day = QDate(2026, 1, 1).addDays(i % 300).toString(QStringLiteral("yyyy-MM-dd"));
        if (!conn.exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, fMemo, "
                                      "fIsOver) VALUES (?, '0000000001', ?, 'admin', 'a', 'admin', 'm', ?)"),
                       {QStringLiteral("LB%1").arg(i, 6, 10, QLatin1Char('0')), day, i % 2})
            || !conn.exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, fDate, "
                                         "fAuditorId) SELECT ?, MIN(fDepartID), ?, 'admin', 'a', ?, 'admin' FROM tDepartment"),
                          {QStringLiteral("LM%1").arg(i, 6, 10, QLatin1Char('0')), day, day}))
            return false;
    }
    return tx.commit();
}

void scrapList(benchmark::State& state, Engine engine, bool raw, bool empty)
{
    ConnectionPtr conn = openRegister(state, engine, true);
    if (!conn)
        return;
    frm_Bus_AssetQuitView list;
    const int bills = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")).toInt();
    if (empty) { // what a fill costs without rows: the definition's load and the layout
        for (auto _ : state)
            FillGridFromReportSet(*list.fpSpread1, QStringLiteral("RS05000017"), QStringLiteral(" where 1=2"));
        return;
    }
    list.Search();
    // The raw read runs the very statement the list runs, with its values.
    SpreadGrid probe;
    const ReportFillResult fill = FillGridFromReportSet(
        probe, QStringLiteral("RS05000017"),
        BoundStatement(list.listCondition()).append(QStringLiteral(" order by x.fDate, x.fID")), ReportFillOptions{});
    for (auto _ : state) {
        if (raw) {
            if (!ReadRawQuery(state, *conn, fill.statement, fill.values, bills))
                return;
        } else {
            list.Search();
            if (list.fpSpread1->maxRows() != bills) {
                state.SkipWithError("wrong row count");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * bills);
}

void transferList(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openRegister(state, engine, true);
    if (!conn)
        return;
    frm_Bas_RemoveView list;
    const int bills = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetMove")).toInt();
    const BoundStatement statement = TransferListStatement({});
    for (auto _ : state) {
        if (raw) {
            if (!ReadRawQuery(state, *conn, statement.text, statement.values, bills))
                return;
        } else {
            list.ShowMoveBills();
            if (list.fpSpread->maxRows() != bills) {
                state.SkipWithError("wrong row count");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * bills);
}

// The grid's own load of the transfer list's rows, with no form around it: what
// a fill costs beyond the raw read, whoever fills.
void bareGrid(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = openRegister(state, engine, true);
    if (!conn)
        return;
    SpreadGrid grid;
    grid.setMaxCols(8);
    const BoundStatement statement = TransferListStatement({});
    for (auto _ : state) {
        QString error;
        if (!conn->select(statement.text, statement.values,
                          [&](QSqlQuery& q) { return grid.bindQuery(q, SpreadModel::BindHeaders::Keep, &error); })) {
            state.SkipWithError("fill failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.maxRows());
}

// The scans of state.range(0) assets in use, ten readings each, into the bill
// holding them, or (fresh) into the bill emptied before each load.
void scans(benchmark::State& state, Engine engine, bool fresh)
{
    const int rows = int(state.range(0));
    ConnectionPtr conn = openRegister(state, engine);
    if (!conn)
        return;
    const QStringList ids = assetsInUse(*conn, rows, 3 * kRows);
    if (ids.size() < rows) {
        state.SkipWithError("too few assets");
        return;
    }
    // A register in use has been analysed by the server since its rows came, so
    // the look-up of many barcodes at once takes the barcode index.
    if (engine == Engine::Postgres && !conn->execRaw(QStringLiteral("ANALYZE tAssetsStock"))) {
        Fail(state, *conn);
        return;
    }
    QTemporaryDir folder;
    frm_Bus_AssetQuit form;
    form.AddAssetIds(ids);
    QByteArray file;
    const int bar = form.col("dfBarCode");
    for (int pass = 0; pass < 10; ++pass)
        for (int r = 1; r <= form.fpsDetail->maxRows(); ++r)
            file += form.fpsDetail->getText(bar, r).toUtf8() + "\r\n";
    QFile out(QDir(folder.path()).filePath(QStringLiteral("Scrap.txt")));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush()) {
        state.SkipWithError("cannot write the scan file");
        return;
    }
    out.close();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            form.fpsDetail->setMaxRows(0);
            state.ResumeTiming();
        }
        if (!form.LoadQuitScanFile(QStringLiteral("Scrap.txt"), folder.path()) || form.fpsDetail->maxRows() != rows) {
            state.SkipWithError("load failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows * 10);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    CurrentUserId = QStringLiteral("admin");
    WithRawOnEachEngine("ScrapSave_1000", 2, scrapSave);
    WithRawOnEachEngine("TransferSave_1000", 2, transferSave);
    WithRawOnEachEngine("ScrapList_1000", 1.5, [](benchmark::State& s, Engine e, bool raw) { scrapList(s, e, raw, false); });
    WithRawOnEachEngine("TransferList_1000", 1.5, transferList);
    OnEachEngine("GridLoad_1000_bills", bareGrid);
    OnEachEngine("ScrapList_layout_only", [](benchmark::State& s, Engine e) { scrapList(s, e, false, true); });
    // Loads of a few to tens of milliseconds: enough of them each time that a
    // moment's load on a shared machine does not make the growth.
    OnEachEngine("ScrapScans_x10", [](benchmark::State& s, Engine e) { scans(s, e, false); })
        .Arg(1000)
        .Arg(2000)
        .Iterations(20)
        .Growing(1000, 2000, 2.2);
    OnEachEngine("ScrapScans_new_x10", [](benchmark::State& s, Engine e) { scans(s, e, true); })
        .Arg(1000)
        .Arg(2000)
        .Iterations(10)
        .Growing(1000, 2000, 2.2);
}
