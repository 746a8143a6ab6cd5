// The printed transfer bill at scale, on SQLite and (when a server is named)
// PostgreSQL, over the 100,000-asset benchmark register: a bill of 1,000 lines
// laid out and paginated as the preview does, against reading the same rows raw;
// and the bill printed to a PDF file.
#include "BenchRun.h"

#include "bills/BillSheets.h"
#include "core/Globals.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
// Used for the limit when the bill is written, for the check on what was written, and for the row
// count expected by both the layout and the raw read.
constexpr int kLines = 1000;
// Key of the bill: fID on its head, fFID on its lines, and the value the sheet builder and the raw
// query look it up by.
const QString kBill = QStringLiteral("PRINTBENCH");

// The 1,000-line transfer bill.
bool writeBill(Connection& conn)
{
    // MIN over an empty table gives NULL, which becomes an empty string here and leads into the
    // branch that adds a department.
    QString depart = conn.scalar(QStringLiteral("SELECT MIN(fDepartID) FROM tDepartment")).toString();
    Transaction tx(conn);
    // Carries the outcome through the steps below: after one failure the head insert is skipped
    // and the line loop does not run on.
    bool ok = true;
    if (depart.isEmpty()) {
        depart = QStringLiteral("BENCHD");
        ok = conn.exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName) VALUES (?, ?)"),
                       {depart, QStringLiteral("基准部门")});
    }
    ok = ok && conn.exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate) VALUES (?, ?, ?)"),
                         {kBill, depart, QStringLiteral("2026-12-17")});
    // Columns by position: 0 is the asset, 1 its present department, 2 its site. The loop below
    // reads them by these numbers, so the order in the SELECT matters.
    const Recordset ids = conn.query(QStringLiteral("SELECT fAssetId, fDepartId, fStoreSiteId FROM tAssetsStock "
                                                    "ORDER BY fAssetId")
                                     + conn.dialect().limit(kLines));
    // Each line moves one asset to the chosen department and keeps its present one as the old one.
    // Column 2 fills both the new and the old site, so the site does not change.
    for (int r = 0; ok && r < ids.recordCount(); ++r)
        ok = conn.exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, "
                                      "fOldSiteId, fMoveDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {kBill, ids.valueAt(r, 0), depart, ids.valueAt(r, 1), ids.valueAt(r, 2), ids.valueAt(r, 2),
                        QStringLiteral("2026-12-17")});
    // The commit is reached only with exactly 1,000 assets found. A register with 999 would make
    // this return false before committing, and not leave a short bill to be measured.
    return ok && ids.recordCount() == kLines && tx.commit();
}

// Gives the three cases the same register with the bill in it, by passing writeBill to
// MainRegister as the step that adds to it.
ConnectionPtr billRegister(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, kAssets, "the transfer bill", writeBill);
}

void buildAndPaginate(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    int pages = 0;
    for (auto _ : state) {
        SpreadModel sheet;
        const BillLayout layout = BuildMoveBillSheet(sheet, *conn, kBill, QStringLiteral("资产转移单"), QStringLiteral("单位"));
        // Made after the layout, since the orientation comes from the print setup of the finished
        // sheet.
        SpreadPageRenderer renderer(sheet, SpreadPageRenderer::a4Page(sheet.printSetup().orientation));
        pages = renderer.pageCount();
        // Both the line count and the error text are checked, so a bill laid out in part ends the
        // case and does not pass for a quick run.
        if (layout.records != kLines || !layout.error.isEmpty()) {
            state.SkipWithError("the bill did not lay out whole");
            return;
        }
    }
    state.counters["pages"] = pages;
}

void rawRows(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    // The bill's key is bound as the statement's one value, and kLines is the row count to expect.
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, MoveBillRowsSql(), {kBill}, kLines))
            return;
}

void printPdf(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = billRegister(state, engine);
    if (!conn)
        return;
    // Laid out once before the loop, so the timing covers the printing and not the queries or the
    // layout.
    SpreadModel sheet;
    BuildMoveBillSheet(sheet, *conn, kBill, QStringLiteral("资产转移单"), QStringLiteral("单位"));
    // The folder and the PDF in it are removed when this object goes out of scope, so it has to
    // outlive the loop. All passes write to the same path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bill.pdf"));

    for (auto _ : state) {
        QString error;
        if (!SpreadPageRenderer::printToPdf(sheet, path, &error)) {
            Fail(state, error);
            return;
        }
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("TransferBill_1000_raw_rows", rawRows);
    // Laying out and paginating may take at most twice the raw read. The PDF case below is
    // registered without a bound.
    OnEachEngine("TransferBill_1000_build_paginate", buildAndPaginate).Within(raw, 2);
    OnEachEngine("TransferBill_1000_print_pdf", printPdf);
}
