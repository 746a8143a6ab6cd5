// Batch stock benchmarks, on SQLite and (when a server is configured)
// PostgreSQL, over 1,000 batch-model items holding 100,000 stock batches.
//   BM_InsertBatchesRaw     1,000 batch rows inserted one by one in one transaction (baseline)
//   BM_PostBatchGoodsIn     a goods-in bill of 1,000 lines posted: 1,000 batches
//                           drawn, written and named on the lines (target: at most 3x)
//   BM_ReadBatchListRaw     the batch picker's root listing statement, read raw (baseline)
//   BM_OpenBatchPicker      the batch picker opened: tree with the items, every
//                           batch with stock listed oldest first, multi-select mode on
//                           as the bills open it (target: at most 2x)
//   BM_OpenBatchPickerSingle the same without the tick column (where the time goes)
#include "BenchRun.h"
#include "consumables/BatchBillForms.h"
#include "consumables/ItemBrowser.h"
#include "consumables/stock/BatchBills.h"
#include "consumables/stock/StockBillStore.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int BatchItems = 1000;
constexpr int BatchesPerItem = 100;
constexpr int BillLines = 1000;
// Marks the batches that the benchmarks add. The prepared stock is dated 2009 throughout, so
// clearBenchBatches can tell the two apart by date, and this value must stay outside that year.
const char* const BenchBillDate = "2030-01-02";

// The number that ties a batch or a bill line to its item, so all of them have to come from here.
// Padding to six digits makes 7 into BN000007.
QString batchBenchNo(int i)
{
    return QStringLiteral("BN%1").arg(i, 6, 10, QLatin1Char('0'));
}

// 10 categories, 1,000 batch-model items and 100 stock batches of each.
bool addBatches(Connection& conn)
{
    // One transaction spans the three inserts. They are chained with &&, so a failure skips the
    // rest and the commit too.
    Transaction tx(conn);
    return InsertRows(conn, QStringLiteral("tExpendableStyle"),
                      {"fEStyleID", "fEStyleNo", "fEStyleName", "fParentID", "fParentIDPath"}, 10,
                      [](int s) {
                          return QVariantList{QStringLiteral("BS%1").arg(s), QStringLiteral("9%1").arg(s),
                                              QStringLiteral("批次分类%1").arg(s), QStringLiteral("A"),
                                              QStringLiteral("A.BS%1").arg(s)};
                      })
           && InsertRows(conn, QStringLiteral("tExpendableOrder"), {"fEID", "fENo", "fEName", "fEStyleID", "fEUnit"},
                         BatchItems,
                         [](int i) {
                             // The last digit of the index picks the category, which spreads the
                             // items evenly over the ten: item 123 is BN000123 in BS3.
                             return QVariantList{QStringLiteral("BI%1").arg(i), batchBenchNo(i),
                                                 QStringLiteral("批次物品%1").arg(i), QStringLiteral("BS%1").arg(i % 10),
                                                 QStringLiteral("个")};
                         })
           && InsertRows(conn, QStringLiteral("tExpendableStockOrder"), {"fESID", "fENo", "fEPrice", "fEQty", "fEDate"},
                         BatchItems * BatchesPerItem,
                         [](int b) {
                             // The remainder by BatchItems deals the batches round the items, so
                             // each item's hundred lie a thousand apart. Batch 1234 becomes
                             // BB00001234 of item BN000234, with quantity 35 and date 2009-11-03.
                             // Days stop at 28, so that each month can hold them.
                             return QVariantList{QStringLiteral("BB%1").arg(b, 8, 10, QLatin1Char('0')),
                                                 batchBenchNo(b % BatchItems), QStringLiteral("2.345"),
                                                 QString::number(1 + b % 50),
                                                 QStringLiteral("2009-%1-%2 10:00:00")
                                                     .arg(1 + b % 12, 2, 10, QLatin1Char('0'))
                                                     .arg(1 + b % 28, 2, 10, QLatin1Char('0'))};
                         })
           && tx.commit();
}

// The register itself is kept to 10 assets, since the cases here measure batches and items.
ConnectionPtr batchBenchDatabase(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, 10, "the batches", addBatches);
}

// Puts the tables back as they were before a pass. Stock batches go by the benchmark date, which
// spares the prepared 100,000, while the goods-in tables are emptied whole, lines before heads.
bool clearBenchBatches(Connection& conn)
{
    return conn.exec(QStringLiteral("DELETE FROM tExpendableStockOrder WHERE fEDate LIKE ?"),
                     {QString::fromLatin1(BenchBillDate) + u'%'})
           && conn.exec(QStringLiteral("DELETE FROM tExpendableRukuDetOrder"))
           && conn.exec(QStringLiteral("DELETE FROM tExpendableRukuOrder"));
}

