// The stock-check execution form's own routines at scale, offscreen and shown:
// a check of n plan rows in its grid, and the terminal's scan file of n lines
// (nine in ten of the plan's barcodes, one in ten of those at another site, and
// one line in ten an asset of the register outside the check), n = 100,000 and
// 200,000:
//   - LoadInventoryFile + ProposeDisposal (the import and the proposal);
//   - SaveStockCheck of the compared rows.
// The register is the 100,000-asset benchmark database on SQLite.
#include "BenchRun.h"

#include "core/Globals.h"
#include "terminal/frm_Bus_StockCheckExec.h"
#include "terminal/StockCheckStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
const QString kCheck = QStringLiteral("BENCHEXEC");

struct Fixture {
    ConnectionPtr conn;
    std::vector<StockCheckRow> plan;
    QTemporaryDir folder;
    std::unique_ptr<frm_Bus_StockCheckExec> form;
};

bool addCheck(Connection& conn)
{
    return conn.exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fUserID, fUserName, fIsOver) "
                                    "VALUES (?, 'bench', 'bench', 'admin', 'admin', 0)"),
                     {kCheck});
}

// The plan and its scan file for n lines; false (benchmark skipped) on failure.
bool prepare(benchmark::State& state, int n, Fixture* f)
{
    f->conn = MainRegister(state, Engine::Sqlite, kAssets, "the check", addCheck);
    if (!f->conn)
        return false;
    Connection& conn = *f->conn;
    const Recordset sites = conn.query(QStringLiteral("SELECT fStoreID, fStoreSiteNo, fStoreSiteName FROM tStoreSite"));
    const Recordset surplus =
        conn.query(QStringLiteral("SELECT fBarCode FROM tAssetsStock ORDER BY fAssetId") + conn.dialect().limit(n / 10));
    if (sites.recordCount() < 2 || surplus.recordCount() < n / 10) {
        state.SkipWithError("the register has too few sites or assets");
        return false;
    }
    const int planRows = n - n / 10;
    f->plan.assign(size_t(planRows), StockCheckRow());
    QByteArray file;
    file.reserve(qsizetype(n) * 42);
    auto line = [&](const QString& barcode, const QString& site) {
        file += barcode.leftJustified(20, QLatin1Char(' ')).toLatin1();
        file += site.leftJustified(20, QLatin1Char(' ')).toLatin1();
        file += "\r\n";
    };
    for (int i = 0; i < planRows; ++i) {
        StockCheckRow& r = f->plan[size_t(i)];
        const int s = i % sites.recordCount();
        r.checkId = kCheck;
        r.assetId = QStringLiteral("PA%1").arg(i, 9, 10, QLatin1Char('0'));
        r.barcode = QStringLiteral("PB%1").arg(i, 9, 10, QLatin1Char('0'));
        r.storeIdTheory = sites.textAt(s, 0);
        r.storeSiteNoTheory = sites.textAt(s, 1);
        r.storeSiteNameTheory = sites.textAt(s, 2);
        const int found = i % 10 == 1 ? (s + 1) % sites.recordCount() : s;
        line(r.barcode, sites.textAt(found, 1));
    }
    for (int i = 0; i < n / 10; ++i)
        line(surplus.textAt(i, 0), sites.textAt(i % sites.recordCount(), 1));
    QFile out(f->folder.filePath(QStringLiteral("Inventory.txt")));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush()) {
        state.SkipWithError("the scan file could not be written");
        return false;
    }
    return true;
}

std::unique_ptr<frm_Bus_StockCheckExec> openForm(benchmark::State& state)
{
    auto form = std::make_unique<frm_Bus_StockCheckExec>();
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    if (!form->LoadMe(kCheck)) {
        state.SkipWithError("the check did not load");
        return nullptr;
    }
    // The form loads its check once more just after it first shows.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QApplication::processEvents();
    return form;
}

// The fixture of n lines with its form open; false when the benchmark was skipped.
bool setUp(benchmark::State& state, Fixture* f)
{
    if (!prepare(state, int(state.range(0)), f))
        return false;
    f->form = openForm(state);
    return f->form != nullptr;
}

void importAndPropose(benchmark::State& state)
{
    const int n = int(state.range(0));
    Fixture f;
    if (!setUp(state, &f))
        return;
    frm_Bus_StockCheckExec* form = f.form.get();
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form->setGridRows(f.plan);
        QApplication::processEvents();
        state.ResumeTiming();
        if (!form->LoadInventoryFile(f.folder.path())) {
            state.SkipWithError("the import failed");
            return;
        }
        form->ProposeDisposal();
        QApplication::processEvents(); // the repaint the operator waits for
        state.PauseTiming();
        rows = form->gridRows().size();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * n);
}

void save(benchmark::State& state)
{
    const int n = int(state.range(0));
    Fixture f;
    if (!setUp(state, &f))
        return;
    frm_Bus_StockCheckExec* form = f.form.get();
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.conn->exec(QStringLiteral("DELETE FROM tStockCheckDet WHERE fCheckID = ?"), {kCheck})) {
            Fail(state, *f.conn);
            return;
        }
        form->setGridRows(f.plan);
        if (!form->LoadInventoryFile(f.folder.path()))
            return state.SkipWithError("the import failed");
        form->ProposeDisposal();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!form->SaveStockCheck()) {
            state.SkipWithError("the save failed");
            return;
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

// Targets: the import and proposal of 100,000 scans within 3 s, and of 200,000
// within 2.3 times that.
void temvora::bench::RegisterBenchmarks()
{
    Case("StockCheckExec_import_and_propose", importAndPropose).Arg(100000).Arg(200000).Under(3, 100000).Growing(100000, 200000, 2.3);
    Case("StockCheckExec_save", save).Arg(100000).Arg(200000);
}
