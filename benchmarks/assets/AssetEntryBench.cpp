// The asset entry form on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - the save of a batch of 500 copies of a main asset with two attached assets
//     (1,500 rows, every id, barcode and the batch number drawn) in one
//     transaction; the batch is deleted again outside the timing;
//   - its baseline: the same 1,500 rows as raw multi-row INSERT statements on the
//     driver, with the same counters drawn (ids, barcodes, batch number) in the
//     same transaction; the save's figure must stay within 3x of it;
//   - for comparison, the same rows written one at a time (a barcode and an id
//     drawn and the clock read per row, one INSERT each) in one transaction;
//   - opening the entry form on a stored asset: load, bind and show.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "BenchRun.h"

#include "assets/forms/AssetEntrySave.h"
#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "core/Globals.h"
#include "core/SerialNumbers.h"
#include "formkit/EditorForm.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kCopies = 500;

AssetRecordPtr recordLike(Connection& conn, const QString& source)
{
    cls_Bus_AssetsStock loader;
    AssetRecordPtr r = loader.LoadMe(source);
    if (!r)
        return nullptr;
    r->dfAssetId.clear();
    r->dfBarcode.clear();
    r->dfAddBatchNo.clear();
    r->dfParentAssetID.clear();
    r->dClsSubProperty.Clear();
    (void)conn;
    return r;
}

// Takes the rows of a measured batch out again, untimed; false (and the
// benchmark skipped) when that fails.
bool dropBatch(benchmark::State& state, Connection& conn, const QString& batch)
{
    state.PauseTiming();
    const bool ok = conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fAddBatchNo = ?"), {batch});
    if (!ok)
        Fail(state, conn);
    state.ResumeTiming();
    return ok;
}

// The source asset of every batch: its record, as a new one.
AssetRecordPtr sourceRecord(benchmark::State& state, Connection& conn)
{
    const QString source = conn.scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock")).toString();
    AssetRecordPtr r = recordLike(conn, source);
    if (!r)
        state.SkipWithError("no source asset");
    return r;
}

void saveBatch(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QString source = conn->scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock")).toString();
    for (auto _ : state) {
        state.PauseTiming();
        cls_Bus_AssetsStock records;
        for (int i = 0; i < 3; ++i) {
            AssetRecordPtr r = recordLike(*conn, source);
            if (!r) {
                state.SkipWithError("no source asset");
                return;
            }
            r->dfAssetType = i == 0 ? QStringLiteral("1") : QStringLiteral("2");
            records.Add(r);
        }
        AssetEntrySaveRequest request;
        request.copies = kCopies;
        request.needBatchNo = true;
        QString error;
        const qint64 sentBefore = conn->statementsSent();
        state.ResumeTiming();
        if (SaveAssetEntry(records, request, &error) != EntrySaveResult::Saved) {
            Fail(state, error);
            return;
        }
        state.counters["statements_per_row"] = double(conn->statementsSent() - sentBefore) / (kCopies * 3);
        if (!dropBatch(state, *conn, records.Item(1)->dfAddBatchNo))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kCopies * 3);
}

// The rows the save writes, made once: the columns and values of each.
struct RawRows {
    QStringList columns;
    std::vector<QVariantList> rows;
    QString styleId;
};

