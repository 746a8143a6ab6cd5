// The lending and return bills at scale, on SQLite and (when a server is named)
// PostgreSQL, over the 100,000-asset benchmark register:
//   - SaveLendBill of 1,000 new rows, and SaveReturnBill of 1,000 rows that close
//     the lendings of 20 bills, each against the same statements run raw in one
//     transaction;
//   - both lists filled over 5,000 lending and 5,000 return bills against the raw
//     query of their rows;
//   - the terminal's lending and return scans, ten records for each asset, read
//     into bills of 1,000 and 2,000 rows (the second should cost about twice the
//     first: the barcodes are looked up together and rows found by a hash).
#include "BenchRun.h"

#include "core/Gbk.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "transactions/lending/LendBill.h"
#include "transactions/lending/ReturnBill.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <type_traits>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kRows = 1000;
// Each list bill takes two assets, so the list data uses the first 10,000 of the register by asset
// id. dropLending deletes by asset, so the assets given to it must stay outside that range or the
// list bills lose rows.
constexpr int kListBills = 5000;
// Raised before each use and not reset between cases, so no two raw lending bills of a run share a
// number.
int rawLendBills = 0;
// Row texts below repeat this date by hand: "2026-12-10" is Day itself and "2026-12-12" is
// Day.addDays(2), so they have to move together.
const QDate Day(2026, 12, 10);

bool ensureListBills(Connection& conn);

// The two list cases ask for the bills; the save and scan cases do not. The result can be null,
// and the callers then return without touching the connection.
ConnectionPtr openLendingRegister(benchmark::State& state, Engine engine, bool withBills = false)
{
    return withBills ? MainRegister(state, engine, kAssets, "the list bills", ensureListBills)
                     : MainRegister(state, engine, kAssets);
}

// Assets in hand, from the end of the register (the list bills use its start).
QStringList assetsInHand(Connection& conn, int n)
{
    // COALESCE lets an asset whose flag is NULL count as in hand, since NULL <> '2' is not true in
    // SQL. The result can hold fewer than n ids, so callers compare the size.
    return ColumnTexts(conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus = '1' AND "
                                            "COALESCE(fStatusFlag, '') <> '2' ORDER BY fAssetId DESC")
                                 + conn.dialect().limit(n));
}

// Drops lending bills (and their return bills) written by a run and puts the assets back in hand.
bool dropLending(Connection& conn, const QStringList& ids)
{
    // Rows go by asset, whatever bill they belong to, so ids should name all the assets of the
    // bills being dropped.
    Transaction tx(conn);
    for (const QString& id : ids)
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '1' WHERE fAssetId = ?"), {id})
            || !conn.exec(QStringLiteral("DELETE FROM tLendReport WHERE fAssetId = ?"), {id})
            || !conn.exec(QStringLiteral("DELETE FROM tReturnReport WHERE fAssetId = ?"), {id}))
            return false;
    // Headers go after the rows, because a bill is dropped once no row names it; one that still
    // has a row for another asset stays. NOT IN also needs a subquery without NULL: a single NULL
    // bill id there would make the test match nothing.
    return conn.exec(QStringLiteral("DELETE FROM tLendList WHERE fLendID NOT IN (SELECT fLendList FROM tLendReport)"))
           && conn.exec(QStringLiteral("DELETE FROM tReturnList WHERE fReturnID NOT IN (SELECT fReturnID FROM tReturnReport)"))
           && tx.commit();
}

LendBillHeader benchHeader()
{
    LendBillHeader h;
    h.person = QStringLiteral("张三");
    h.departmentName = QStringLiteral("信息部");
    h.lendDate = Day;
    h.planDate = Day.addDays(30);
    h.auditorId = QStringLiteral("admin");
    h.userName = QStringLiteral("admin");
    return h;
}

