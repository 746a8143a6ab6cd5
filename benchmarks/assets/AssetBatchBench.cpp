// The batch operations on a register of 100,000 assets, each against the same
// writes run raw in one transaction, on SQLite and (when TEMVORA_TEST_PGHOST names
// a server) PostgreSQL. Every pass is rolled back so the register keeps its size.
//   - a split into 100 parts / 100 whole-row inserts with their 200 counter draws;
//   - a merge of 100 assets / one insert, 100 updates and the 2 draws;
//   - a field update of 1,000 assets with 3 changes / one set-based UPDATE per change.
#include "BenchRun.h"

#include "assets/batch/AssetOperations.h"
#include "assets/batch/BatchFieldUpdate.h"
#include "core/Globals.h"
#include "core/SerialNumbers.h"
#include "core/TableRow.h"

using namespace temvora;
using namespace temvora::bench;
using namespace temvora::assetbatch;

namespace {

constexpr int kAssets = 100000;

// Takes assets of type '1' whose status is not '3', the status rawMerge100 gives to merged assets.
// The order makes repeated calls return the same ids, which lets a case and its baseline work on
// the same assets. The list is shorter than n when too few assets match.
QStringList someAssets(Connection& conn, int n)
{
    return ColumnTexts(conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fAssetType = '1' AND "
                                            "fUseStatus <> '3' ORDER BY fAssetId")
                                 + conn.dialect().limit(n));
}

// Divides the asset's value in whole cents so that the parts add up to it exactly. For 1000.50 and
// 100 parts, value is 100050 and each of the first 99 parts gets 100050 / 100 = 1000 cents; the
// last takes the remaining 1050, written as "10.50".
SplitRequest splitRequest(Connection& conn, const QString& id, int parts)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT fMoney, fStyleName FROM v_AssetsStock WHERE fAssetId = ?"), {id});
    // Rounding matters because the product can fall just below the whole cent: 19.99 * 100 gives
    // 1998.99… in a double, and plain truncation would lose a cent.
    const qint64 value = qint64(std::llround(rs.valueAt(0, 0).toDouble() * 100));
    SplitRequest request{id, QString::number(double(value) / 100, 'f', 2), {}};
    qint64 left = value;
    for (int k = 0; k < parts; ++k) {
        // Integer division drops the remainder, so the last part takes whatever is left instead of
        // an equal share.
        const qint64 share = k + 1 == parts ? left : value / parts;
        left -= share;
        request.parts.push_back({QStringLiteral("part %1").arg(k), rs.textAt(0, 1), QString::number(double(share) / 100, 'f', 2)});
    }
    return request;
}

// The request is built once, outside the timing. It stays valid for every pass because the
// rollback brings the asset back to its state before the split.
void split100(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QString id = someAssets(*conn, 1).value(0);
    const SplitRequest request = splitRequest(*conn, id, 100);
    for (auto _ : state)
        if (!InRolledBack(state, *conn, [&](QString* e) { return SaveSplit(*conn, request, nullptr, e); }))
            return;
}

