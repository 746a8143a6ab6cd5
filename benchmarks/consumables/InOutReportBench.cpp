// In-out report benchmarks over 100,000 posted goods-in and issue lines (1,000
// bills of 100 lines, 500 items in 50 categories, 20 suppliers, 20 departments),
// on SQLite and (when a server is configured) PostgreSQL, the whole year as range.
//   BM_Raw/Summary/<grouping>     the grouped sum statement read raw (baseline)
//   BM_Window/Summary/<grouping>  the summary window filled from the root (target: at most 2x)
//   BM_Raw/Detail/<grouping>      the detail statement read raw (baseline)
//   BM_Window/Detail/<grouping>   the detail window's grid filled from the root (target: at most 2x)

#include "BenchRun.h"
#include "basedata/CodeTreeView.h"
#include "consumables/reports/InOutReport.h"
#include "consumables/reports/InOutReportForm.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"

#include <QDateEdit>
#include <QRadioButton>

using namespace temvora;
using namespace temvora::bench;

namespace {

// Line rows written to each of the two line tables. The fill puts i / 100 into the bill number, so
// 100,000 lines reach bills 0 to 999, just the headers its first statement makes. Raising this
// means raising that statement's limit of 999 too, or the extra lines point at bills that do not
// exist.
constexpr int InOutLines = 100000;
// Bills are dated the 15th of a month, from 2026-01-15 to 2026-12-15, so this range takes in all
// of them.
const QDate kBenchStart(2026, 1, 1);
const QDate kBenchEnd(2026, 12, 31);

// Fills one bill table and its line table inside the database, with recursive counters instead of
// bound rows. The line key's name is built by cutting the last two characters off id and putting
// Det between, so fERukuID gives fERukuDetID; id must therefore end in a two-letter suffix. In the
// SQL the modulo sign needs the space after it, since QString::arg would take a percent sign
// followed by a digit as a place marker.
bool fillInOutTables(Connection& conn, const QString& bill, const QString& line, const QString& id,
                     const QString& date, const QString& party)
{
    // Pads the month to two digits: i = 8 gives 09 and i = 9 gives 10. Both branches concatenate
    // so that both yield text, as PostgreSQL wants one type from a CASE.
    const QString month = QStringLiteral("CASE WHEN i % 12 < 9 THEN '0' || (i % 12 + 1) ELSE '' || (i % 12 + 1) END");
    // Traced for line i = 250: key L1000250, bill B1002 by integer division, item E1250, price
    // 5.25 and quantity 0.5. Its bill, i = 2, is dated 2026-03-15 and belongs to party M2 or D2.
    // State '1' is what the bill baseline filters on.
    return conn.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, fState) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                    "SELECT i + 1 FROM n WHERE i < 999) SELECT 'B' || (1000 + i), '2026-' || %5 || '-15', "
                                    "'%6' || (i % 20), '1' FROM n")
                         .arg(bill, id, date, party, month, party == QLatin1String("fSupplierId") ? "M" : "D"))
           && conn.exec(QStringLiteral("INSERT INTO %1 (%2Det%3, %4, fENo, fEPrice, fEQty) WITH RECURSIVE n(i) AS "
                                       "(SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %5) SELECT 'L' || (1000000 + i), "
                                       "'B' || (1000 + i / 100), 'E' || (1000 + i % 500), (i % 7) + 0.25, (i % 5) + 0.5 FROM n")
                            .arg(line, id.left(id.size() - 2), id.right(2), id)
                            .arg(InOutLines - 1));
}

// 50 categories, 500 items, 20 suppliers and 20 departments, and the year's posted
// goods-in and issue bills.
bool addInOutBills(Connection& conn)
{
    // The keys made here must agree with those fillInOutTables writes: item numbers E1000 to
    // E1499, suppliers M0 to M19, departments D0 to D19. Item i falls in category i % 50, so each
    // category holds ten items, and E1250 is in C100. The first statement that fails stops the
    // chain and makes the result false.
    return conn.exec(QStringLiteral("INSERT INTO tExpendableStyle (fEStyleID, fEStyleNo, fEStyleName, fParentID, "
                                    "fParentIDPath) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                    "WHERE i < 49) SELECT 'C' || (100 + i), 'N' || (100 + i), '分类' || i, 'A', "
                                    "'A.C' || (100 + i) FROM n"))
           && conn.exec(QStringLiteral("INSERT INTO tExpendable (fEID, fENo, fEName, fEStyleID, fEUnit) WITH RECURSIVE "
                                       "n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) SELECT 'I' || "
                                       "(1000 + i), 'E' || (1000 + i), '物品' || i, 'C' || (100 + i % 50), '个' FROM n"))
           && conn.exec(QStringLiteral("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName) WITH RECURSIVE n(i) "
                                       "AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) SELECT 'M' || i, "
                                       "'S' || (100 + i), '供应商' || i FROM n"))
           && conn.exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                       "fParentIDPath) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 19) SELECT 'D' || i, 'P' || (100 + i), '部门' || i, 'A', 'A.' FROM n"))
           && fillInOutTables(conn, QStringLiteral("tExpendableRuku"), QStringLiteral("tExpendableRukuDet"),
                              QStringLiteral("fERukuID"), QStringLiteral("fERukuDate"), QStringLiteral("fSupplierId"))
           && fillInOutTables(conn, QStringLiteral("tExpendableChuku"), QStringLiteral("tExpendableChukuDet"),
                              QStringLiteral("fEChukuID"), QStringLiteral("fEChukuDate"), QStringLiteral("fEDepartId"));
}