// The raw statements of a new lending bill: draws, header, and per row the claim and the insert.
bool rawLend(Connection& conn, const QStringList& ids, int firstRow, int count, const QString& bill)
{
    // Opens no transaction, so the caller decides what one commit covers: lendSave wraps one bill,
    // returnSave twenty. firstRow + count must stay within ids.
    const Dialect& d = conn.dialect();
    // The header carries the asset of the bill's first row. One draw for the header, one for the
    // rows and one more per row make 1,002 draws for 1,000 rows; the ids stored are built from
    // bill, not from the numbers drawn.
    bool ok = RawCounterDraw(conn, QStringLiteral("tLendList")) && RawCounterDraw(conn, QStringLiteral("tLendReport"))
              && conn.exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, "
                                          "fReturnFlag, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                           {bill, bill, ids[firstRow], QStringLiteral("张三"), d.dateParam(Day), d.dateParam(Day.addDays(30)),
                            QStringLiteral("admin"), d.dateParam(Day), QStringLiteral("admin")});
    for (int i = firstRow; ok && i < firstRow + count; ++i) {
        int affected = 0;
        // Claim and check are one statement: an asset already flagged '2' gives no affected row,
        // which fails the bill before its row is inserted. The row id joins the bill and the index
        // into ids, so bill RB2 starting at index 50 writes RB250 first.
        ok = RawCounterDraw(conn, QStringLiteral("tLendReport"))
             && conn.exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2' WHERE fAssetId = ? AND "
                                         "COALESCE(fStatusFlag, '') <> '2'"),
                          {ids[i]}, &affected)
             && affected == 1
             && conn.exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fLendDate, fPerson, "
                                         "fDepartmentName, fReturnPlanDate, fReturnFlag, fUserName, fDate) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                          {bill + QString::number(i), bill, ids[i], ids[i], d.dateParam(Day), QStringLiteral("张三"),
                           QStringLiteral("信息部"), d.dateParam(Day.addDays(30)), QStringLiteral("admin"), d.dateParam(Day)});
    }
    return ok;
}

// The register with kRows assets in hand and none of them lent (ids gets them);
// null (and the case skipped) when it has too few.
ConnectionPtr openWithAssetsInHand(benchmark::State& state, Engine engine, QStringList& ids)
{
    ConnectionPtr conn = openLendingRegister(state, engine);
    if (!conn)
        return nullptr;
    // dropLending runs once before the timing although the assets are in hand: it sets the flags
    // to '1' and removes older lending and return rows, so the first iteration starts like the
    // later ones. The size is tested first, so a short list changes nothing.
    ids = assetsInHand(*conn, kRows);
    if (ids.size() < kRows || !dropLending(*conn, ids)) {
        state.SkipWithError("too few assets in hand");
        return nullptr;
    }
    return conn;
}

