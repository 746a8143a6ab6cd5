// Grid benchmarks.
//   BM_ReadRows         run the query and read its 100,000 x 20 rows (the baseline)
//   BM_ReadAndFillGrid  the same, then fill the grid from the rows (target: <= 2x)
//   BM_FillGridFromStatement  the grid's own fill from the statement (target: <= 1.5x)
//   BM_ReadAndFillShownGrid  the same as BM_ReadAndFillGrid into the grid widget on
//                       screen (target: <= 2x)
//   BM_FillGridOnly     the fill alone, from rows already read; reports the grid's
//                       heap use against the text size of the data (target: <= 3x)
//   BM_RenderPdf1000    1,000 rows printed to a PDF file; reports the page count
//   BM_HeaderClickSort/<column>/<click>  a header click on the shown grid of 100,000
//                       rows: click 1 sorts the loaded order ascending, click 2 turns
//                       the sorted column descending; columns: codes (text), Chinese
//                       names, amounts (target: < 200 ms, or <= 2x BM_StdSortKeys)
//   BM_StdSortKeys/<column>  std::sort of the same column's keys alone: the texts as
//                       strings (the Chinese names in GBK bytes) or the amounts as numbers
#include "BenchRun.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "core/Gbk.h"
#include "core/Recordset.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>

using namespace temvora;

