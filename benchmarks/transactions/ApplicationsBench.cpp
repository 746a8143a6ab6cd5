// Applications at scale, on SQLite and (when a server is named) PostgreSQL, over
// the 100,000-asset benchmark register:
//   - executing an audited application of 1,000 assets, each kind, against the
//     same statements run raw in one transaction (gate read, bill numbers, bill
//     header and rows, asset updates, the guarded mark);
//   - each list filled with 10,000 applications against the raw query of the
//     same rows.
#include "BenchRun.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "transactions/applications/ApplyForms.h"

#include <QComboBox>
#include <QDateTime>
#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

// Passed to MainRegister by both benchmark bodies, so the execution and list runs ask for a
// register of the same size.
constexpr int kAssets = 100000;
// The benchmark names spell out 1000 and 10000 as text, so a change to this constant or the next
// leaves the reported names behind unless they are changed with it.
constexpr int kRows = 1000;
constexpr int kApplications = 10000;

// The order by fAssetId makes the limit pick the same assets from run to run, as long as their use
// status is back at '1'. Fewer than kRows may come back, so the caller has to check the size.
QStringList benchAssets(Connection& conn)
{
    return ColumnTexts(conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' ORDER BY fAssetId")
                                 + conn.dialect().limit(kRows));
}

// Saves the application through the program's own SaveApplication, then sets the audit state by a
// direct update. Returns the new application's id; on failure it returns an empty string and puts
// the reason in *error, so callers test the id for emptiness.
QString fileAudited(Connection& conn, ApplyKind kind, const QStringList& ids, QString* error)
{
    ApplyHeader h;
    h.userId = QStringLiteral("admin");
    h.userName = QStringLiteral("系统管理员");
    h.date = QStringLiteral("2026-12-01");
    h.quitId = QStringLiteral("Q1");
    h.person = QStringLiteral("王五");
    h.departmentName = QStringLiteral("财务部");
    h.departId = QStringLiteral("D2");
    h.siteId = QStringLiteral("S2");
    h.shop = QStringLiteral("维修站");
    // One row per asset id, in the same order. The cost of 1 is also what the raw scrapping rows
    // write as fCost.
    std::vector<ApplyRow> rows(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        rows[size_t(i)].assetId = ids[i];
        rows[size_t(i)].cost = QStringLiteral("1");
    }
    const ApplySaveResult saved = SaveApplication(conn, kind, h, rows);
    if (!saved.ok) {
        *error = saved.error;
        return QString();
    }
    // Execution starts from state '1': the closing update in rawExecute matches only that state.
    // The table name goes in through arg() because SQL cannot bind an identifier, while the id is
    // bound as a value.
    if (!conn.exec(QStringLiteral("UPDATE %1 SET fState = '1', fAuditorId = 'admin' WHERE fID = ?")
                       .arg(QLatin1String(ApplyTablesOf(kind).header)),
                   {saved.id})) {
        *error = conn.lastError();
        return QString();
    }
    return saved.id;
}

