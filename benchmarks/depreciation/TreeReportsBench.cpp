// The four node reports on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL: each report for the root of
// its tree with the sub-items ticked (every node listed), its grid filled, against
// reading the grouped aggregate queries it runs raw. The month reported and the
// month before carry one posted depreciation row per asset. Target: each report
// within 2 times its raw queries, on the same engine.
#include "BenchRun.h"

#include "depreciation/ReportTreeFrame.h"
#include "depreciation/TreeReportForms.h"
#include "depreciation/TreeReports.h"
#include "grid/SpreadGrid.h"

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

enum class Report { Depreciation, Month, Year, AddDec };

QDate reportMonth()
{
    const QDate d = QDate::currentDate().addMonths(-1);
    return QDate(d.year(), d.month(), 1);
}

// The report month and the month before posted for every asset.
bool postTwoMonths(Connection& conn)
{
    const QString month = reportMonth().toString(QStringLiteral("yyyy-MM"));
    const QString before = reportMonth().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    for (const QString& m : {before, month})
        if (!conn.exec(QStringLiteral("INSERT INTO tBalance (fMonth, fAssetId, fMonthDepreciation) "
                                      "SELECT ?, fAssetId, fMonthDepreciation FROM tAssetsStock"),
                       {m}))
            return false;
    return true;
}

ConnectionPtr postedRegister(benchmark::State& state, Engine engine)
{
    return Database(state, engine, kAssets, "posted months", postTwoMonths);
}

bool runReport(Report r, const NodeReportEngine& engine, NodeReportTable* table, QString* error)
{
    const QDate m = reportMonth();
    switch (r) {
    case Report::Depreciation:
        return BuildDepreciationTable(engine, m.toString(QStringLiteral("yyyy-MM")), QStringLiteral("A"), true, table, error);
    case Report::Month: return BuildMovementReport(engine, m, m, QStringLiteral("A"), true, table, error);
    case Report::Year:
        return BuildMovementReport(engine, QDate(m.year(), 1, 1), QDate(m.year(), 12, 1), QStringLiteral("A"), true,
                                   table, error);
    case Report::AddDec: return BuildAddDecReport(engine, m, QStringLiteral("A"), true, table, error);
    }
    return false;
}

void layOut(Report r, SpreadGrid& grid)
{
    if (r == Report::Depreciation)
        frm_Rpt_Balance::LayoutDepreciationGrid(grid, false);
    else if (r == Report::AddDec)
        frm_Rpt_AssetAddDecReport::BuildAddDecHeader(grid, false);
    else
        frm_Rpt_AssetDetailMonth::BuildMovementHeader(grid, false);
}

void report(benchmark::State& state, Engine engine, Report r)
{
    ConnectionPtr conn = postedRegister(state, engine);
    if (!conn)
        return;
    SpreadGrid grid;
    layOut(r, grid);
    const NodeReportEngine e(*conn, ReportDimension::Category, {});
    int rows = 0;
    for (auto _ : state) {
        NodeReportTable table;
        QString error;
        if (!runReport(r, e, &table, &error) || table.rows.empty()) {
            Fail(state, QStringLiteral("the report failed: ") + error);
            return;
        }
        FillNodeReportGrid(grid, table);
        rows = grid.maxRows();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void rawQueries(benchmark::State& state, Engine engine, Report r)
{
    ConnectionPtr conn = postedRegister(state, engine);
    if (!conn)
        return;
    // The statements the report runs, recorded from one run, with their row counts.
    std::vector<BoundStatement> statements;
    NodeReportEngine e(*conn, ReportDimension::Category, {});
    e.recordStatements(&statements);
    NodeReportTable table;
    QString error;
    if (!runReport(r, e, &table, &error)) {
        Fail(state, error);
        return;
    }
    std::vector<int> counts;
    for (const BoundStatement& s : statements)
        counts.push_back(RowCount(*conn, s));
    for (auto _ : state)
        for (size_t i = 0; i < statements.size(); ++i)
            if (!ReadRawQuery(state, *conn, statements[i], counts[i]))
                return;
    state.counters["queries"] = double(statements.size());
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const std::pair<Report, const char*> reports[] = {
        {Report::Depreciation, "DepreciationTable"}, {Report::Month, "MonthChange"},
        {Report::Year, "YearChange"}, {Report::AddDec, "IncreaseDecrease"}};
    for (const auto& [r, title] : reports) {
        const Report report_ = r;
        const Cases raw = OnEachEngine(std::string(title) + "Raw_100k",
                                       [report_](benchmark::State& s, Engine e) { rawQueries(s, e, report_); })
                              .UseRealTime()
                              .MinTime(1);
        OnEachEngine(std::string(title) + "_100k", [report_](benchmark::State& s, Engine e) { report(s, e, report_); })
            .UseRealTime()
            .MinTime(1)
            .Within(raw, 2);
    }
}
