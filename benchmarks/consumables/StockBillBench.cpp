// Stock bill benchmarks, on SQLite and (when a server is configured) PostgreSQL,
// over 1,000 general-model items and bills of 1,000 lines, one line per item.
//   BM_InsertLinesRaw      1,000 line rows inserted in one transaction (baseline)
//   BM_SaveBill            a new bill of 1,000 lines saved (target: at most 3x)
//   BM_RelativeUpdatesRaw  1,000 relative item updates in one transaction (baseline)
//   BM_PostIssue           an issue bill of 1,000 lines posted (target: at most 2x)
//   BM_PostGoodsIn         a goods-in bill of 1,000 lines posted (target: at most 2x)
#include "BenchRun.h"
#include "consumables/stock/StockBillStore.h"
#include "consumables/stock/StockPosting.h"
#include "core/Globals.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

// Items in the register and lines in each bill alike. Line i is for item i, so each item is
// touched once per bill.
constexpr int LineCount = 1000;

// The key that ties items, draft lines and raw statements together; 7 gives B000007. Changing the
// format here changes it for all of them.
QString benchItemNo(int i)
{
    return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The bills' 1,000 items, each with stock enough for every pass.
bool addItems(Connection& conn)
{
    // One transaction spans all the inserts, and a failed one returns before the commit. A pass
    // takes at most 9 from an item, so a stock of 100,000,000 lasts for more than eleven million
    // passes.
    Transaction tx(conn);
    for (int i = 0; i < LineCount; ++i)
        if (!conn.exec(QStringLiteral("INSERT INTO tExpendable (fEID, fENo, fEName, fEUnit, fEQty, fEPrice) "
                                      "VALUES (?, ?, ?, '个', 100000000, 2.5)"),
                       {QStringLiteral("BI%1").arg(i), benchItemNo(i), QStringLiteral("物品%1").arg(i)}))
            return false;
    return tx.commit();
}

ConnectionPtr benchStockDatabase(benchmark::State& state, Engine engine)
{
    return Database(state, engine, 10, "the items", addItems);
}

StockBillDraft benchDraft()
{
    StockBillDraft draft;
    draft.date = QStringLiteral("2026-12-17");
    draft.userId = QStringLiteral("admin");
    for (int i = 0; i < LineCount; ++i) {
        StockBillLine line;
        line.itemNo = benchItemNo(i);
        line.price = QStringLiteral("2.75");
        line.qty = QString::number(1 + i % 9);
        draft.lines.push_back(line);
    }
    return draft;
}

// Empties both tables of the shape, not just the last bill. Lines go first, so a failure between
// the two deletes leaves no line without its header. Item quantities changed by posting are not
// put back, which is why the items start with so much stock.
bool clearBills(Connection& conn, const StockBillShape& shape)
{
    return conn.exec(QStringLiteral("DELETE FROM %1").arg(shape.lineTable))
           && conn.exec(QStringLiteral("DELETE FROM %1").arg(shape.headerTable));
}

void BM_InsertLinesRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchStockDatabase(state, engine);
    if (!conn)
        return;
    const StockBillShape& shape = StockBillShapeOf(StockBillKind::Issue);
    int run = 0;
    for (auto _ : state) {
        ++run;
        // Opened inside the loop so that beginning and committing count towards the time, as in
        // one bill's save.
        Transaction tx(*conn);
        for (int i = 0; i < LineCount; ++i)
            conn->exec(QStringLiteral("INSERT INTO tExpendableChukuDet (fEChukuDetID, fEChukuID, fENo, fEPrice, fEQty) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("R%1-%2").arg(run).arg(i), QStringLiteral("R%1").arg(run), benchItemNo(i),
                        QStringLiteral("2.75"), QString::number(1 + i % 9)});
        tx.commit();
        // Clearing is kept off the clock, and each pass starts with empty bill tables.
        state.PauseTiming();
        clearBills(*conn, shape);
        state.ResumeTiming();
    }
}

void BM_SaveBill(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchStockDatabase(state, engine);
    if (!conn)
        return;
    const StockBillShape& shape = StockBillShapeOf(StockBillKind::Issue);
    // Built once and only read, so each pass saves the same content as a new bill.
    const StockBillDraft draft = benchDraft();
    for (auto _ : state) {
        const BillSaveResult r = SaveStockBill(*conn, shape, draft);
        if (r.outcome != BillSave::Saved) {
            Fail(state, r.message);
            return;
        }
        state.PauseTiming();
        clearBills(*conn, shape);
        state.ResumeTiming();
    }
}

void BM_RelativeUpdatesRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = benchStockDatabase(state, engine);
    if (!conn)
        return;
    // Nothing is cleared between passes: updates add no rows, and the stock only shrinks by 1 to 9
    // per item.
    for (auto _ : state) {
        Transaction tx(*conn);
        for (int i = 0; i < LineCount; ++i)
            conn->exec(QStringLiteral("UPDATE tExpendable SET fEQty = fEQty - ? WHERE fENo = ?"),
                       {QString::number(1 + i % 9), benchItemNo(i)});
        tx.commit();
    }
}

// Shared by both posting benchmarks; kind picks the tables and the direction. Only PostStockBill
// is timed.
void benchPost(benchmark::State& state, Engine engine, StockBillKind kind)
{
    ConnectionPtr conn = benchStockDatabase(state, engine);
    if (!conn)
        return;
    const StockBillShape& shape = StockBillShapeOf(kind);
    const StockBillDraft draft = benchDraft();
    for (auto _ : state) {
        // Every pass needs a fresh bill to post, as the last one was deleted at the end of its
        // pass. Saving it is untimed, and its id is handed on to the posting.
        state.PauseTiming();
        const BillSaveResult saved = SaveStockBill(*conn, shape, draft);
        state.ResumeTiming();
        const PostResult r = PostStockBill(*conn, shape, saved.id, QStringLiteral("admin"));
        // Any outcome but Posted ends the benchmark with the store's message, so a refused bill is
        // not counted as a fast one.
        if (r.outcome != PostOutcome::Posted) {
            Fail(state, r.message);
            return;
        }
        state.PauseTiming();
        clearBills(*conn, shape);
        state.ResumeTiming();
    }
}

void BM_PostIssue(benchmark::State& state, Engine engine)
{
    benchPost(state, engine, StockBillKind::Issue);
}

void BM_PostGoodsIn(benchmark::State& state, Engine engine)
{
    benchPost(state, engine, StockBillKind::GoodsIn);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases inserts = OnEachEngine("BM_InsertLinesRaw", BM_InsertLinesRaw);
    OnEachEngine("BM_SaveBill", BM_SaveBill).Within(inserts, 3);
    // Serves both directions of posting, since either bill has one line for each of the same 1,000
    // items.
    const Cases updates = OnEachEngine("BM_RelativeUpdatesRaw", BM_RelativeUpdatesRaw);
    OnEachEngine("BM_PostIssue", BM_PostIssue).Within(updates, 2);
    OnEachEngine("BM_PostGoodsIn", BM_PostGoodsIn).Within(updates, 2);
}
