// Several workstations writing one database at once, on SQLite (one file, disk
// syncing as the program leaves it) and on PostgreSQL: 8 processes drawing 500
// asset ids each one by one, while 4 processes save batches of 200 new assets
// through the entry form's save (ids from the same counter). Counted: draws and
// saves that failed, and ids or barcodes issued twice (both must be 0), beside
// the wall time of the whole run.
#include "BenchRun.h"

#include "assets/forms/AssetEntrySave.h"
#include "core/Globals.h"
#include "core/SerialNumbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 2000;
// Together 8 * 500 = 4,000 single draws.
constexpr int kDrawers = 8, kDraws = 500;
// Together 4 * 3 * 200 = 2,400 new assets in 12 saves, running against the draws.
constexpr int kSavers = 4, kBatches = 3, kBatchSize = 200;

// What a child writes to its file: "failures N" and then one issued code a line.
bool writeResult(const QString& path, int failures, const QStringList& codes)
{
    // The parent relies on this layout: it takes the first line as the count and each further line
    // as an id. Without codes the file holds the first line alone.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(QStringLiteral("failures %1\n").arg(failures).toUtf8());
    out.write(codes.join(QLatin1Char('\n')).toUtf8());
    // The comma operator closes the file before its error state is read, so the result covers the
    // close as well as the flush.
    return out.flush() && (out.close(), out.error() == QFileDevice::NoError);
}

// A failed draw is counted and the loop goes on, so the file tells how many of the 500 failed and
// not just that one did. An empty id is the sign of failure.
bool drawJob(const ConnectionPtr& conn, const QString& file, FreshRun* result)
{
    QStringList codes;
    int failures = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kDraws; ++i) {
        QString error;
        const QString id = GetNextSerialNo(*conn, QStringLiteral("tAssetsStock"), true, &error);
        if (id.isEmpty()) {
            ++failures;
            std::fprintf(stderr, "draw failed: %s\n", error.toUtf8().constData());
        } else {
            codes << id;
        }
    }
    // Taken before the file is written, so the seconds cover the draws only.
    result->seconds = t.nsecsElapsed() / 1e9;
    return writeResult(file, failures, codes);
}

bool saveJob(const ConnectionPtr& conn, const QString& file, FreshRun* result)
{
    // LoadMe and SaveAssetEntry take no connection argument, so the globals are set before either
    // is called. drawJob passes its connection along and needs none of this.
    MainConnection = conn;
    IsAccess = conn->isSqlite();
    const QString source = conn->scalar(QStringLiteral("SELECT MIN(fAssetId) FROM tAssetsStock")).toString();
    QStringList codes;
    int failures = 0;
    QElapsedTimer t;
    t.start();
    for (int b = 0; b < kBatches; ++b) {
        // The source is loaded afresh for each batch and stripped of its id, barcode, batch number
        // and copies. Codes collected after the save therefore belong to this batch alone.
        cls_Bus_AssetsStock loader;
        AssetRecordPtr r = loader.LoadMe(source);
        if (!r)
            return false;
        r->dfAssetId.clear();
        r->dfBarcode.clear();
        r->dfAddBatchNo.clear();
        r->dClsSubProperty.Clear();
        cls_Bus_AssetsStock records;
        records.Add(r);
        AssetEntrySaveRequest request;
        request.copies = kBatchSize;
        request.needBatchNo = true;
        QString error;
        if (SaveAssetEntry(records, request, &error) != EntrySaveResult::Saved) {
            // A failed batch counts as one failure, not as 200, and adds no ids.
            ++failures;
            std::fprintf(stderr, "save failed: %s\n", error.toUtf8().constData());
            continue;
        }
        // The save leaves its copies on the record itself, which r still points to, so the issued
        // ids can be read from there.
        for (const AssetCopyPtr& c : r->dClsSubProperty)
            codes << c->dfAssetId;
    }
    result->seconds = t.nsecsElapsed() / 1e9;
    MainConnection.reset();
    return writeResult(file, failures, codes);
}

