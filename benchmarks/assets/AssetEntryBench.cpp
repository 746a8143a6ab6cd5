// The asset entry form on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - the save of a batch of 500 copies of a main asset with two attached assets
//     (1,500 rows, every id, barcode and the batch number drawn) in one
//     transaction; the batch is deleted again outside the timing;
//   - opening the entry form on a stored asset: load, bind and show.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "BenchDb.h"

#include "assets/forms/AssetEntrySave.h"
#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/EditorForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;
constexpr int kCopies = 500;

ConnectionPtr prepare(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = test::BenchmarkDatabase(state, engine, kAssets);
    if (!conn)
        return nullptr;
    MainConnection = conn;
    IsAccess = engine == Engine::Sqlite;
    return conn;
}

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

void saveBatch(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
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
        state.ResumeTiming();
        if (SaveAssetEntry(records, request, &error) != EntrySaveResult::Saved) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        if (!conn->exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fAddBatchNo = ?"),
                        {records.Item(1)->dfAddBatchNo})) {
            state.SkipWithError(conn->lastError().toStdString().c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCopies * 3);
}

void openForm(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramFolder(home.path());
    // No box waits for a person during a measurement.
    SetMessageHandler([](const MessageRequest& request) {
        fprintf(stderr, "box: %s\n", request.text.toUtf8().constData());
        return MsgResult::Ok;
    });
    for (const auto& [engine, name] : test::BenchmarkEngines()) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("SaveAssetEntry_500_copies_x3_records" + suffix).c_str(), saveBatch, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2);
        benchmark::RegisterBenchmark(("OpenEntryForm_stored_asset" + suffix).c_str(), openForm, engine)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainConnection.reset();
    test::ReleaseBenchmarkDatabases();
    return 0;
}
