// The register export and the national-standard template import, on SQLite and
// (when TEMVORA_TEST_PGHOST names a server) PostgreSQL, over the register of
// 100,000 assets:
//   - the export of the whole register, against its query read raw plus a bare
//     constant-memory libxlsxwriter write of the same cells; the export's file
//     size, and the peak memory of both in fresh processes;
//   - a 10,000-row national-standard sheet imported, against a raw prepared
//     INSERT of the same finished rows in one transaction.
#include "BenchRun.h"

#include "core/Globals.h"
#include "import/RegisterExport.h"
#include "import/StandardTemplate.h"
#include "platform/Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace temvora;
using namespace temvora::bench;

namespace {

// Doubles as the register size asked of MainRegister and the row count the export must report, so
// the two cannot drift apart.
constexpr int kAssets = 100000;
constexpr int kRows = 10000;
// Points at a static directory inside RegisterBenchmarks and stays null until that runs, so
// nothing may use it before the cases are registered.
QTemporaryDir* g_out = nullptr;

// Every case here gets its connection through this function, so the export, its raw references and
// the imports all start from the same register state. Callers stop at once on a null result.
ConnectionPtr prepareDb(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, kAssets, "the current month open", OpenCurrentMonth);
}

QString outPath()
{
    return g_out->filePath(QStringLiteral("register.xlsx"));
}

void exportRegister(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepareDb(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const RegisterExportResult r = ExportAssetsToExcel(*conn, outPath());
        // A pass that wrote fewer rows than the register holds would look fast, so the count is
        // checked as well as the outcome.
        if (r.outcome != RegisterExportResult::Written || r.rows != kAssets) {
            Fail(state, QStringLiteral("export: ") + r.error);
            return;
        }
    }
    // Each pass writes to the same path, so this is the size of the last pass's file, in units of
    // 1,000,000 bytes.
    state.counters["file_MB"] = double(QFile(outPath()).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * kAssets);
}

// Runs the very SQL text the export uses and passes the expected row count along, so the reference
// covers the same result set.
void rawExportQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepareDb(state, engine);
    if (!conn)
        return;
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, RegisterExportSql(), kAssets))
            return;
}