void BM_InsertBatchesRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = batchBenchDatabase(state, engine);
    if (!conn)
        return;
    // Part of the batch key, so the passes do not share ids: the first writes R1-0 to R1-999, the
    // second starts at R2-0.
    int run = 0;
    for (auto _ : state) {
        ++run;
        Transaction tx(*conn);
        for (int i = 0; i < BillLines; ++i)
            conn->exec(QStringLiteral("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty, fEDate) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("R%1-%2").arg(run).arg(i), batchBenchNo(i), QStringLiteral("2.345"),
                        QString::number(1 + i % 9), QString::fromLatin1(BenchBillDate) + QStringLiteral(" 10:00:00")});
        // The commit falls inside the timing, as it is part of the cost of writing the rows.
        tx.commit();
        // Cleared off the clock, so that each pass inserts into a table of the same size and later
        // ones are not slowed by the rows of earlier ones.
        state.PauseTiming();
        clearBenchBatches(*conn);
        state.ResumeTiming();
    }
}

void BM_PostBatchGoodsIn(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = batchBenchDatabase(state, engine);
    if (!conn)
        return;
    const StockBillShape shape = BatchBillShape(StockBillKind::GoodsIn);
    StockBillDraft draft;
    draft.date = QString::fromLatin1(BenchBillDate);
    draft.userId = QStringLiteral("admin");
    // One line for each of the 1,000 items, with quantities running from 1 to 9 and the same price
    // as the raw inserts, so both cases write comparable batches. The draft is built once and
    // saved anew in each pass.
    for (int i = 0; i < BillLines; ++i) {
        StockBillLine line;
        line.itemNo = batchBenchNo(i);
        line.price = QStringLiteral("2.345");
        line.qty = QString::number(1 + i % 9);
        draft.lines.push_back(line);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Posting needs the id of a saved bill, so a new one is saved for each pass, with the
        // clock stopped to keep the saving out of the result.
        const BillSaveResult saved = SaveStockBill(*conn, shape, draft);
        state.ResumeTiming();
        const PostResult r = PostBatchBill(*conn, shape, saved.id, QStringLiteral("admin"));
        if (r.outcome != PostOutcome::Posted) {
            Fail(state, r.message);
            return;
        }
        state.PauseTiming();
        // Removes the posted bill and the batches it drew, so the next pass again starts from the
        // prepared stock alone.
        clearBenchBatches(*conn);
        state.ResumeTiming();
    }
}

// Opens like a caller's exec() does, without waiting for a person.
class BenchBatchPicker : public frm_Exp_ExpendableSelectChukuOrder {
public:
    using ItemPickerBase::opening;
};

void BM_ReadBatchListRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = batchBenchDatabase(state, engine);
    if (!conn)
        return;
    SpreadGrid grid;
    ReportFillOptions options;
    options.connection = conn;
    // Run once, untimed, to obtain the statement and its values from the report set. The loop then
    // reads exactly that statement, so the baseline follows the report definition if it changes.
    const ReportFillResult ran = FillGridFromReportSet(
        grid, QStringLiteral("RS05000068"), frm_Exp_ExpendableSelectChukuOrder::BatchListCondition(StyleNodeKind::Root, "A"),
        options);
    if (!ran.ok) {
        Fail(state, QStringLiteral("listing failed: ") + ran.error);
        return;
    }
    // The row count expected is 1,000 items times 100 batches, or 100,000.
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, ran.statement, ran.values, BatchItems * BatchesPerItem))
            return;
    state.counters["rows"] = BatchItems * BatchesPerItem;
}

// Shared body of the two picker cases, which differ in the tick column alone; the gap between
// their times is what that column costs.
void openBatchPicker(benchmark::State& state, Engine engine, bool multiSelect)
{
    ConnectionPtr conn = batchBenchDatabase(state, engine);
    if (!conn)
        return;
    int rows = 0;
    for (auto _ : state) {
        // Allocated on the heap so that its destruction can be placed after PauseTiming. A local
        // object would be torn down at the end of the loop body, with the clock running again.
        auto* picker = new BenchBatchPicker;
        // Both settings are made before opening(), the call being measured.
        picker->inPPIsMultiSelect = multiSelect;
        picker->inPPIsClassRtn = true;
        picker->opening();
        // Read before the picker is deleted. The counter below reports the figure from the last
        // pass.
        rows = picker->grid()->maxRows();
        // The window's teardown is not part of opening it.
        state.PauseTiming();
        delete picker;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_OpenBatchPicker(benchmark::State& state, Engine engine)
{
    openBatchPicker(state, engine, true);
}

void BM_OpenBatchPickerSingle(benchmark::State& state, Engine engine)
{
    openBatchPicker(state, engine, false);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // The same user id that the goods-in bills are saved and posted under, set before the cases
    // are registered.
    CurrentUserId = QStringLiteral("admin");
    const Cases inserts = OnEachEngine("BM_InsertBatchesRaw", BM_InsertBatchesRaw);
    // Posting also draws the batches and names them on the lines, hence three times the plain
    // inserts: if those take 50 ms, posting may take 150.
    OnEachEngine("BM_PostBatchGoodsIn", BM_PostBatchGoodsIn).Within(inserts, 3);
    const Cases read = OnEachEngine("BM_ReadBatchListRaw", BM_ReadBatchListRaw);
    // Opening the picker with the tick column may take twice the raw listing. The single-select
    // case after it has no bound and is there for comparison.
    OnEachEngine("BM_OpenBatchPicker", BM_OpenBatchPicker).Within(read, 2);
    OnEachEngine("BM_OpenBatchPickerSingle", BM_OpenBatchPickerSingle);
}
