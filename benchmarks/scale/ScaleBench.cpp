// The register of an organisation that has kept it on the server for years: a
// demonstration-shaped register of 1,000,000 assets on PostgreSQL beside the same
// of 100,000, each kept on the server between runs and measured on a copy:
//   - the asset summary's search with every kind and status, query and fill with
//     the totals row, through the form; and in a fresh process the resident memory
//     that fill takes against the text the grid holds;
//   - an advanced search (two condition rows built in the dialog's builder) and
//     the summary's fill with its condition;
//   - the tree browse listing the category with the most assets;
//   - a month's depreciation: the calculation into the grid laid out by
//     "RS05000019", and the posting against one set-based UPDATE doing the same
//     arithmetic on the same assets (every asset due in the open month);
//   - the stock-check comparison of a check of every asset with the terminal's
//     scans (nine in ten found, one in ten of those at another site): the check's
//     rows and the sites read, compared and the disposal proposed;
//   - the export of the whole register to a workbook.
// The summary, the advanced search and the calculation have their statements
// read raw beside them, to tell the server's growth from the program's.
// Targets: each path at 1,000,000 within 11 times its figure at 100,000 (growing
// with the register, not faster), the summary fill's peak memory at most twice
// the text it holds, and the posting within 3 times the UPDATE at both sizes.
#include "BenchRun.h"
#include "MonthRunCases.h"

#include "register/DepreciationMonths.h"
#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "basedata/CodeTreeFilter.h"
#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "import/RegisterExport.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "search/uclQorCommSearch.h"
#include "security/Rights.h"
#include "terminal/StockCheckCompare.h"
#include "terminal/StockCheckStore.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <functional>
#include <set>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;

// The kept register of the case's size as the program's main connection, logged
// on as the administrator with no group restriction.
ConnectionPtr keptRegister(benchmark::State& state)
{
    ConnectionPtr conn = KeptServerRegister(state, int(state.range(0)));
    MainConnection = conn;
    IsAccess = false;
    CurrentUserId = QStringLiteral("admin");
    DepartRestrictSql.clear();
    return conn;
}

int assetCount(Connection& conn)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt();
}

// The summary form with every kind and every status chosen.
struct SummaryForm : frm_Bus_AssetsView {
    using frm_Bus_AssetsView::fillResult;
    SummaryForm()
    {
        TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
        TAVIXuclAssetSearch1->cmbfUseStatus->setCurrentIndex(0);
    }
};