// The parent only starts the 12 processes, waits, and compares their files with the table. It
// counts rows before and after, so assets already stored do not count as saved.
void contention(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = Database(state, engine, kAssets);
    if (!conn)
        return;
    QTemporaryDir out;
    for (auto _ : state) {
        const qint64 rowsBefore = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toLongLong();
        QElapsedTimer wall;
        wall.start();
        std::vector<std::unique_ptr<QProcess>> procs;
        QStringList files;
        for (int i = 0; i < kDrawers + kSavers; ++i) {
            files << out.filePath(QStringLiteral("run%1.txt").arg(i));
            const QString job = (i < kDrawers ? QStringLiteral("draw ") : QStringLiteral("save ")) + files.back();
            // All processes are started before the first is waited for. Starting and finishing
            // them in one loop would run them one after another, with nothing competing for the
            // counter.
            procs.push_back(StartFreshProcess(job, &conn->settings()));
        }
        int failures = 0;
        QStringList ids;
        for (size_t i = 0; i < procs.size(); ++i) {
            const FreshRun run = FinishFreshProcess(*procs[i]);
            QFile f(files[int(i)]);
            if (!run.ok || !f.open(QIODevice::ReadOnly)) {
                Fail(state, run.error.isEmpty() ? QStringLiteral("a process gave no result") : run.error);
                return;

            }
            // Skipping empty parts matters for a file without ids: "failures 500" and its line
            // break would otherwise leave an empty string that counts as an id. takeFirst removes
            // the count line, so only ids remain in lines.
            QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            failures += lines.takeFirst().section(QLatin1Char(' '), 1).toInt();
            ids += lines;
        }
        // The benchmark uses manual time, so this call supplies its figure. It comes before the
        // checking queries, which therefore stay out of the wall time.
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        const QSet<QString> unique(ids.begin(), ids.end());
        // Counts the barcodes that repeat, not the surplus rows: one barcode on three assets gives
        // 1. duplicate_ids counts the surplus instead, so an id issued three times gives 2.
        const qint64 barcodeRepeats =
            conn->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT fBarCode FROM tAssetsStock GROUP BY fBarCode "
                                        "HAVING COUNT(*) > 1) AS repeats"))
                .toLongLong();
        const qint64 saved = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toLongLong() - rowsBefore;
        state.counters["failures"] = failures;
        state.counters["duplicate_ids"] = double(ids.size() - unique.size());
        state.counters["duplicate_barcodes"] = double(barcodeRepeats);
        // The ids come from drawers and savers alike, so taking off the saved rows leaves the
        // single draws: 6,400 - 2,400 = 4,000 when nothing fails.
        state.counters["draws"] = double(ids.size()) - double(saved);
        state.counters["saved_rows"] = double(saved);
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // The job text is the kind, a space and the file path. section(' ', 1) returns everything
    // after the first space, so a path that itself contains spaces stays whole.
    SetFreshJob([](const QString& job, const ConnectionPtr& conn, FreshRun* result) {
        const QString kind = job.section(QLatin1Char(' '), 0, 0);
        const QString file = job.section(QLatin1Char(' '), 1);
        return kind == QLatin1String("draw") ? drawJob(conn, file, result) : saveJob(conn, file, result);
    });
    // UseManualTime belongs with the SetIterationTime call in contention. A single pass already
    // holds thousands of competing writes, and its saved rows stay in the database. The three
    // limits of 0 tolerate not even one failure or repeat.
    OnEachEngine("Contention_8x500_draws_4x3x200_saves", contention)
        .UseManualTime()
        .Iterations(1)
        .CounterAtMost("failures", 0)
        .CounterAtMost("duplicate_ids", 0)
        .CounterAtMost("duplicate_barcodes", 0);
}