// The statements an execution of the kind runs, without the store around them.
bool rawExecute(Connection& conn, ApplyKind kind, const QString& id, int batch)
{
    const ApplyTables& t = ApplyTablesOf(kind);
    const Dialect& d = conn.dialect();
    // The immediate form takes SQLite's write lock at the start, so the reads below and the writes
    // after them belong to one writer and no lock upgrade can fail halfway.
    Transaction tx(conn, Transaction::Immediate);
    const Recordset head = conn.query(QStringLiteral("SELECT * FROM %1 WHERE fID = ?").arg(QLatin1String(t.header)) + d.forUpdate(),
                                      {id});
    // The cases below read these columns by position: 0 is the application row's own id, 1 the
    // asset, 2 the barcode, 3 the use status. The left join keeps an application row even when its
    // asset is not in the register.
    const Recordset rows = conn.query(QStringLiteral("SELECT d.fID, d.fAssetId, a.fBarCode, a.fUseStatus FROM %1 d LEFT JOIN "
                                                     "tAssetsStock a ON a.fAssetId = d.fAssetId WHERE d.%2 = ? ORDER BY d.fID")
                                          .arg(QLatin1String(t.rows), QLatin1String(t.rowLink)),
                                      {id});
    // Leaves before the first write, so a failed read has changed nothing.
    if (!head.isOpen() || !rows.isOpen())
        return false;
    // The register outlives the program: the bill numbers take the run's own mark.
    static const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    // Row ids append the row number to this prefix, and the dash after the batch keeps them apart:
    // batch 1 row 23 ends in "1-23" and batch 12 row 3 in "12-3", where without it both would end
    // in "123".
    const QString bill = QStringLiteral("RAW%1-%2-").arg(run).arg(batch);
    bool ok = true;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    switch (kind) {
    case ApplyKind::Quit:
        // The count by fMemo only has to be readable; its value decides nothing here. The bill
        // header then stores the application's id in fMemo, the column that count searches. As in
        // every case below, the && chain stops at the first statement that fails.
        ok = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fMemo = ?"), {id}).isValid() && RawCounterDraw(conn, QStringLiteral("tAssetQuit"))
             && conn.exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fUserName, fAuditorId, fMemo, fIsOver) "
                                         "VALUES (?, 'Q1', ?, 'admin', 'u', 'admin', ?, 1)"),
                          {bill, today, id});
        // For each asset a counter draw, the asset update and the detail row. The update's
        // condition on fUseStatus leaves an asset alone that is already at '3'.
        for (int r = 0; ok && r < rows.recordCount(); ++r) {
            int affected = 0;
            ok = RawCounterDraw(conn, QStringLiteral("tAssetQuitDet"))
                 && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fQuitId = 'Q1', fUseStatus = '3', fQuitDate = ?, fOverState = 2 "
                                             "WHERE fAssetId = ? AND fUseStatus <> '3'"),
                              {d.dateTimeParam(QDateTime::currentDateTime()), rows.textAt(r, 1)}, &affected)
                 && conn.exec(QStringLiteral("INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fCost, fIsExit, fMemo) VALUES (?, ?, ?, 1, 1, '新增')"),
                              {bill + QString::number(r), bill, rows.textAt(r, 1)});
        }
        break;
    case ApplyKind::Lend:
        // Two draws, as the lending header carries two numbers: its own fID, the prefix with "H",
        // and fLendID, the bare prefix, which the report rows repeat in fLendList. The header
        // names only the first row's asset.
        ok = RawCounterDraw(conn, QStringLiteral("tLendList")) && RawCounterDraw(conn, QStringLiteral("tLendReport"))
             && conn.exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, "
                                         "fReturnFlag, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, 'p', ?, NULL, 0, 'u', ?, '')"),
                          {bill + QStringLiteral("H"), bill, rows.textAt(0, 1), d.dateParam(QDate::currentDate()),
                           d.dateParam(QDate::currentDate())});
        // The count of open loans is run for its cost and only has to be readable. COALESCE is
        // needed in the asset update because a NULL fStatusFlag compared with '2' is not true in
        // SQL, so such an asset would otherwise be missed.
        for (int r = 0; ok && r < rows.recordCount(); ++r)
            ok = RawCounterDraw(conn, QStringLiteral("tLendReport"))
                 && conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tLendReport o WHERE o.fAssetId = ? AND o.fReturnFlag = 0"),
                                {rows.textAt(r, 1)})
                        .isValid()
                 && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = ? AND "
                                             "COALESCE(fStatusFlag, '') <> '2'"),
                              {rows.textAt(r, 1)})
                 && conn.exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fLendDate, fPerson, "
                                             "fDepartmentName, fReturnPlanDate, fReturnFlag, fUserName, fDate) VALUES "
                                             "(?, ?, ?, ?, ?, 'p', 'd', NULL, 0, 'u', ?)"),
                              {bill + QString::number(r), bill, rows.textAt(r, 1), rows.textAt(r, 2),
                               d.dateParam(QDate::currentDate()), d.dateParam(QDate::currentDate())});
        break;
    case ApplyKind::Move:
        ok = RawCounterDraw(conn, QStringLiteral("tAssetMove"))
             && conn.exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, fDate, fAuditorId) "
                                         "VALUES (?, 'D2', ?, 'admin', 'u', ?, 'admin')"),
                          {bill, today, today});
        for (int r = 0; ok && r < rows.recordCount(); ++r) {
            // Has to come before the update, which overwrites these four fields: the tMoveList row
            // below records the old values beside the new ones. They are taken by position, 0 to 3
            // being department, site, keeper and active user.
            const Recordset old = conn.query(QStringLiteral("SELECT fDepartId, fStoreSiteId, fKeeperId, fActiveUserId FROM "
                                                            "tAssetsStock WHERE fAssetId = ?") + d.forUpdate(),
                                             {rows.textAt(r, 1)});
            ok = old.isOpen()
                 && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fKeeperId = '', fStoreSiteId = 'S2', fDepartId = 'D2', "
                                             "fActiveUserId = '' WHERE fAssetId = ? AND fUseStatus <> '3'"),
                              {rows.textAt(r, 1)})
                 && conn.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, fOldSiteId, "
                                             "fKeeperId, fOldKeeperId, fActiveUserId, fOldActiveUserId, fMoveDate, fUserId, "
                                             "fUserName, fDate, fAuditorId) VALUES (?, ?, 'D2', ?, 'S2', ?, '', ?, '', ?, ?, "
                                             "'admin', 'u', ?, 'admin')"),
                              {bill, rows.textAt(r, 1), old.text(0), old.text(1), old.text(2), old.text(3), today, today});
        }
        break;
    case ApplyKind::Repair:
        // There is no bill header for this kind: each application row gets a tRepair record of its
        // own, and that record's id is written back into the row's fBillId. This is the one case
        // that uses column 0 of the rows.
        for (int r = 0; ok && r < rows.recordCount(); ++r)
            ok = RawCounterDraw(conn, QStringLiteral("tRepair"))
                 && conn.exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult, "
                                             "fUserName, fDate, fAuditorId) VALUES (?, ?, ?, 's', 0, '', '0', 'u', ?, 'admin')"),
                              {bill + QString::number(r), rows.textAt(r, 1), d.dateTimeParam(QDateTime::currentDateTime()),
                               d.dateParam(QDate::currentDate())})
                 && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = ? AND fUseStatus <> '3'"),
                              {rows.textAt(r, 1)})
                 && conn.exec(QStringLiteral("UPDATE tAssetRepairApplyDet SET fBillId = ? WHERE fID = ?"),
                              {bill + QString::number(r), rows.textAt(r, 0)});
        break;
    }
    // Moves the application from '1' to '2' as the last write, in the same transaction as the
    // bills, so the mark and the bills are committed together.
    ok = ok && conn.exec(QStringLiteral("UPDATE %1 SET fState = '2', fTransactorId = 'admin', fTransactor = 'u' WHERE fID = ? "
                                        "AND fState = '1'")
                             .arg(QLatin1String(t.header)),
                         {id});
    // The commit is reached only when every statement before it succeeded.
    return ok && tx.commit();
}

