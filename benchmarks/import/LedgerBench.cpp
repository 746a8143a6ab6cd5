// The accounting-package and ledger imports on the register of 100,000 assets, on
// SQLite and (when TEMVORA_TEST_PGHOST names a server) PostgreSQL:
//   - a 10,000-line old-layout Kingdee list imported whole, against a raw prepared
//     single-row INSERT of the same finished rows in one transaction (the imported
//     assets are deleted, untimed, after each pass);
//   - a ledger (layout 1) list of 10,000 registered assets imported again, which
//     refreshes them, with the scrap offer's count of the assets it did not meet,
//     against 10,000 raw prepared single-row UPDATEs by fAssetId in one transaction.
#include "BenchRun.h"

#include "core/Globals.h"
#include "import/ImportLookups.h"
#include "import/LedgerImports.h"
#include "platform/Workbook.h"

#include <QSqlQuery>

using namespace temvora;
using namespace temvora::bench;

namespace {

// Both figures are fixed for each case in the file: every pass handles kLines rows, so three
// passes report 30,000 items, and the import and its raw counterpart can be compared row for row.
constexpr int kAssets = 100000;
constexpr int kLines = 10000;

// Fills a sheet in the layout the importer reads: cells are 1-based, row 1 takes the headers and
// data line n goes to row n + 1, so the last line lands on row 10,001. The value function is asked
// by header text, which lets the column order come from LedgerHeaders alone.
SheetData makeSheet(LedgerSource source, const std::function<QString(const QString& header, int n)>& value)
{
    SheetData sheet;
    const QStringList headers = LedgerHeaders(source);
    for (int c = 0; c < headers.size(); ++c)
        sheet.setCell(1, c + 1, headers[c]);
    for (int n = 1; n <= kLines; ++n)
        for (int c = 0; c < headers.size(); ++c)
            sheet.setCell(n + 1, c + 1, value(headers[c], n));
    return sheet;
}

// The sheet is built on the first call and shared from then on. Callers touch it before their
// timed loop, which keeps its construction out of the measurement.
const SheetData& kingdeeSheet()
{
    static const SheetData sheet = makeSheet(LedgerSource::KingdeeOld, [](const QString& h, int n) -> QString {
        const QHash<QString, QString> v{{"流水号", QStringLiteral("S%1").arg(n)},
                                        {"入账日期或|变动日期", "2008-01-31"},
                                        {"编码", QStringLiteral("KB%1").arg(n)},
                                        {"名称", QStringLiteral("设备%1").arg(n)},
                                        {"型号", "X1"},
                                        {"类别", QStringLiteral("金蝶类%1").arg(n % 20)},
                                        {"变动方式", "购入"},
                                        {"使用状态", "在用"},
                                        {"部门", QStringLiteral("部门%1").arg(n % 30)},
                                        {"单位", "台"},
                                        {"数量", "1"},
                                        {"原值原币|原值原币", "10000"},
                                        {"预计净残值", "500"},
                                        {"预计使用期间数|或预计工作总量", "60"},
                                        {"存放地点", QStringLiteral("库%1").arg(n % 10)},
                                        {"供应商", "某公司"}};
        return v.value(h);
    });
    return sheet;
}

// Line n carries the code 9901-n, the prefix by which registerLedger and rawUpdates find these
// assets again. Codes must stay the same between imports, or the second import would not meet the
// registered assets.
const SheetData& ledgerSheet()
{
    static const SheetData sheet = makeSheet(LedgerSource::LedgerLayout1, [](const QString& h, int n) -> QString {
        const QHash<QString, QString> v{{"编号", QStringLiteral("9901-%1").arg(n)},
                                        {"名称", QStringLiteral("营具%1").arg(n)},
                                        {"摘要", "台账"},
                                        {"规格型号", "G"},
                                        {"单价", "800"},
                                        {"现有数量", "1"},
                                        {"管理部门", QStringLiteral("管理%1").arg(n % 30)}};
        return v.value(h);
    });
    return sheet;
}

bool removeKingdee(benchmark::State& state, Connection& conn)
{
    // The KB prefix comes from the code column of kingdeeSheet, so changing one means changing the
    // other. The statement touches tAssetsStock alone; rows in other tables are left as they are.
    if (!conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE foldAssetId LIKE 'KB%'"))) {
        Fail(state, conn);
        return false;
    }
    return true;
}

// Runs one import and accepts it only if it finished and took all 10,000 lines, because the
// callers report kLines items a pass whatever happened. On failure the state already carries the
// error, so callers just return; out is filled only on success.
bool importOnce(benchmark::State& state, Connection& conn, LedgerSource source, const SheetData& sheet,
                LedgerOutcome* out = nullptr)
{
    ImportContext ctx{conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
    const LedgerOutcome run = ImportLedgerRows(ctx, source, sheet, {}, {});
    if (run.result != ImportOutcome::Done || run.importedRows != kLines) {
        Fail(state, QStringLiteral("import: ") + run.error);
        return false;
    }
    if (out)
        *out = run;
    return true;
}

void importKingdee(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    // Rows left by an earlier case are removed first, so the import starts without KB assets. The
    // row count, 10,000 lines plus the header, also forces the sheet to be built here, ahead of
    // the timer.
    if (!conn || !removeKingdee(state, *conn) || kingdeeSheet().rowCount() != kLines + 1)
        return;
    for (auto _ : state) {
        if (!importOnce(state, *conn, LedgerSource::KingdeeOld, kingdeeSheet()))
            return;
        // Without this delete the second pass would find the first pass's codes in the register
        // and would no longer measure a fresh import.
        if (!Untimed(state, [&] { return removeKingdee(state, *conn); }))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The rows the import wrote, read back, then written again by a raw prepared INSERT.
void rawInsert(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn || !removeKingdee(state, *conn) || !importOnce(state, *conn, LedgerSource::KingdeeOld, kingdeeSheet()))
        return;
    // One list serves both the read and the INSERT, so each value lines up with its placeholder.
    // It includes fAssetId, so the rows return under the ids the import gave them.
    const QStringList columns = QStringLiteral(
        "fAssetId,fBarCode,fStyleId,fMoney,fNumber,fMonthDepreciation,fKeeperId,fStoreSiteId,fDepartId,"
        "fUseOfAssetId,fPurchaseId,fOrderDate,fAccountDate,fDate,foldAssetId,fModSpec,fSpecMod,fRemain,"
        "fFixYears,fMonths,fTotalDepreciation,fDepreciationSn,fStartDepreciationTime,fNextDepreciationTime,"
        "fEndDepreciationTime,fDepreciationEnd,fAccount,fSupply,fRemark,fAssetStatusId,fSerial,fBriefDscp,"
        "fPurchaseNo,fInvoice,fRemainPrice,fAccountNo,fParentAssetID,fAssetType,fService,fCycDays,fUseStatus,"
        "fStatusFlag,fDepreciationType,fUserId,fUserName,fAddBatchNo,fOverState,fPropertyRightID,fActiveUserId")
                                    .split(QLatin1Char(','));
    // The rows have to be in memory before the delete that follows, since the register is their
    // only source.
    const std::vector<QVariantList> rows = ReadRows(*conn, QStringLiteral("tAssetsStock"), columns, QStringLiteral("foldAssetId LIKE 'KB%'"));
    if (!removeKingdee(state, *conn))
        return;
    const QString insert = InsertStatement(QStringLiteral("tAssetsStock"), columns);
    for (auto _ : state)
        if (!RawWriteRows(state, *conn, insert, rows) || !Untimed(state, [&] { return removeKingdee(state, *conn); }))
            return;
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The ledger's 10,000 assets, registered once per database. A register whose
// ledger is imported again has been analysed by the server since the ledger's
// rows came (PostgreSQL's autovacuum does it within a minute or so): without
// that the server plans the lookups of the re-import by sheet key as scans of
// the whole register, and the case measures the race with the autovacuum.
bool registerLedger(benchmark::State& state, Connection& conn)
{
    // Both ledger cases call this, and whichever runs first on a database does the import. Any
    // count other than 10,000 leads to the import below.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM tAssetsStock WHERE foldAssetId LIKE '9901-%'")).toInt() == kLines)
        return true;
    ImportLookups family(conn);
    // The sheet's codes begin with 9901, so this style number is created before the import that
    // uses them.
    if (!family.CreateStyleNo(QStringLiteral("9901"), QStringLiteral("台账营具"))) {
        Fail(state, family.lastError());
        return false;
    }
    if (!importOnce(state, conn, LedgerSource::LedgerLayout1, ledgerSheet()))
        return false;
    // On SQLite the first test already gives true and no ANALYZE runs.
    return !conn.isPostgres() || conn.execRaw(QStringLiteral("ANALYZE tAssetsStock")) || Fail(state, conn);
}

void reimportLedger(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn || !registerLedger(state, *conn))
        return;
    // Kept outside the loop so that the counter after it can report the count from the last pass.
    size_t unmet = 0;
    for (auto _ : state) {
        LedgerOutcome run;
        if (!importOnce(state, *conn, LedgerSource::LedgerLayout1, ledgerSheet(), &run))
            return;
        // Called inside the timed loop, so the cost of the offer is part of the case.
        const QStringList offer = FindUnmetLedgerAssets(run);
        // importOnce only proves that 10,000 lines were taken. This check proves that they met
        // existing assets, as newly added ones would make the comparison with raw UPDATEs
        // meaningless.
        if (run.refreshed != kLines) {
            state.SkipWithError("the ledger's assets were not all refreshed");
            return;
        }
        unmet = offer.size();
    }
    state.counters["offered"] = double(unmet);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void rawUpdates(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn || !registerLedger(state, *conn))
        return;
    std::vector<QVariantList> rows;
    conn->select(QStringLiteral("SELECT fAssetId, fKeeperId, fStoreSiteId, fDepartId, fModSpec, fSpecMod FROM "
                                "tAssetsStock WHERE foldAssetId LIKE '9901-%'"),
                 {}, [&](QSqlQuery& q) {
                     // Values follow the placeholders of the UPDATE: price 800 and quantity 1 as
                     // in the sheet, the five columns read back, then fAssetId, selected first but
                     // bound last for the WHERE. Each pass writes the same values again, so
                     // nothing needs restoring between passes.
                     while (q.next())
                         rows.push_back({800.0, 1, q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(0)});
                     return true;
                 });
    const QString update = QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fNumber = ?, fKeeperId = ?, fStoreSiteId = ?, "
                                          "fDepartId = ?, fModSpec = ?, fSpecMod = ? WHERE fAssetId = ?");
    for (auto _ : state)
        if (!RawWriteRows(state, *conn, update, rows))
            return;
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // The raw cases are registered first because Within needs their handle to hold the matching
    // import cases against them.
    const Cases inserts = OnEachEngine("RawInsert_same_10000_rows", rawInsert).Iterations(3);
    OnEachEngine("ImportKingdeeOld_10000_lines_into_100k", importKingdee).Iterations(3).Within(inserts, 3);
    const Cases updates = OnEachEngine("RawUpdate_10000_by_fAssetId", rawUpdates).Iterations(3);
    OnEachEngine("ReimportLedger1_10000_with_offer_count", reimportLedger).Iterations(3).Within(updates, 3);
}