// Runs a list's fill each pass: fill() lists the rows and gives how many it
// listed, or an error; wanted(rows) says whether that is what the list must show.
void measureList(benchmark::State& state, const std::function<QString(int* rows)>& fill,
                 const std::function<bool(int rows)>& wanted)
{
    int rows = 0;
    for (auto _ : state) {
        const QString error = fill(&rows);
        if (!error.isEmpty() || !wanted(rows)) {
            Fail(state, error.isEmpty() ? QStringLiteral("the list showed %1 rows").arg(rows) : error);
            return;
        }
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}

void summary(benchmark::State& state, const ConnectionPtr& conn)
{
    const int n = int(state.range(0));
    SummaryForm form;
    measureList(
        state,
        [&](int* rows) {
            form.imgSearch_Click();
            *rows = form.fpSpread1->maxRows();
            return QString();
        },
        [n](int rows) { return rows == n + 1; }); // every asset and the totals row
}

// The statement of a list's fill read raw, to tell the server's growth from the
// fill's: fill(form) fills the summary form once, outside the time.
void measureRaw(benchmark::State& state, Connection& conn, const std::function<QString(SummaryForm&)>& fill)
{
    BoundStatement sql;
    int rows = 0;
    {
        SummaryForm form;
        const QString error = fill(form);
        if (!error.isEmpty()) {
            Fail(state, error);
            return;
        }
        sql = form.GridSql;
        rows = form.fpSpread1->maxRows() - 1; // without the totals row
    }
    for (auto _ : state)
        if (!ReadRawQuery(state, conn, sql.text, sql.values, rows))
            return;
    state.SetItemsProcessed(state.iterations() * rows);
}

QString summaryFill(SummaryForm& form)
{
    form.imgSearch_Click();
    return form.GridSql.isEmpty() ? QStringLiteral("the summary built no statement") : QString();
}

void summaryRaw(benchmark::State& state, const ConnectionPtr& conn)
{
    measureRaw(state, *conn, summaryFill);
}

// The UTF-8 size of every cell the grid holds, its header rows left out.
double gridText(const SpreadGrid& grid)
{
    double bytes = 0;
    for (int r = 1; r <= grid.maxRows(); ++r)
        for (int c = 1; c <= grid.maxCols(); ++c)
            bytes += double(grid.getText(c, r).toUtf8().size());
    return bytes;
}

// The fresh process's job: the summary of the whole register, the form made
// first and its memory left out of the mark.
bool freshJob(const QString& job, const ConnectionPtr& conn, FreshRun* result)
{
    if (job != QLatin1String("summary") || !conn)
        return false;
    MainConnection = conn;
    IsAccess = false;
    CurrentUserId = QStringLiteral("admin");
    SummaryForm form;
    MarkJobStart();
    QElapsedTimer timer;
    timer.start();
    form.imgSearch_Click();
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    result->peakBytes = PeakMemoryGrowth();
    result->heldBytes = HeldMemoryGrowth();
    result->textBytes = gridText(*form.fpSpread1);
    if (form.fpSpread1->maxRows() < 2) {
        result->error = QStringLiteral("the summary listed nothing");
        return false;
    }
    return true;
}

// The peak and what the grid still holds once filled, each against its text.
void summaryMemory(benchmark::State& state, const ConnectionPtr& conn)
{
    FreshRun last;
    for (auto _ : state) {
        last = RunFreshProcess(QStringLiteral("summary"), &conn->settings());
        if (!last.ok) {
            Fail(state, last.error);
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    const double text = std::max(1.0, last.textBytes);
    state.counters["peak_MB"] = last.peakBytes / 1e6;
    state.counters["held_MB"] = last.heldBytes / 1e6;
    state.counters["text_MB"] = last.textBytes / 1e6;
    state.counters["peak_per_text"] = last.peakBytes / text;
    state.counters["held_per_text"] = last.heldBytes / text;
}

// Two condition rows: assets of at least 2,000 yuan whose barcode is not like
// "zz", about three in four of the register.
bool buildConditions(ConditionBuilder& b)
{
    const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
        {"资产原值", {">=", "2000"}},
        {"资产条码", {"not like", "zz"}},
    };
    b.ClearRows();
    bool first = true;
    for (const auto& [field, opValue] : rows) {
        const auto items = b.List1->findItems(QString::fromUtf8(field), Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        b.List1->setCurrentItem(items.first());
        b.SetupValueEditor(items.first()->text());
        b.cmdOprationTag->setCurrentText(QString::fromUtf8(opValue.first));
        // The first row has no relation; the next ones are joined by "and".
        b.cmbRelation->setCurrentText(first ? QString() : QStringLiteral("并且"));
        b.umsCondition->setTextName(QString::fromUtf8(opValue.second));
        if (!b.BuildConditionRow())
            return false;
        first = false;
    }
    return true;
}

// The advanced search run as the summary's button runs it, the dialog's OK
// pressed once the rows are built.
QString advancedFill(SummaryForm& form)
{
    frm_Comm_AdvanceSearch dialog(true);
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    dialog.load();
    if (!buildConditions(*dialog.builder))
        return QStringLiteral("the condition rows were refused");
    dialog.EnterClicked();
    if (dialog.outPPIsCancel)
        return QStringLiteral("the dialog gave no condition");
    form.fillResult(AdvancedSearchTail(dialog.outPPCondition), false);
    return QString();
}

void advancedSearch(benchmark::State& state, const ConnectionPtr& conn)
{
    SummaryForm form;
    const int expected = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fMoney >= 2000")).toInt();
    measureList(
        state,
        [&](int* rows) {
            const QString error = advancedFill(form);
            *rows = form.fpSpread1->maxRows();
            return error;
        },
        [expected](int rows) { return rows == expected + 1; }); // and the totals row
}

void advancedRaw(benchmark::State& state, const ConnectionPtr& conn)
{
    measureRaw(state, *conn, advancedFill);
}

void treeBrowse(benchmark::State& state, const ConnectionPtr& conn)
{
    const int n = int(state.range(0));
    const QString style = conn->scalar(QStringLiteral("SELECT fStyleId FROM tAssetsStock GROUP BY fStyleId "
                                                      "ORDER BY COUNT(*) DESC, fStyleId"))
                              .toString();
    frm_Bus_AssetsBrowse form;
    form.cmbfAssetType->setCurrentIndex(0);
    form.cmbfUseStatus->setCurrentIndex(0);
    if (!form.treeFilter->choose(3)) {
        Fail(state, QStringLiteral("the category tree did not load"));
        return;
    }
    const QString path = form.treeFilter->fullPathOf(style);
    measureList(
        state,
        [&](int* rows) {
            form.QueryNodeAssets(style, path);
            *rows = form.fpSpread1->maxRows();
            return QString();
        },
        [n](int rows) { return rows >= n / 100; });
}

// --- the month's depreciation ---

// The kept register with every asset due in the open month, made so once per
// copy and analysed after (the update rewrites every row).
bool dueRegister(benchmark::State& state, Connection& conn, QString* period)
{
    static std::set<const Connection*> due;
    if (due.count(&conn)) {
        // A posting has moved the open month on since.
        *period = GetNextDepreciationMonth(conn).value_or(QString());
        return true;
    }
    if (!MakeEveryAssetDue(conn, period) || !conn.execRaw(QStringLiteral("VACUUM ANALYZE tAssetsStock")))
        return Fail(state, QStringLiteral("making every asset due failed: ") + conn.lastError());
    due.insert(&conn);
    return true;
}

void calculation(benchmark::State& state, const ConnectionPtr& conn)
{
    QString period;
    if (dueRegister(state, *conn, &period))
        MeasureCalculation(state, conn, period, int(state.range(0)));
}

void rawView(benchmark::State& state, const ConnectionPtr& conn)
{
    QString period;
    if (dueRegister(state, *conn, &period))
        MeasureRawView(state, *conn, int(state.range(0)));
}

void posting(benchmark::State& state, const ConnectionPtr& conn)
{
    QString period;
    if (dueRegister(state, *conn, &period))
        MeasurePosting(state, *conn, period, int(state.range(0)));
}

void setBasedUpdate(benchmark::State& state, const ConnectionPtr& conn)
{
    QString period;
    if (dueRegister(state, *conn, &period))
        MeasureSetBasedUpdate(state, *conn, period, int(state.range(0)));
}

// --- the stock check ---

const QString kCheck = QStringLiteral("SCALECHECK");

// A check of every asset of the register, once per copy.
bool checkEveryAsset(Connection& conn)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tStockCheck WHERE fCheckID = ?"), {kCheck}).toInt() > 0)
        return true;
    Transaction tx(conn);
    return conn.exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fUserID, fUserName, fIsOver) "
                                    "VALUES (?, 'scale', 'scale', 'admin', 'admin', 0)"),
                     {kCheck})
           && conn.exec(QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStoreId_theory, "
                                       "fStoreId_Actual) SELECT fAssetId, ?, fAssetId, fStoreSiteId, '' FROM tAssetsStock"),
                        {kCheck})
           && tx.commit() && conn.execRaw(QStringLiteral("ANALYZE tStockCheckDet"));
}