// Callers must test the result for null and return before touching it. BM_InOutWindow uses it for
// that test alone, as its form is built without being handed a connection.
ConnectionPtr inOutDatabase(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, 10, "the in-out bills", addInOutBills);
}

// One report and grouping to measure. The name becomes the tail of both benchmark names, and the
// form must be one that InOutReportShapeByForm knows, because its result is dereferenced at once.
// The pointers refer to string literals, so copies of a case stay valid after the table is gone.
struct InOutCase {
    const char* name;
    const char* form;
    InOutGrouping grouping;
};

// The raw baseline: the statement the report runs for its figures.
BoundStatement inOutBaseline(const InOutReportShape& shape, InOutGrouping g)
{
    // Must come before the bill test: a detail shape takes the detail statement for every
    // grouping, Bill included.
    if (shape.detail)
        return InOutDetailStatement(shape, g, {}, kBenchStart, kBenchEnd);
    // Rounds each line's amount to two decimals before summing, and takes the date and state from
    // the bill header. Both ends of the range are included, bound as ISO text like the stored
    // dates.
    if (g == InOutGrouping::Bill)
        return BoundStatement(QStringLiteral("SELECT a.%1, SUM(ROUND(a.fEPrice * a.fEQty, 2)) FROM %2 b INNER JOIN %3 a "
                                             "ON a.%1 = b.%1 WHERE b.fState = '1' AND b.%4 >= ? AND b.%4 <= ? GROUP BY a.%1")
                                  .arg(shape.idColumn, shape.billTable, shape.lineTable, shape.dateColumn),
                              {kBenchStart.toString(Qt::ISODate), kBenchEnd.toString(Qt::ISODate)});
    return InOutSumStatement(shape, g, {}, kBenchStart, kBenchEnd);
}

void BM_InOutRaw(benchmark::State& state, Engine engine, InOutCase c)
{
    ConnectionPtr conn = inOutDatabase(state, engine);
    if (!conn)
        return;
    // The statement and its row count are prepared ahead of the loop, so only the reading is
    // timed; the count is then what each read is given to expect.
    const BoundStatement st = inOutBaseline(*InOutReportShapeByForm(QString::fromLatin1(c.form)), c.grouping);
    const int rows = RowCount(*conn, st);
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, st, rows))
            return;
    state.counters["rows"] = rows;
}

void BM_InOutWindow(benchmark::State& state, Engine engine, InOutCase c)
{
    ConnectionPtr conn = inOutDatabase(state, engine);
    if (!conn)
        return;
    // The form is built and set up once, outside the timing. Dates and grouping have to be in
    // place before the first click, since each pass times nothing but a click on the root node.
    InOutReportForm form(*InOutReportShapeByForm(QString::fromLatin1(c.form)));
    form.DTPStartDate->setDate(kBenchStart);
    form.DTPEndDate->setDate(kBenchEnd); // the guard brings a future end back to today
    form.chooseGrouping(c.grouping);
    for (auto _ : state)
        form.NodeClick(form.TreeView1->rootNode());
    state.counters["rows"] = form.fpSpread1->maxRows();
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    // Supplier and department are both the Party grouping; the form decides which one it means.
    const InOutCase cases[] = {
        {"Summary/Category", "frm_Exp_RukuSummaryReport", InOutGrouping::Category},
        {"Summary/Supplier", "frm_Exp_RukuSummaryReport", InOutGrouping::Party},
        {"Summary/Department", "frm_Exp_ChukuSummaryReport", InOutGrouping::Party},
        {"Summary/Bill", "frm_Exp_RukuSummaryReport", InOutGrouping::Bill},
        {"Detail/Category", "frm_Exp_RukuDetailReport", InOutGrouping::Category},
        {"Detail/Supplier", "frm_Exp_RukuDetailReport", InOutGrouping::Party},
        {"Detail/Department", "frm_Exp_ChukuDetailReport", InOutGrouping::Party},
        {"Detail/Bill", "frm_Exp_ChukuDetailReport", InOutGrouping::Bill},
    };
    for (const InOutCase& c : cases) {
        // The lambdas run after this function has returned, so they capture the case by value; a
        // reference would point into the dead array. The raw case is registered first because
        // Within needs its handle.
        const Cases raw = OnEachEngine("BM_Raw/" + std::string(c.name), [c](benchmark::State& s, Engine e) { BM_InOutRaw(s, e, c); })
                              .Iterations(3);
        OnEachEngine("BM_Window/" + std::string(c.name), [c](benchmark::State& s, Engine e) { BM_InOutWindow(s, e, c); })
            .Iterations(3)
            .Within(raw, 2);
    }
}