void rawInsert(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    AssetRecordPtr r = sourceRecord(state, *conn);
    AssetSaveContext context;
    if (!r || !cls_Bus_AssetsStock::ReadSaveContext(&context)) {
        state.SkipWithError("no save context");
        return;
    }
    RawRows raw;
    raw.styleId = r->dfStyleId;
    QVariantList values;
    for (int i = 0; i < kCopies * 3; ++i) {
        cls_Bus_AssetsStock::NewRowOf(*r, QStringLiteral("X"), context, &raw.columns, &values);
        raw.rows.push_back(values);
    }
    // As many rows a statement as suits the engine (see RowWriter); a whole number
    // of statements for the 1,500 rows.
    int perStatement = conn->isSqlite() ? std::max(1, 999 / int(raw.columns.size())) : 250;
    while ((kCopies * 3) % perStatement != 0)
        --perStatement;
    const QString row = QLatin1Char('(') + QStringList(raw.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const QString sql = QStringLiteral("INSERT INTO tAssetsStock (%1) VALUES %2")
                            .arg(raw.columns.join(QLatin1Char(',')), QStringList(perStatement, row).join(QLatin1Char(',')));
    const int idAt = int(raw.columns.indexOf(QStringLiteral("fAssetId")));
    const int barcodeAt = int(raw.columns.indexOf(QStringLiteral("fBarCode")));
    const int batchAt = int(raw.columns.indexOf(QStringLiteral("fAddBatchNo")));
    for (auto _ : state) {
        QSqlQuery q(conn->database());
        QString batch;
        {
            Transaction tx(*conn, Transaction::Immediate);
            batch = GetNextSerialNo(*conn, AddBatchNoKey, true);
            const QStringList codes = DrawBarcodes(*conn, raw.styleId, AssetStyleStandard, kCopies * 3);
            const QStringList ids = DrawSerialNos(*conn, QStringLiteral("tAssetsStock"), kCopies * 3);
            if (batch.isEmpty() || codes.size() != kCopies * 3 || ids.size() != kCopies * 3 || !q.prepare(sql)) {
                state.SkipWithError("the draws or the statement failed");
                return;
            }
            for (int from = 0; from < kCopies * 3; from += perStatement) {
                int slot = 0;
                for (int i = from; i < from + perStatement; ++i)
                    for (int c = 0; c < raw.columns.size(); ++c) {
                        const QVariant v = c == idAt ? QVariant(ids[i]) : c == barcodeAt ? QVariant(codes[i])
                                                    : c == batchAt                     ? QVariant(batch)
                                                                                       : raw.rows[size_t(i)][c];
                        q.bindValue(slot++, v);
                    }
                if (!q.exec()) {
                    Fail(state, q.lastError().text());
                    return;
                }
            }
            if (!tx.commit()) {
                Fail(state, *conn);
                return;
            }
        }
        if (!dropBatch(state, *conn, batch))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kCopies * 3);
}

void rowByRow(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    AssetRecordPtr r = sourceRecord(state, *conn);
    if (!r)
        return;
    for (auto _ : state) {
        const qint64 sentBefore = conn->statementsSent();
        Transaction tx(*conn, Transaction::Immediate);
        r->dfAddBatchNo = GetNextSerialNo(*conn, AddBatchNoKey, true);
        cls_Bus_AssetsStock writer;
        for (int i = 0; i < kCopies * 3; ++i) {
            r->dfAssetId.clear();
            r->dfBarcode = GetNextBarcode(*conn, r->dfStyleId, AssetStyleStandard);
            QString error;
            if (r->dfBarcode.isEmpty() || !writer.SaveMe(*r, &error)) {
                Fail(state, error);
                return;
            }
        }
        if (!tx.commit()) {
            Fail(state, *conn);
            return;
        }
        state.counters["statements_per_row"] = double(conn->statementsSent() - sentBefore) / (kCopies * 3);
        if (!dropBatch(state, *conn, r->dfAddBatchNo))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kCopies * 3);
}

void openForm(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QString id = conn->scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock")).toString();
    for (auto _ : state) {
        frm_Bus_AssetsStockNew form;
        form.inPPFormOprClass = 2;
        form.inPPAssetID = id;
        form.resize(1280, 800);
        form.show();
        QApplication::processEvents();
        if (form.collection().Count() == 0) {
            state.SkipWithError("the asset did not load");
            return;
        }
        form.kit()->setConfirmCloseWhileEditing(false);
        form.close();
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("RawMultiRowInsert_same_1500_rows_and_draws", rawInsert).MinTime(2);
    OnEachEngine("SaveAssetEntry_500_copies_x3_records", saveBatch)
        .MinTime(2)
        .Within(raw, 3)
        .Under(2)
        .CounterAtMost("statements_per_row", 2);
    OnEachEngine("RowByRowSave_same_1500_rows", rowByRow).MinTime(2).Beside(raw);
    OnEachEngine("OpenEntryForm_stored_asset", openForm);
}