// Each iteration saves one bill over the same assets, with rawLend or with SaveLendBill, and then
// takes it back. Both ways share the assets and the reset, so the times differ by the save itself.
void lendSave(benchmark::State& state, Engine engine, bool raw)
{
    QStringList ids;
    ConnectionPtr conn = openWithAssetsInHand(state, engine, ids);
    if (!conn)
        return;
    // Built before the loop to stay out of the time. The asset id fills the barcode place too, as
    // in rawLend's insert.
    std::vector<LendBillRow> rows;
    for (const QString& id : ids)
        rows.push_back({QString(), id, id, QStringLiteral("2026-12-10"), QStringLiteral("2026-12-20")});
    for (auto _ : state) {
        if (raw) {
            Transaction tx(*conn, Transaction::Immediate);
            if (!rawLend(*conn, ids, 0, kRows, QStringLiteral("RL%1").arg(++rawLendBills)) || !tx.commit()) {
                Fail(state, *conn);
                return;
            }
        } else {
            const LendSaveResult saved = SaveLendBill(*conn, benchHeader(), rows);
            if (!saved.ok) {
                Fail(state, saved.error);
                return;
            }
        }
        // Without this reset the next raw claim would find the flags at '2', match no row and end
        // the case.
        if (!Untimed(state, [&] { return dropLending(*conn, ids); }, "reset failed"))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Each iteration lends the assets with the timer stopped, times their return, and takes both back.
// rawLend does the lending in either mode, so both ways of returning start from the same rows.
void returnSave(benchmark::State& state, Engine engine, bool raw)
{
    QStringList ids;
    ConnectionPtr conn = openWithAssetsInHand(state, engine, ids);
    if (!conn)
        return;
    // Must divide kRows evenly: 1,000 / 20 gives 50 rows a bill. With a remainder the last assets
    // would not be lent, and the raw return would find no open lending for them.
    constexpr int kLendBills = 20;
    std::vector<ReturnBillRow> rows;
    for (const QString& id : ids)
        rows.push_back({id, id, QStringLiteral("2026-12-12")});
    const Dialect& d = conn->dialect();
    for (auto _ : state) {
        state.PauseTiming();
        bool lent = true;
        {
            // The block ends the preparing transaction's scope before the timed work starts on the
            // same connection. Bill b covers 50 assets from index b * 50, so b = 3 takes 150 to
            // 199.
            Transaction tx(*conn);
            for (int b = 0; lent && b < kLendBills; ++b)
                lent = rawLend(*conn, ids, b * (kRows / kLendBills), kRows / kLendBills, QStringLiteral("RB%1").arg(++rawLendBills));
            lent = lent && tx.commit();
        }
        state.ResumeTiming();
        // Tested after the timer is running again, so the pause is closed on the failing path as
        // well.
        if (!lent) {
            Fail(state, *conn);
            return;
        }
        if (raw) {
            Transaction tx(*conn, Transaction::Immediate);
            // rawLendBills has grown by 20 since the last iteration, so the return bill's id is
            // new each time: RR20 is followed by RR40.
            const QString bill = QStringLiteral("RR%1").arg(rawLendBills);
            bool ok = RawCounterDraw(*conn, QStringLiteral("tReturnList")) && RawCounterDraw(*conn, QStringLiteral("tReturnReport"))
                      && conn->exec(QStringLiteral("INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate, "
                                                   "fUserId, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    {bill, bill, ids[0], QStringLiteral("李四"), d.dateParam(Day), QStringLiteral("admin"),
                                     QStringLiteral("2026-12-12"), QStringLiteral("admin")});
            QStringList bills;
            for (int i = 0; ok && i < kRows; ++i) {
                // Read before the update: once fReturnFlag is 1 the same condition finds nothing,
                // and the bill to close would be unknown. An asset with no open lending fails the
                // case.
                const Recordset open = conn->query(
                    QStringLiteral("SELECT fLendList FROM tLendReport WHERE fAssetId = ? AND fReturnFlag = 0"), {ids[i]});
                ok = open.isOpen() && open.recordCount() > 0 && RawCounterDraw(*conn, QStringLiteral("tReturnReport"))
                     && conn->exec(QStringLiteral("UPDATE tLendReport SET fReturnFlag = 1 WHERE fAssetId = ? AND fReturnFlag = 0"),
                                   {ids[i]})
                     && conn->exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '1' WHERE fAssetId = ?"), {ids[i]})
                     && conn->exec(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fBarcode, fPerson, "
                                                  "fReturnDate, fUserId, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {bill + QString::number(i), bill, ids[i], ids[i], QStringLiteral("李四"),
                                    d.dateParam(Day.addDays(2)), QStringLiteral("admin"), QStringLiteral("2026-12-12")});
                // Each bill is kept once, so the closing statement runs 20 times and not 1,000.
                if (ok && !bills.contains(open.textAt(0, 0)))
                    bills << open.textAt(0, 0);
            }
            // Runs after the last row, since a bill closes only when none of its rows is open:
            // with 49 of 50 returned, NOT EXISTS is false and the header keeps 0. The bill id is
            // bound twice, for the header and for its rows.
            for (const QString& b : bills)
                ok = ok && conn->exec(QStringLiteral("UPDATE tLendList SET fReturnFlag = 1 WHERE fLendID = ? AND fReturnFlag = 0 "
                                                     "AND NOT EXISTS (SELECT 1 FROM tLendReport o WHERE o.fLendList = ? AND "
                                                     "o.fReturnFlag = 0)"),
                                      {b, b});
            if (!ok || !tx.commit()) {
                Fail(state, *conn);
                return;
            }
        } else {
            const ReturnSaveResult saved = SaveReturnBill(
                *conn, ReturnBillHeader{QString(), QStringLiteral("李四"), Day, QStringLiteral("admin"), QStringLiteral("admin")}, rows);
            // The return covers each row of the 20 bills, so the save must report exactly 20
            // closed; another number ends the case even if the save succeeded.
            if (!saved.ok || saved.closedBills.size() != kLendBills) {
                Fail(state, saved.ok ? QStringLiteral("bills not closed") : saved.error);
                return;
            }
        }
        if (!Untimed(state, [&] { return dropLending(*conn, ids); }, "reset failed"))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// 5,000 lending bills of two rows and 5,000 return bills of one row.
bool ensureListBills(Connection& conn)
{
    // Bill i reads asset rows 2i and 2i + 1, so a register that is too small is turned away before
    // anything is written. The status flags in tAssetsStock are left alone, so by their flags
    // these assets do not become lent.
    const Recordset assets = conn.query(QStringLiteral("SELECT fAssetId, fBarCode FROM tAssetsStock ORDER BY fAssetId")
                                        + conn.dialect().limit(2 * kListBills));
    if (assets.recordCount() < 2 * kListBills)
        return false;
    const Dialect& d = conn.dialect();
    Transaction tx(conn);
    for (int i = 0; i < kListBills; ++i) {
        const QString bill = QStringLiteral("LL%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString back = QStringLiteral("LR%1").arg(i, 6, 10, QLatin1Char('0'));
        // Lending days run from 2026-01-01 to 2026-10-27 and start over at bill 300.
        const QDate day = QDate(2026, 1, 1).addDays(i % 300);
        // The header flag must agree with the lending rows written below: odd bills are closed,
        // even ones open. The return bill covers the first of the two assets.
        bool ok = conn.exec(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, "
                                           "fReturnFlag, fUserName, fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, ?, ?, 'a', ?, 'admin')"),
                            {bill, bill, assets.textAt(2 * i, 0), QStringLiteral("张三"), d.dateParam(day),
                             d.dateParam(day.addDays(20)), i % 2, d.dateParam(day)})
                  && conn.exec(QStringLiteral("INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate, fUserId, "
                                              "fDate, fAuditorId) VALUES (?, ?, ?, ?, ?, 'a', ?, 'admin')"),
                               {back, back, assets.textAt(2 * i, 0), QStringLiteral("李四"), d.dateParam(day.addDays(5)),
                                day.toString(QStringLiteral("yyyy-MM-dd"))})
                  && conn.exec(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fBarcode, fPerson, fReturnDate, "
                                              "fUserId, fDate) VALUES (?, ?, ?, ?, ?, ?, 'a', ?)"),
                               {back, back, assets.textAt(2 * i, 0), assets.textAt(2 * i, 1), QStringLiteral("李四"),
                                d.dateParam(day.addDays(5)), day.toString(QStringLiteral("yyyy-MM-dd"))});
        // The first row is returned in each bill, the second only in odd ones. Bill 4 thus has one
        // open row under a header of 0, and bill 5 has none under a header of 1.
        for (int k = 0; ok && k < 2; ++k)
            ok = conn.exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fPerson, fDepartmentName, "
                                          "fLendDate, fReturnPlanDate, fReturnFlag, fUserName, fDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'a', ?)"),
                           {bill + QString::number(k), bill, assets.textAt(2 * i + k, 0), assets.textAt(2 * i + k, 1),
                            QStringLiteral("张三"), QStringLiteral("信息部"), d.dateParam(day), d.dateParam(day.addDays(20)),
                            k == 0 ? 1 : i % 2, d.dateParam(day)});
        if (!ok)
            return false;
    }
    return tx.commit();
}