// The check's rows and the sites, as the execution form reads them.
bool loadCheck(benchmark::State& state, Connection& conn, std::vector<StockCheckRow>* plan, StockSiteIndex* sites)
{
    QString error;
    return (LoadStockCheckRows(conn, kCheck, plan, &error) && LoadStockSites(conn, sites, &error)) || Fail(state, error);
}

void stockCheckCompare(benchmark::State& state, const ConnectionPtr& conn)
{
    const int n = int(state.range(0));
    if (!checkEveryAsset(*conn)) {
        Fail(state, *conn);
        return;
    }
    // The terminal's scans: nine assets in ten, one in ten of those at the next site.
    std::vector<StockScan> scans;
    {
        std::vector<StockCheckRow> plan;
        StockSiteIndex sites;
        if (!loadCheck(state, *conn, &plan, &sites))
            return;
        const QStringList siteNos = sites.keys();
        scans.reserve(plan.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            if (i % 10 == 0)
                continue;
            QString site = plan[i].storeSiteNoTheory;
            if (i % 10 == 1 && !siteNos.isEmpty())
                site = siteNos[int(i / 10) % siteNos.size()];
            scans.push_back({int(scans.size()) + 1, plan[i].barcode, site, QString()});
        }
    }
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<StockCheckRow> plan;
        StockSiteIndex sites;
        if (!loadCheck(state, *conn, &plan, &sites))
            return;
        const StockCheckComparison cmp = CompareStockCheck(plan, scans, sites);
        ProposeStockCheckDisposal(plan);
        rows = plan.size();
        if (rows != size_t(n) || cmp.found + cmp.missing != n) {
            Fail(state, QStringLiteral("the check compared %1 rows").arg(rows));
            return;
        }
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// --- the export ---

void exportRegister(benchmark::State& state, const ConnectionPtr& conn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("register.xlsx"));
    const int expected = assetCount(*conn);
    for (auto _ : state) {
        const RegisterExportResult r = ExportAssetsToExcel(*conn, path);
        if (r.outcome != RegisterExportResult::Written || r.rows != expected) {
            Fail(state, QStringLiteral("the export wrote %1 rows: %2").arg(r.rows).arg(r.error));
            return;
        }
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * expected);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    SetFreshJob(freshJob);
    using Run = void (*)(benchmark::State&, const ConnectionPtr&);
    // A case on the kept register of each size.
    auto onKept = [](const char* name, Run run) {
        Cases c = OnEngine(Engine::Postgres, name, [run](benchmark::State& s, Engine) {
            if (ConnectionPtr conn = keptRegister(s))
                run(s, conn);
        });
        c.Arg(kSmall).Arg(kLarge);
        return c;
    };
    auto timed = [&](const char* name, Run run, int iterations) {
        Cases c = onKept(name, run);
        c.Iterations(iterations).UseRealTime();
        return c;
    };
    auto growing = [&](const char* name, Run run, int iterations) {
        Cases c = timed(name, run, iterations);
        c.Growing(kSmall, kLarge, 11);
        return c;
    };
    // The read-only paths first: the month's run changes the register. A path
    // with a raw read of its rows has the ratio to it noted beside its target.
    const Cases summaryRead = growing("Summary_RawQuery", summaryRaw, 2);
    growing("Summary_QueryAndFill", summary, 2).Beside(summaryRead);
    onKept("Summary_Fill_FreshProcess", summaryMemory).UseManualTime().Iterations(1).CounterAtMost("peak_per_text", 2);
    const Cases advancedRead = growing("AdvancedSearch_RawQuery", advancedRaw, 2);
    growing("AdvancedSearch_TwoRows", advancedSearch, 2).Beside(advancedRead);
    growing("TreeBrowse_LargestCategory", treeBrowse, 3);
    growing("StockCheck_Compare_EveryAsset", stockCheckCompare, 2);
    growing("ExportRegister", exportRegister, 1);
    const Cases viewRead = growing("Depreciation_RawView", rawView, 2);
    growing("Depreciation_Calculate", calculation, 2).Beside(viewRead);
    // The UPDATE is the posting's baseline, not a path of the program: its growth
    // is the server's, so it has no target of its own.
    const Cases update = timed("Depreciation_SetBasedUpdate", setBasedUpdate, 2);
    growing("Depreciation_Post", posting, 2).Within(update, 3);
}