// The same cells, already in memory, written by libxlsxwriter in constant-memory
// mode with no formats: what any writer of this sheet pays.
void bareWrite(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepareDb(state, engine);
    if (!conn)
        return;
    // One flat row-major array: the cell of row r and column c is at r * columns + c. With 10
    // columns, row 2, column 3 is element 23.
    std::vector<QVariant> cells;
    int columns = 0;
    {
        // The block ends the query before the timed loop, leaving only the copied values for the
        // passes to work on.
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        if (!q.exec(RegisterExportSql())) {
            state.SkipWithError("query");
            return;
        }
        columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                cells.push_back(q.value(c));
    }
    const QString path = g_out->filePath(QStringLiteral("bare.xlsx"));
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps only the current row, so cells must be written row by
        // row from the top; swapping the two loops below would lose data.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(path.toLocal8Bit().constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        for (int c = 0; c < columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), RegisterExportHeaders()[c].toUtf8().constData(), nullptr);
        const size_t rows = cells.size() / size_t(columns);
        for (size_t r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QVariant& v = cells[r * size_t(columns) + size_t(c)];
                // Nulls leave no cell at all; they still take a slot in the array so that the
                // index arithmetic holds.
                if (v.isNull())
                    continue;
                bool ok = false;
                const double d = v.toDouble(&ok);
                // The type test keeps digits stored as text as text: a string "0012" converts to
                // 12 without error, but must be written as a string or its zeros would vanish. Row
                // r goes to sheet row r + 1 because row 0 holds the headers.
                if (ok && v.typeId() != QMetaType::QString)
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), d, nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        // Closing assembles the file and frees the workbook, so it belongs inside the timed pass.
        if (workbook_close(wb) != LXW_NO_ERROR) {
            state.SkipWithError("bare write");
            return;
        }
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

// Runs in the fresh process and picks the work by the job name, which must match the strings given
// to freshExport. An unknown name returns false before anything is measured.
bool freshExportJob(const QString& job, const ConnectionPtr& conn, FreshRun* result)
{
    if (job == QLatin1String("raw"))
        return FreshRawQuery(*conn, RegisterExportSql(), result);
    if (job != QLatin1String("export"))
        return false;
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const RegisterExportResult r = ExportAssetsToExcel(*conn, dir.filePath(QStringLiteral("x.xlsx")));
    // The time is taken before the memory figure so that reading the latter is not counted; the
    // directory is removed only on return, after both.
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    result->peakBytes = PeakMemoryGrowth();
    if (r.outcome != RegisterExportResult::Written) {
        result->error = r.error;
        return false;
    }
    return true;
}

// The register is prepared in this process, so its cost stays out of what the fresh process
// measures.
void freshExport(benchmark::State& state, Engine engine, const char* job)
{
    RunFreshIterations(state, QString::fromLatin1(job), prepareDb(state, engine));
}

// --- the national-standard import ---------------------------------------------------------

SheetData standardSheet()
{
    // Cells are numbered from 1: the headers fill row 1 and data row r lands in row r + 2.
    SheetData sheet;
    const QStringList& h = StandardHeaderTexts();
    for (int c = 0; c < h.size(); ++c)
        sheet.setCell(1, c + 1, h[c]);
    for (int r = 0; r < kRows; ++r) {
        // Values stand in the order of the header texts, so the two must change together. For r =
        // 13 the row has class B5, serial SDIMP000013, value 1013 and date 2024-02-15 (13 % 12 + 1
        // = 2).
        const QStringList values = {
            QStringLiteral("B%1").arg(r % 8), QStringLiteral("标准类别%1").arg(r % 8),
            QStringLiteral("SDIMP%1").arg(r, 6, 10, QLatin1Char('0')), QStringLiteral("设备%1").arg(r % 50),
            QStringLiteral("型号%1").arg(r % 20), QString::number(1000 + r % 500), QStringLiteral("1"),
            QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("15.83"),
            QStringLiteral("2024-%1-15").arg(r % 12 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("部门%1").arg(r % 30),
            QStringLiteral("地点%1").arg(r % 40), QStringLiteral("产权%1").arg(r % 5), QStringLiteral("保管人%1").arg(r % 200),
            QStringLiteral("使用人%1").arg(r % 200), QStringLiteral("办公"), QStringLiteral("采购"),
            QStringLiteral("平均年限法"), QStringLiteral("365")};
        for (int c = 0; c < values.size(); ++c)
            sheet.setCell(r + 2, c + 1, values[c]);
    }
    return sheet;
}

// Finds the rows by the serial prefix standardSheet gives them; changing it in one place only
// would leave rows behind for the next pass.
bool removeStandard(benchmark::State& state, Connection& conn)
{
    if (!conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fSerial LIKE 'SDIMP%'"))) {
        Fail(state, conn);
        return false;
    }
    return true;
}

void importStandard(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepareDb(state, engine);
    if (!conn || !removeStandard(state, *conn))
        return;
    const SheetData sheet = standardSheet();
    for (auto _ : state) {
        ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
        const StandardOutcome out = ImportStandardRows(ctx, sheet, true, {});
        if (out.result != ImportOutcome::Done || out.importedRows != kRows) {
            Fail(state, QStringLiteral("import: ") + out.error);
            return;
        }
        // Every pass imports the same serials, so the previous pass's rows must go first, with the
        // clock stopped.
        if (!Untimed(state, [&] { return removeStandard(state, *conn); }))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows one import wrote, written again by a prepared INSERT each, one transaction.
void rawStandardInsert(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepareDb(state, engine);
    if (!conn || !removeStandard(state, *conn))
        return;
    ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
    if (ImportStandardRows(ctx, standardSheet(), true, {}).result != ImportOutcome::Done) {
        state.SkipWithError("import");
        return;
    }
    // The same list reads the finished rows back and builds the INSERT, which keeps each value
    // aligned with its column.
    const QStringList columns = QStringLiteral(
        "fAssetId,fBarCode,foldAssetId,fStyleId,fSerial,fBriefDscp,fMoney,fMonthDepreciation,fNumber,fKeeperId,"
        "fStoreSiteId,fDepartId,fPropertyRightID,fActiveUserId,fUseOfAssetId,fOrderDate,fAccountDate,fPurchaseId,"
        "fPurchaseNo,fModSpec,fInvoice,fRemainPrice,fAddBatchNo,fOverState,fFixYears,fMonths,fRemain,"
        "fTotalDepreciation,fAccountNo,fAccount,fParentAssetID,fAssetType,fService,fCycDays,fUseStatus,"
        "fDepreciationSn,fStartDepreciationTime,fNextDepreciationTime,fEndDepreciationTime,fDepreciationType,fUserId,"
        "fUserName,fDate,fDepreciationEnd,fRemark,fSpecMod").split(QLatin1Char(','));
    // The import's rows are copied out before they are deleted, so the timed loop starts without
    // them and can insert them afresh.
    const std::vector<QVariantList> rows = ReadRows(*conn, QStringLiteral("tAssetsStock"), columns, QStringLiteral("fSerial LIKE 'SDIMP%'"));
    if (rows.size() != size_t(kRows) || !removeStandard(state, *conn))
        return;
    const QString sql = InsertStatement(QStringLiteral("tAssetsStock"), columns);
    for (auto _ : state)
        if (!RawWriteRows(state, *conn, sql, rows) || !Untimed(state, [&] { return removeStandard(state, *conn); }))
            return;
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// The directory is static because the cases run after this function has returned.
void temvora::bench::RegisterBenchmarks()
{
    static QTemporaryDir out;
    g_out = &out;
    SetFreshJob(freshExportJob);
    const Cases rawQuery = OnEachEngine("RawExportQuery_100k", rawExportQuery).Iterations(3);
    const Cases bare = OnEachEngine("BareConstantMemoryWrite_100k", bareWrite).Iterations(3);
    // The export both queries and writes, so its limit is set against the two references together.
    OnEachEngine("ExportRegister_100k", exportRegister).Iterations(3).Within({rawQuery, bare}, 1.3);
    const Cases rawFresh =
        OnEachEngine("RawExportQuery_100k_Fresh", [](benchmark::State& s, Engine e) { freshExport(s, e, "raw"); })
            .UseManualTime()
            .Iterations(1);
    OnEachEngine("ExportRegister_100k_Fresh", [](benchmark::State& s, Engine e) { freshExport(s, e, "export"); })
        .UseManualTime()
        .Iterations(1)
        .Beside(rawFresh);
    const Cases raw = OnEachEngine("RawInsert_same_10000_standard_rows", rawStandardInsert).Iterations(3);
    OnEachEngine("ImportStandard_10000_rows_into_100k", importStandard).Iterations(3).Within(raw, 3);
}