namespace {

constexpr int Rows = 100000;
constexpr int Cols = 20;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A list of 100,000 rows: 16 text columns (codes, Chinese names, dates) and 4 numbers.
ConnectionPtr listDatabase()
{
    static ConnectionPtr conn = [] {
        ConnectionSettings s;
        s.engine = Engine::Sqlite;
        s.sqliteFile = folder().filePath(QStringLiteral("list.dat"));
        QFile touch(s.sqliteFile);   // the connection opens existing files only
        touch.open(QIODevice::WriteOnly);
        touch.close();
        QString error;
        ConnectionPtr c = Connection::open(s, &error);
        if (!c)
            qFatal("cannot open the benchmark database: %s", qPrintable(error));
        QStringList cols;
        for (int i = 0; i < Cols; ++i)
            cols << QStringLiteral("c%1 %2").arg(i).arg(i < 16 ? "TEXT" : "NUMERIC");
        c->execRaw(QStringLiteral("CREATE TABLE list (%1)").arg(cols.join(u',')));
        c->begin();
        QStringList marks;
        for (int i = 0; i < Cols; ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO list VALUES (%1)").arg(marks.join(u','));
        const QStringList names = {"打印机", "台式电脑", "办公桌", "文件柜", "投影仪", "空调"};
        for (int r = 0; r < Rows; ++r) {
            QVariantList v;
            for (int i = 0; i < Cols; ++i) {
                if (i >= 16)
                    v << double(r % 9973) + i * 0.25;
                else if (i % 4 == 1)
                    v << names[(r + i) % names.size()] + QString::number(r % 100);
                else if (i % 4 == 2)
                    v << QStringLiteral("2024-%1-%2").arg(1 + r % 12, 2, 10, QChar(u'0')).arg(1 + r % 28, 2, 10, QChar(u'0'));
                else
                    v << QStringLiteral("B%1-%2").arg(r, 7, 10, QChar(u'0')).arg(i);
            }
            c->exec(insert, v);
        }
        c->commit();
        return c;
    }();
    return conn;
}

const QString Select = QStringLiteral("SELECT * FROM list");

void BM_ReadRows(benchmark::State& state)
{
    ConnectionPtr c = listDatabase();
    for (auto _ : state) {
        Recordset rs = c->query(Select);
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ReadAndFillGrid(benchmark::State& state)
{
    ConnectionPtr c = listDatabase();
    for (auto _ : state) {
        Recordset rs = c->query(Select);
        SpreadModel grid;
        grid.bindRecordset(rs);
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The grid's bulk path: the statement's rows read by the engine's library straight
// into the packed rows.
void BM_FillGridFromStatement(benchmark::State& state)
{
    ConnectionPtr c = listDatabase();
    for (auto _ : state) {
        SpreadModel grid;
        QString error;
        if (!grid.fill(*c, BoundStatement(Select), {}, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The same with the widget on screen (offscreen): the view follows the new rows.
void BM_ReadAndFillShownGrid(benchmark::State& state)
{
    ConnectionPtr c = listDatabase();
    SpreadGrid grid;
    grid.resize(1000, 700);
    grid.show();
    for (auto _ : state) {
        Recordset rs = c->query(Select);
        grid.bindRecordset(rs);
        grid.repaint();
        benchmark::DoNotOptimize(grid.maxRows());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_FillGridOnly(benchmark::State& state)
{
    const Recordset rs = listDatabase()->query(Select);
    // The data's text size: the UTF-8 bytes of every cell as the grid shows it.
    double textBytes = 0;
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int f = 0; f < rs.fieldCount(); ++f)
            textBytes += double(rs.textAt(r, f).toUtf8().size());
    double heapBytes = 0;
    double storeBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = mallinfo2().uordblks;   // walks the heap: not timed
        state.ResumeTiming();
        auto grid = std::make_unique<SpreadModel>();
        grid->bindRecordset(rs);
        state.PauseTiming();
        heapBytes = double(mallinfo2().uordblks - before);
        storeBytes = double(grid->storeBytes());
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["text_MB"] = textBytes / 1e6;
    state.counters["grid_heap_MB"] = heapBytes / 1e6;
    state.counters["heap_per_text"] = heapBytes / textBytes;
    state.counters["store_per_text"] = storeBytes / textBytes;
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_RenderPdf1000(benchmark::State& state)
{
    SpreadModel grid;
    grid.setMaxCols(8);
    grid.setMaxRows(1000);
    const QStringList captions = {"条码", "资产名称", "规格型号", "金额", "购置日期", "使用部门", "存放地", "保管人"};
    for (int c = 1; c <= 8; ++c) {
        grid.setHeaderText(c, captions[c - 1]);
        grid.setColWidth(c, 10);
    }
    for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 8; ++c)
            grid.setText(c, r, c == 4 ? QString::number(r * 12.5, 'f', 2) : QStringLiteral("资产%1-%2").arg(r).arg(c));
    grid.setText(2, 1000, QStringLiteral("合计"));
    grid.printSetup().header = QStringLiteral("/fn\"Times\"/fz\"12\"/fu1/fs1数据报表") + QString(280, u' ')
        + QStringLiteral("/n/n/c/fu0/fz\"20\"资产信息/n/r/fz\"11\"打印时间：2024-05-06 07:08:09/n");
    grid.printSetup().footer = QStringLiteral("/fn\"Times\"/fz\"12\"/fu1") + QString(300, u' ')
        + QStringLiteral("/n /c Page /p of /pc ");
    const QString path = folder().filePath(QStringLiteral("render.pdf"));
    int pages = 0;
    for (auto _ : state) {
        QString error;
        if (!SpreadPageRenderer::printToPdf(grid, path, &error))
            state.SkipWithError(error.toUtf8().constData());
        state.PauseTiming();
        pages = SpreadPageRenderer(grid, SpreadPageRenderer::a4Page(PrintOrientation::Default)).pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}

// The columns the sort cases click: 1 the codes "B0000001-0", 2 the Chinese names
// ("打印机23"), 17 the amounts.
enum SortColumn { CodeColumn = 1, NameColumn = 2, AmountColumn = 17 };

void BM_HeaderClickSort(benchmark::State& state)
{
    const int col = int(state.range(0));
    const bool secondClick = state.range(1) == 2;
    const Recordset rs = listDatabase()->query(Select);
    SpreadGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QHeaderView* header = grid.horizontalHeader();
    bool sorted = true;
    for (auto _ : state) {
        state.PauseTiming();
        grid.bindRecordset(rs);   // the loaded order, no indicator
        grid.setSortIndicator(col, SortIndicator::None);
        if (secondClick)
            emit header->sectionClicked(col);
        QApplication::processEvents();
        state.ResumeTiming();
        emit header->sectionClicked(col);
        QApplication::processEvents();
        state.PauseTiming();
        sorted = grid.sortIndicator(col) == (secondClick ? SortIndicator::Descending : SortIndicator::Ascending);
        state.ResumeTiming();
    }
    if (!sorted)
        state.SkipWithError("the click did not sort the column");
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_StdSortKeys(benchmark::State& state)
{
    const int field = int(state.range(0)) - 1;
    const Recordset rs = listDatabase()->query(Select);
    std::vector<QString> texts;
    std::vector<QByteArray> gbk;
    std::vector<double> numbers;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString t = rs.textAt(r, field);
        if (field + 1 == AmountColumn)
            numbers.push_back(t.toDouble());
        else if (field + 1 == NameColumn)
            gbk.push_back(GbkEncode(t));
        else
            texts.push_back(t);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto t = texts;
        auto g = gbk;
        auto n = numbers;
        state.ResumeTiming();
        std::sort(t.begin(), t.end());
        std::sort(g.begin(), g.end());
        std::sort(n.begin(), n.end());
        benchmark::DoNotOptimize(t.data());
        benchmark::DoNotOptimize(g.data());
        benchmark::DoNotOptimize(n.data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    const Cases read = Case("BM_ReadRows", BM_ReadRows).MinTime(2.0);
    Case("BM_ReadAndFillGrid", BM_ReadAndFillGrid).MinTime(2.0).Within(read, 2);
    Case("BM_FillGridFromStatement", BM_FillGridFromStatement).MinTime(2.0).Within(read, 1.5);
    Case("BM_ReadAndFillShownGrid", BM_ReadAndFillShownGrid).MinTime(2.0).Within(read, 2);
    Case("BM_FillGridOnly", BM_FillGridOnly).MinTime(2.0).CounterWithin("grid_heap_MB", "text_MB", 3);
    Case("BM_RenderPdf1000", BM_RenderPdf1000).MinTime(2.0);
    Case("BM_HeaderClickSort", BM_HeaderClickSort)
        .ArgNames({"column", "click"})
        .ArgsProduct({{CodeColumn, NameColumn, AmountColumn}, {1, 2}})
        .MinTime(1.0)
        .Under(0.2);
    Case("BM_StdSortKeys", BM_StdSortKeys).ArgName("column").DenseRange(CodeColumn, NameColumn).Arg(AmountColumn).MinTime(1.0);
}