// Puts the benchmark's assets back as they were before an execution.
bool resetAssets(Connection& conn, ApplyKind kind, const QStringList& ids)
{
    Transaction tx(conn);
    // Closes every open loan in the register, not just those of the ids given, so the open-loan
    // count of the next lending finds none.
    bool ok = conn.exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 1 WHERE fReturnFlag = 0"));
    for (const QString& id : ids)
        ok = ok && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '1', fOverState = 0, fStatusFlag = '1', "
                                            "fDepartId = 'D1', fStoreSiteId = 'S1' WHERE fAssetId = ?"),
                             {id});
    (void)kind;
    // The kind plays no part: one update sets the fields for all four, so the same call serves
    // before the first iteration and after each one. Department and site go back to D1 and S1,
    // which makes the next move to D2 and S2 a real change.
    return ok && tx.commit();
}

// Each iteration files a fresh application, executes it and resets the assets, with only the
// execution timed. A new application is needed each time because executing one takes it out of
// state '1'.
void execute(benchmark::State& state, Engine engine, ApplyKind kind, bool raw)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QStringList ids = benchAssets(*conn);
    // The reset before the loop clears loans, flags and locations that an earlier run may have
    // left on these assets, so the first iteration starts like the later ones.
    if (ids.size() < kRows || !resetAssets(*conn, kind, ids)) {
        state.SkipWithError("too few assets in use");
        return;
    }
    static int batch = 0; // counts on over the repetitions: each bill number is new
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        const QString id = fileAudited(*conn, kind, ids, &error);
        // Timing resumes before the id is checked, so the error exit also leaves with the timer
        // running; the reset below keeps the same order.
        state.ResumeTiming();
        if (id.isEmpty()) {
            Fail(state, error);
            return;
        }
        if (raw) {
            if (!rawExecute(*conn, kind, id, ++batch)) {
                Fail(state, *conn);
                return;
            }
        } else {
            const ApplyExecuteResult r = ExecuteApplication(*conn, kind, id);
            // A skipped asset counts as a failure even when the execution itself succeeded, since
            // it would have done less work than the raw run it is compared with.
            if (!r.ok || !r.skipped.isEmpty()) {
                Fail(state, r.ok ? QStringLiteral("assets passed over") : r.error);
                return;
            }
        }
        state.PauseTiming();
        const bool reset = resetAssets(*conn, kind, ids);
        state.ResumeTiming();
        if (!reset) {
            Fail(state, *conn);
            return;
        }
    }
}

