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
#include "BenchDb.h"
#include "consumables/BatchBillForms.h"
#include "consumables/ItemBrowser.h"
#include "consumables/stock/BatchBills.h"
#include "consumables/stock/StockBillStore.h"
#include "core/Globals.h"
#include "core/RowWriter.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

#include <QApplication>
#include <QSet>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int BatchItems = 1000;
constexpr int BatchesPerItem = 100;
constexpr int BillLines = 1000;
const char* const BenchBillDate = "2030-01-02";

QString batchBenchNo(int i)
{
    return QStringLiteral("BN%1").arg(i, 6, 10, QLatin1Char('0'));
}

ConnectionPtr batchBenchDatabase(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, 10);
    if (!conn)
        return nullptr;
    MainConnection = conn;
    IsAccess = conn->isSqlite();
    static QSet<Connection*> done;
    if (done.contains(conn.get()))
        return conn;
    Transaction tx(*conn);
    RowWriter styles(*conn, QStringLiteral("tExpendableStyle"));
    for (int s = 0; s < 10; ++s)
        styles.add({QStringLiteral("fEStyleID"), QStringLiteral("fEStyleNo"), QStringLiteral("fEStyleName"),
                    QStringLiteral("fParentID"), QStringLiteral("fParentIDPath")},
                   {QStringLiteral("BS%1").arg(s), QStringLiteral("9%1").arg(s), QStringLiteral("批次分类%1").arg(s),
                    QStringLiteral("A"), QStringLiteral("A.BS%1").arg(s)});
    RowWriter items(*conn, QStringLiteral("tExpendableOrder"));
    for (int i = 0; i < BatchItems; ++i)
        items.add({QStringLiteral("fEID"), QStringLiteral("fENo"), QStringLiteral("fEName"), QStringLiteral("fEStyleID"),
                   QStringLiteral("fEUnit")},
                  {QStringLiteral("BI%1").arg(i), batchBenchNo(i), QStringLiteral("批次物品%1").arg(i),
                   QStringLiteral("BS%1").arg(i % 10), QStringLiteral("个")});
    RowWriter batches(*conn, QStringLiteral("tExpendableStockOrder"));
    for (int b = 0; b < BatchItems * BatchesPerItem; ++b)
        batches.add({QStringLiteral("fESID"), QStringLiteral("fENo"), QStringLiteral("fEPrice"), QStringLiteral("fEQty"),
                     QStringLiteral("fEDate")},
                    {QStringLiteral("BB%1").arg(b, 8, 10, QLatin1Char('0')), batchBenchNo(b % BatchItems),
                     QStringLiteral("2.345"), QString::number(1 + b % 50),
                     QStringLiteral("2009-%1-%2 10:00:00").arg(1 + b % 12, 2, 10, QLatin1Char('0')).arg(1 + b % 28, 2, 10, QLatin1Char('0'))});
    if (!styles.flush() || !items.flush() || !batches.flush() || !tx.commit()) {
        state.SkipWithError(("preparing the batches failed: " + conn->lastError().toStdString()).c_str());
        return nullptr;
    }
    done.insert(conn.get());
    return conn;
}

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
    int run = 0;
    for (auto _ : state) {
        ++run;
        Transaction tx(*conn);
        for (int i = 0; i < BillLines; ++i)
            conn->exec(QStringLiteral("INSERT INTO tExpendableStockOrder (fESID, fENo, fEPrice, fEQty, fEDate) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("R%1-%2").arg(run).arg(i), batchBenchNo(i), QStringLiteral("2.345"),
                        QString::number(1 + i % 9), QString::fromLatin1(BenchBillDate) + QStringLiteral(" 10:00:00")});
        tx.commit();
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
    for (int i = 0; i < BillLines; ++i) {
        StockBillLine line;
        line.itemNo = batchBenchNo(i);
        line.price = QStringLiteral("2.345");
        line.qty = QString::number(1 + i % 9);
        draft.lines.push_back(line);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const BillSaveResult saved = SaveStockBill(*conn, shape, draft);
        state.ResumeTiming();
        const PostResult r = PostBatchBill(*conn, shape, saved.id, QStringLiteral("admin"));
        if (r.outcome != PostOutcome::Posted) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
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
    const ReportFillResult ran = FillGridFromReportSet(
        grid, QStringLiteral("RS05000068"), frm_Exp_ExpendableSelectChukuOrder::BatchListCondition(StyleNodeKind::Root, "A"),
        options);
    if (!ran.ok) {
        state.SkipWithError(("listing failed: " + ran.error.toStdString()).c_str());
        return;
    }
    for (auto _ : state)
        if (!test::ReadRawQuery(state, *conn, ran.statement, ran.values, BatchItems * BatchesPerItem))
            return;
    state.counters["rows"] = BatchItems * BatchesPerItem;
}

void openBatchPicker(benchmark::State& state, Engine engine, bool multiSelect)
{
    ConnectionPtr conn = batchBenchDatabase(state, engine);
    if (!conn)
        return;
    int rows = 0;
    for (auto _ : state) {
        auto* picker = new BenchBatchPicker;
        picker->inPPIsMultiSelect = multiSelect;
        picker->inPPIsClassRtn = true;
        picker->opening();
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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CurrentUserId = QStringLiteral("admin");
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        for (const auto& [label, fn] :
             {std::pair{"BM_InsertBatchesRaw", &BM_InsertBatchesRaw}, std::pair{"BM_PostBatchGoodsIn", &BM_PostBatchGoodsIn},
              std::pair{"BM_ReadBatchListRaw", &BM_ReadBatchListRaw}, std::pair{"BM_OpenBatchPicker", &BM_OpenBatchPicker},
              std::pair{"BM_OpenBatchPickerSingle", &BM_OpenBatchPickerSingle}})
            benchmark::RegisterBenchmark((label + suffix).c_str(), fn, engine)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