// The baseline starts from the same asset as split100. Reading the template row and drawing the
// numbers belong to the timed work.
void rawInserts100(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QString id = someAssets(*conn, 1).value(0);
    for (auto _ : state) {
        if (!InRolledBack(state, *conn, [&](QString* e) {
                std::vector<TableRow> rows;
                if (!ReadTableRows(*conn, QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"), {id}, &rows, e))
                    return false;
                // One stored row serves as the template for all inserts. Only id and barcode are
                // replaced in each turn, so 100 turns make 200 draws and the other columns are
                // written as read.
                TableRow row = rows.front();
                for (int k = 0; k < 100; ++k) {
                    row.set(QStringLiteral("fAssetId"), GetNextSerialNo(*conn, QStringLiteral("tAssetsStock"), true, e));
                    row.set(QStringLiteral("fBarCode"),
                            GetNextBarcode(*conn, row.text(QStringLiteral("fStyleId")), AssetStyleStandard, e));
                    // A failed insert leaves the lambda at once with false, which ends the
                    // benchmark and not just this pass.
                    if (!InsertTableRow(*conn, QStringLiteral("tAssetsStock"), row, e))
                        return false;
                }
                return true;
            }))
            return;
    }
}

// The ids are picked once. Rolling back also restores their status, so the same 100 assets can be
// merged again in the next pass.
void merge100(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QStringList ids = someAssets(*conn, 100);
    for (auto _ : state)
        if (!InRolledBack(state, *conn, [&](QString* e) { return SaveMerge(*conn, ids, nullptr, e); }))
            return;
}

void rawMerge100(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QStringList ids = someAssets(*conn, 100);
    for (auto _ : state) {
        if (!InRolledBack(state, *conn, [&](QString* e) {
                std::vector<TableRow> rows;
                if (!ReadTableRows(*conn, QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"), {ids.first()}, &rows, e))
                    return false;
                // The first asset's row, under a new id and barcode, stands in for the merged
                // asset. The amounts are not summed, as the baseline measures the writes and not
                // the rules of a merge.
                TableRow row = rows.front();
                row.set(QStringLiteral("fAssetId"), GetNextSerialNo(*conn, QStringLiteral("tAssetsStock"), true, e));
                row.set(QStringLiteral("fBarCode"), GetNextBarcode(*conn, row.text(QStringLiteral("fStyleId")), AssetStyleStandard, e));
                if (!InsertTableRow(*conn, QStringLiteral("tAssetsStock"), row, e))
                    return false;
                // One statement for each id, 100 in all. The condition on fUseStatus leaves an
                // asset that already has status '3' untouched; matching no row is not an SQL
                // error.
                for (const QString& id : ids)
                    if (!conn->exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fOverState = 2, fRemark = ? "
                                                   "WHERE fAssetId = ? AND fUseStatus <> '3'"),
                                    {QStringLiteral("merged"), id}))
                        return false;
                return true;
            }))
            return;
    }
}

// Ids and changes are prepared before the loop, so only SaveFieldChanges is timed, inside the
// transaction that gets rolled back.
void fieldUpdate1000(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    const QStringList ids = someAssets(*conn, 1000);
    std::vector<FieldChange> changes;
    for (const char* column : {"fRemark", "fSpecMod", "fSerial"}) {
        FieldChange c{QLatin1String(column), QString(), QStringLiteral("x"), QLatin1String(column), QStringLiteral("batch")};
        // Has to come before push_back, which copies c: anything resolved afterwards would not
        // reach the list.
        ResolveFieldChange(*conn, c);
        changes.push_back(c);
    }
    for (auto _ : state)
        if (!InRolledBack(state, *conn, [&](QString* e) { return SaveFieldChanges(*conn, ids, changes, e); }))
            return;
}

// Three statements write the three columns, each covering the ids as one range instead of naming
// 1,000 of them.
void setBasedUpdate1000(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    // BETWEEN needs the two ends of the sorted list, index 0 and index 999. With fewer than 1,000
    // matching assets value(999) would be an empty string, so kAssets must stay well above that
    // number.
    const QString first = someAssets(*conn, 1000).value(0), last = someAssets(*conn, 1000).value(999);
    for (auto _ : state) {
        if (!InRolledBack(state, *conn, [&](QString* e) {
                for (const char* column : {"fRemark", "fSpecMod", "fSerial"})
                    if (!conn->exec(QStringLiteral("UPDATE tAssetsStock SET %1 = ? WHERE fAssetId BETWEEN ? AND ?")
                                        .arg(QLatin1String(column)),
                                    {QStringLiteral("batch"), first, last})) {
                        *e = conn->lastError();
                        return false;
                    }
                return true;
            }))
            return;
    }
}

} // namespace

// The baselines come first because Within takes their Cases. Each batch operation may cost at most
// three times its raw writes.
void temvora::bench::RegisterBenchmarks()
{
    const Cases rawSplit = OnEachEngine("Raw_100_inserts_200_draws", rawInserts100);
    OnEachEngine("Split_into_100", split100).Within(rawSplit, 3);
    const Cases rawMerge = OnEachEngine("Raw_merge_100", rawMerge100);
    OnEachEngine("Merge_100", merge100).Within(rawMerge, 3);
    const Cases setBased = OnEachEngine("SetBased_update_1000x3", setBasedUpdate1000);
    OnEachEngine("FieldUpdate_1000x3", fieldUpdate1000).Within(setBased, 3);
}