// 10,000 applications of the kind, written once per database by one statement.
bool ensureApplications(Connection& conn, ApplyKind kind)
{
    const ApplyTables& t = ApplyTablesOf(kind);
    const QString header = QLatin1String(t.header);
    // Counts only the rows written here, known by their BA prefix, and returns without writing
    // when they are present. arg() replaces a percent sign only when a digit follows, so the LIKE
    // wildcard survives.
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fID LIKE 'BA%'").arg(header)).toLongLong() >= kApplications)
        return true;
    Transaction tx(conn, Transaction::Immediate);
    // The asset ids serve as a ready source of 10,000 distinct keys: asset X gives application
    // BAX. Only headers are written, with no detail rows. Being one statement in one transaction,
    // it leaves all of them or none, so a later run does not meet half a set and insert the same
    // ids again.
    const bool ok = conn.exec(QStringLiteral("INSERT INTO %1 (fID, fUserId, fUserName, fDate, fMemo, fState) SELECT 'BA' || fAssetId, "
                                             "'admin', '系统管理员', %2, 'bench', '1' FROM tAssetsStock WHERE fAssetId IN "
                                             "(SELECT fAssetId FROM tAssetsStock ORDER BY fAssetId%3)")
                                  .arg(header, conn.dialect().typedParam(QStringLiteral("date")), conn.dialect().limit(kApplications)),
                              {conn.dialect().dateParam(QDate(2026, 6, 1))});
    return ok && tx.commit();
}

// Times one of three ways to load the same rows: the bare grid, the raw query or the list form.
// gridOnly is tested first, so raw has no effect when it is set.
void listFill(benchmark::State& state, Engine engine, ApplyKind kind, bool raw, bool gridOnly)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    if (!ensureApplications(*conn, kind)) {
        Fail(state, *conn);
        return;
    }
    // Counts the whole table instead of using kApplications, because applications filed by the
    // execution benchmark can be in it too and the list shows them as well.
    const int rows = int(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ApplyTablesOf(kind).header)))
                             .toLongLong());
    ApplyListForm form(kind, nullptr);
    SpreadGrid probe;
    // Indexed by the numeric value of the kind, so the keys must stand in the order of the
    // ApplyKind enumerators. A further kind needs its key here, or the index runs past the end.
    static const char* const keys[] = {"RS05000049", "RS05000051", "RS05000054", "RS05000055"};
    // Filled once outside the timing to obtain the statement and values that belong to the form's
    // own search condition; the raw and grid-only loops then run exactly these.
    const ReportFillResult fill =
        FillGridFromReportSet(probe, QLatin1String(keys[int(kind)]), form.searchCondition(), ReportFillOptions{});
    for (auto _ : state) {
        if (gridOnly) {
            // The grid's own load of the same rows, without the list: where the fill's cost lies.
            QString error;
            // Empties the grid so that each iteration loads from nothing and not over the rows of
            // the one before.
            probe.setMaxRows(0);
            if (!conn->select(fill.statement, fill.values,
                              [&](QSqlQuery& q) { return probe.bindQuery(q, SpreadModel::BindHeaders::Keep, &error); })) {
                Fail(state, error);
                return;
            }
        } else if (raw) {
            if (!ReadRawQuery(state, *conn, fill.statement, fill.values, rows))
                return;
        } else {
            form.Search();
            // Checked in every iteration, since a fill that stopped early would otherwise pass as
            // a fast one.
            if (form.fpSpread1->maxRows() != rows) {
                state.SkipWithError("the list did not show every application");
                return;
            }
        }
    }
    // Reported beside the times, as the real number of rows can be above the 10,000 in the
    // benchmark's name.
    state.counters["rows"] = rows;
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // Set at registration, so both globals hold before any benchmark body runs.
    CurrentUserId = QStringLiteral("admin");
    CurrentUserName = QStringLiteral("系统管理员");
    const std::pair<ApplyKind, const char*> kinds[] = {
        {ApplyKind::Quit, "Quit"}, {ApplyKind::Lend, "Lend"}, {ApplyKind::Move, "Move"}, {ApplyKind::Repair, "Repair"}};
    for (const auto& [k, kindName] : kinds) {
        // A plain copy, because C++17 does not let a lambda capture a structured binding. The
        // lambdas take it by value, as they run after this loop has ended.
        const ApplyKind kind = k;
        // The iteration count is fixed because each pass files and executes 1,000 rows, which stay
        // in the database; the library would otherwise choose the number of passes by elapsed
        // time.
        WithRawOnEachEngine("ApplyExecute_1000_" + std::string(kindName), 2,
                            [kind](benchmark::State& s, Engine e, bool raw) { execute(s, e, kind, raw); })
            .Iterations(3);
        WithRawOnEachEngine("ApplyList_10000_" + std::string(kindName), 1.5,
                            [kind](benchmark::State& s, Engine e, bool raw) { listFill(s, e, kind, raw, false); })
            .Iterations(3);
    }
    // Run for one kind only. Set against the Quit list above, it shows how much of the fill is the
    // grid's own load and how much the form adds.
    OnEachEngine("ApplyList_10000_Quit_grid_only", [](benchmark::State& s, Engine e) { listFill(s, e, ApplyKind::Quit, false, true); })
        .Iterations(3);
}