// A list window's filling against the raw read of its statement; both must give
// every bill of the register.
template <typename Show, typename Sheet>
void listLoop(benchmark::State& state, Connection& conn, const BoundStatement& statement, int bills, bool raw,
              Show show, Sheet* sheet)
{
    // The row count is checked in each pass, so a window that shows too few bills ends the case
    // instead of looking fast.
    for (auto _ : state) {
        if (raw) {
            if (!ReadRawQuery(state, conn, statement.text, statement.values, bills))
                return;
        } else {
            show();
            if (sheet->maxRows() != bills) {
                state.SkipWithError("wrong row count");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * bills);
}

void lendList(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openLendingRegister(state, engine, true);
    if (!conn)
        return;
    frm_Bas_Lendreport list;
    // The window's date box and useDates must both be off: with a date filter on one side, the two
    // ways could list different bills.
    list.chkDate->setChecked(false);
    LendListTerms terms;
    terms.useDates = false;
    const BoundStatement statement = LendListStatement(terms);
    // Counted from the table and not taken from kListBills, so lending bills from elsewhere are
    // expected in the list too.
    const int bills = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tLendList")).toInt();
    listLoop(state, *conn, statement, bills, raw, [&list] { list.ShowLendBills(); }, list.fpSpreadLendList);
}

void returnList(benchmark::State& state, Engine engine, bool raw)
{
    ConnectionPtr conn = openLendingRegister(state, engine, true);
    if (!conn)
        return;
    frm_Bas_ReturnReport list;
    // The range has to cover the return dates in the table, because the expected count has no date
    // condition. Those of the list bills run from 2026-01-06 to 2026-11-01. The raw terms must get
    // the same two dates.
    list.DTPReturnDateFrom->setDate(QDate(2025, 1, 1));
    list.DTPReturnDateTo->setDate(QDate(2027, 12, 31));
    ReturnListTerms terms;
    terms.from = QDate(2025, 1, 1);
    terms.to = QDate(2027, 12, 31);
    const BoundStatement statement = ReturnListStatement(terms);
    const int bills = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tReturnList")).toInt();
    listLoop(state, *conn, statement, bills, raw, [&list] { list.ShowReturnBills(); }, list.fpSpreadLendList);
}

// The terminal's scan file name in folder: ten records (barcode, department,
// borrower, date) for each barcode, pass after pass.
bool writeScanFile(const QString& folder, const QString& name, const QStringList& barcodes)
{
    // The pass is the last digit of the date, so a barcode is read on 2026-12-10 up to 2026-12-19.
    // Its repeats lie a whole list apart: with 1,000 barcodes the file holds 10,000 records, and
    // the first barcode comes again as record 1,001.
    QByteArray bytes;
    for (int pass = 0; pass < 10; ++pass)
        for (const QString& barcode : barcodes)
            bytes += GbkEncode(QStringLiteral("%1,信息部,张三,2026-12-1%2\r\n").arg(barcode).arg(pass));
    QFile out(QDir(folder).filePath(name));
    // The flush brings a write error out here; the destructor that closes the file could not
    // report it.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

bool loadScans(frm_Bas_Lendreportlist& form, const QString& folder)
{
    return form.LoadLendScanFile(folder);
}

bool loadScans(frm_Bas_ReturnReportList& form, const QString& folder)
{
    return form.LoadReturnScanFile(folder);
}

// Scans of state.range(0) assets in hand read into an emptied bill, again and
// again; lent first when the scans are the return's.
template <typename Form>
void scans(benchmark::State& state, Engine engine)
{
    constexpr bool returns = std::is_same_v<Form, frm_Bas_ReturnReportList>;
    const int rows = int(state.range(0));
    ConnectionPtr conn = openLendingRegister(state, engine);
    if (!conn)
        return;
    // Same condition as assetsInHand, but the barcodes are needed as well: the file is written
    // with them, while dropLending works by asset id.
    const Recordset inHand = conn->query(QStringLiteral("SELECT fAssetId, fBarCode FROM tAssetsStock WHERE fUseStatus = '1' AND "
                                                        "COALESCE(fStatusFlag, '') <> '2' ORDER BY fAssetId DESC")
                                         + conn->dialect().limit(rows));
    QStringList ids, barcodes;
    for (int r = 0; r < inHand.recordCount(); ++r) {
        ids << inHand.textAt(r, 0);
        barcodes << inHand.textAt(r, 1);
    }
    if (ids.size() < rows || !dropLending(*conn, ids)) {
        state.SkipWithError("too few assets in hand");
        return;
    }
    // Lent in one bill under the barcodes that the scan file will name. The loop only loads scans,
    // so one lending serves all its iterations.
    if (returns) {
        std::vector<LendBillRow> lent;
        for (int i = 0; i < rows; ++i)
            lent.push_back({QString(), ids[i], barcodes[i], QStringLiteral("2026-12-10"), QStringLiteral("2026-12-20")});
        const LendSaveResult saved = SaveLendBill(*conn, benchHeader(), lent);
        if (!saved.ok) {
            Fail(state, saved.error);
            return;
        }
    }
    // A register in use has been analysed by the server since its rows came, so
    // the look-up of many barcodes at once takes the barcode index. Both sizes
    // share the register: the assets an earlier case put back in hand and lent
    // again left dead row versions in the table and its indexes, which this
    // case's look-ups would wade through; the vacuum clears them, so each size
    // reads a register in the same state.
    if (engine == Engine::Postgres && !conn->execRaw(QStringLiteral("VACUUM ANALYZE tAssetsStock, tLendReport"))) {
        Fail(state, *conn);
        return;
    }
    QTemporaryDir folder;
    // The loaders are given just the folder, so the file must carry the name that belongs to the
    // form.
    if (!writeScanFile(folder.path(), returns ? QStringLiteral("ReturnAsset.txt") : QStringLiteral("AssetManage.txt"),
                       barcodes)) {
        state.SkipWithError("cannot write the scan file");
        return;
    }
    Form form;
    for (auto _ : state) {
        state.PauseTiming();
        form.fpSpread1->setMaxRows(0);
        state.ResumeTiming();
        // taken is compared with the number of assets, not of records: ten records of one barcode
        // must count once.
        if (!loadScans(form, folder.path()) || form.lastScan().taken != rows) {
            Fail(state, QStringLiteral("the scans were not all taken"));
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows * 10);
    // The prepared lending outlasts the loop, so it is dropped here; the next case would otherwise
    // find these assets lent and pick others.
    if (returns && !dropLending(*conn, ids))
        Fail(state, *conn);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    CurrentUserId = QStringLiteral("admin");
    WithRawOnEachEngine("LendSave_1000", 2, lendSave);
    WithRawOnEachEngine("ReturnSave_1000_closing_20", 2, returnSave);
    WithRawOnEachEngine("LendList_5000", 1.5, lendList);
    WithRawOnEachEngine("ReturnList_5000", 1.5, returnList);
    // Loads of tens of milliseconds: enough of them each time (a repetition of
    // half a second and more) that a moment's load on a shared machine does not
    // make the growth.
    OnEachEngine("LendScans_x10", [](benchmark::State& s, Engine e) { scans<frm_Bas_Lendreportlist>(s, e); })
        .Arg(1000)
        .Arg(2000)
        .Iterations(20)
        .Growing(1000, 2000, 2.2);
    // The lambda picks the form, and with it the return branch of scans. Arg arrives as
    // state.range(0): 2,000 assets mean a file of 20,000 records, loaded 20 times.
    OnEachEngine("ReturnScans_x10", [](benchmark::State& s, Engine e) { scans<frm_Bas_ReturnReportList>(s, e); })
        .Arg(1000)
        .Arg(2000)
        .Iterations(20)
        .Growing(1000, 2000, 2.2);
}
