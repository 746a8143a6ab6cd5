// The asset template import, on SQLite and (when TEMVORA_TEST_PGHOST names a
// server) PostgreSQL:
//   - a 10,000-row version 1.2 sheet imported into the register of 100,000 assets,
//     against the same finished rows written the engine's fastest way in one
//     transaction, COPY on PostgreSQL and SQLite's own prepared INSERT (the
//     imported assets are deleted, untimed, after each pass);
//   - the same sheet imported through the window "数据导入" driven offscreen (checked
//     once, then Import clicked), against the windowless import; and both again
//     with a 50,000-row sheet;
//   - 10,000 and 100,000 rows imported into a new formal database (no assets, the
//     figures of empty tables), against the same rows written that way, and
//     the growth from one to the other;
//   - the window on a real display, timed from 是 to the verdict, at 10,000 and
//     50,000 rows, against the windowless import run the same way: these cases run
//     only when a display is at hand, each import in a fresh process (a session of
//     its own) on the xcb platform;
//     start the program under Xvfb to have them, e.g.
//       xvfb-run -a build-rel/bin/import_bench
//     (or with DISPLAY naming a display; scripts/bench-summary.sh run the same way
//     passes it on);
//   - the wait of another workstation's save (a serial draw) begun while the
//     import runs, through the window against the windowless import;
//   - reading that sheet from an .xlsx file, against a bare inflate-and-tokenise of
//     the parts the reader reads; and the peak memory of reading 100,000 rows.
// On PostgreSQL every pass starts from the same table state: the rows a pass
// imported are deleted and the table vacuumed and analysed, untimed, so that
// neither side wades through the dead rows of the other.
#include "BenchRun.h"

#include "TestDb.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/SerialNumbers.h"
#include "import/AssetTemplate.h"
#include "import/frmImportData.h"
#include "platform/Workbook.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <xlsxwriter.h>
#include <zip.h>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kRows = 10000;
constexpr int kManyRows = 50000;
QTemporaryDir* g_files = nullptr;

const QStringList& headers()
{
    static const QStringList h{"资产编号", "资产原编码", "资产名称", "规格型号", "资产类别编号", "资产类别名称",
                               "入账日期", "资产原值", "资产数量", "年 限", "净残值率(%)", "净残值", "月折旧额",
                               "年折旧额", "使用部门", "保管人", "备注", "存放地点", "购置方式", "资产用途", "使用人",
                               "供应商", "累计折旧", "净 值", "采购编号", "资产状态", "使用部门编号", "存放地点编号",
                               "购置日期", "生产商", "运行环境", "温度", "相对湿度"};
    return h;
}

// A 1.2 sheet of rows rows, base data from small sets of names (as a real sheet
// names a few departments many times).
QString sheetFile(int rows)
{
    const QString path = g_files->filePath(QStringLiteral("sheet%1.xlsx").arg(rows));
    if (QFile::exists(path))
        return path;
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < headers().size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers()[c].toUtf8().constData(), nullptr);
    for (int r = 1; r <= rows; ++r) {
        auto text = [&](const char* header, const QString& value) {
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(headers().indexOf(QString::fromUtf8(header))),
                                   value.toUtf8().constData(), nullptr);
        };
        auto number = [&](const char* header, double value) {
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(headers().indexOf(QString::fromUtf8(header))), value,
                                   nullptr);
        };
        text("资产编号", QStringLiteral("IMP%1").arg(r, 6, 10, QLatin1Char('0')));
        text("资产原编码", QStringLiteral("OLDIMP%1").arg(r));
        text("资产名称", QStringLiteral("导入设备%1").arg(r % 50));
        text("规格型号", QStringLiteral("型号%1").arg(r % 20));
        text("资产类别编号", QStringLiteral("I%1").arg(r % 8));
        text("资产类别名称", QStringLiteral("导入类别%1").arg(r % 8));
        text("入账日期", QStringLiteral("2024.%1.15").arg(r % 12 + 1));
        number("资产原值", 1000 + r % 500);
        number("资产数量", 1);
        number("年 限", 5);
        number("净残值率(%)", 5);
        number("净残值", 50);
        number("月折旧额", 15.83);
        text("使用部门", QStringLiteral("导入部门%1").arg(r % 30));
        text("保管人", QStringLiteral("保管人%1").arg(r % 200));
        text("存放地点", QStringLiteral("地点%1").arg(r % 40));
        text("购置方式", QStringLiteral("采购"));
        text("资产用途", QStringLiteral("办公"));
        text("供应商", QStringLiteral("供应商%1").arg(r % 25));
        number("累计折旧", 0);
        number("净 值", 1000);
        text("资产状态", QStringLiteral("在用"));
        text("购置日期", QStringLiteral("2024.1.%1").arg(r % 28 + 1));
        text("生产商", QStringLiteral("生产商%1").arg(r % 25));
    }
    workbook_close(wb);
    return path;
}

// Depreciation may have been posted in the sample's months: the import needs the
// current month open.
ConnectionPtr prepare(benchmark::State& state, Engine engine)
{
    return MainRegister(state, engine, kAssets, "the current month open", OpenCurrentMonth);
}

bool removeImported(benchmark::State& state, Connection& conn)
{
    if (!conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fSerial LIKE 'IMP%'")) ||
        (conn.engine() == Engine::Postgres && !conn.execRaw(QStringLiteral("VACUUM ANALYZE tAssetsStock")))) {
        Fail(state, conn);
        return false;
    }
    return true;
}

struct Loaded {
    SheetData sheet;
    TemplateLayout layout;
};

bool load(benchmark::State& state, Loaded* out, int rows = kRows)
{
    QString error;
    if (!ReadWorkbookSheet(sheetFile(rows), QStringLiteral("Sheet1"), &out->sheet, &error)) {
        Fail(state, error);
        return false;
    }
    out->layout = ReadTemplateLayout(out->sheet);
    return true;
}

// Each pass writes the sheet's rows once, timed, and removes them, untimed.
void writePasses(benchmark::State& state, Connection& conn, const std::function<bool()>& write, int rows = kRows)
{
    for (auto _ : state)
        if (!write() || !Untimed(state, [&] { return removeImported(state, conn); }))
            return;
    state.SetItemsProcessed(state.iterations() * rows);
}

void importRows(benchmark::State& state, Engine engine, int rows)
{
    ConnectionPtr conn = prepare(state, engine);
    Loaded data;
    if (!conn || !load(state, &data, rows) || !removeImported(state, *conn))
        return;
    writePasses(
        state, *conn,
        [&] {
            ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
            const ImportOutcome out = ImportTemplateRows(ctx, data.sheet, data.layout, {true, false, true}, QString(), {});
            return (out.result == ImportOutcome::Done && out.importedRows == rows) ||
                   Fail(state, QStringLiteral("import: ") + out.error);
        },
        rows);
}

void importSheet(benchmark::State& state, Engine engine)
{
    importRows(state, engine, kRows);
}

// The finished rows of one import written the engine's fastest way, in one
// transaction: the floor of an import's writing (COPY on the server, SQLite's own
// prepared INSERT on the file).
bool rawWrite(benchmark::State& state, Connection& conn, const std::vector<ImportedAssetRow>& rows)
{
    if (rows.empty())
        return Fail(state, QStringLiteral("no rows to write"));
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const ImportedAssetRow& row : rows) {
        if (row.columns != rows.front().columns)
            return Fail(state, QStringLiteral("the rows name different columns"));
        values.push_back(row.values);
    }
    return WriteRowsThroughEngine(state, conn, QStringLiteral("tAssetsStock"), rows.front().columns, values);
}

// The same finished rows, written the engine's fastest way in one transaction.
void rawInsert(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    Loaded data;
    if (!conn || !load(state, &data) || !removeImported(state, *conn))
        return;
    std::vector<ImportedAssetRow> rows;
    ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
    ctx.queued = [&](const ImportedAssetRow& row) { rows.push_back(row); };
    if (ImportTemplateRows(ctx, data.sheet, data.layout, {true, false, true}, QString(), {}).result !=
            ImportOutcome::Done ||
        !removeImported(state, *conn))
        return;
    writePasses(state, *conn, [&] { return rawWrite(state, *conn, rows); });
}

// --- a new formal database ----------------------------------------------------------
// An organisation taking over its register imports it into a database with no
// assets, whose figures are those of empty tables: each pass on a database made
// anew from the formal template (untimed), dropped after it.

class NewFormal {
public:
    explicit NewFormal(Engine engine) : engine_(engine) {}
    ~NewFormal() { drop(); }
    // A fresh database and the program's connection to it; null when it could not be made.
    ConnectionPtr make(benchmark::State& state)
    {
        drop();
        QString error;
        if (!test::MakeFreshDatabase(engine_, dbsetup::DatabaseKind::Formal, folder_.path(), &db_, &error)) {
            Fail(state, QStringLiteral("the new formal database: ") + error);
            return nullptr;
        }
        conn_ = Connection::open(db_.settings, &error);
        // Its tables analysed while empty, as a new database's are once the server
        // has looked at them.
        if (!conn_ || (conn_->isPostgres() && !conn_->execRaw(QStringLiteral("ANALYZE")))) {
            Fail(state, QStringLiteral("the new formal database: ") + (conn_ ? conn_->lastError() : error));
            conn_.reset();
        }
        MainConnection = conn_;
        IsAccess = conn_ && conn_->isSqlite();
        return conn_;
    }
    void drop()
    {
        if (MainConnection == conn_)
            MainConnection.reset();
        if (conn_)
            conn_->close();
        conn_.reset();
        test::DropFreshDatabase(db_);
        db_ = {};
    }

private:
    Engine engine_;
    QTemporaryDir folder_;
    test::FreshDatabase db_;
    ConnectionPtr conn_;
};

bool loadRows(benchmark::State& state, int rows, Loaded* out)
{
    QString error;
    if (!ReadWorkbookSheet(sheetFile(rows), QStringLiteral("Sheet1"), &out->sheet, &error))
        return Fail(state, error);
    out->layout = ReadTemplateLayout(out->sheet);
    return true;
}

// Each pass makes the database (untimed), writes the rows into it, timed, and
// drops it (untimed).
void newFormalPasses(benchmark::State& state, Engine engine, int rows,
                     const std::function<bool(Connection& conn)>& write)
{
    NewFormal db(engine);
    for (auto _ : state) {
        ConnectionPtr conn;
        if (!Untimed(state, [&] { return bool(conn = db.make(state)); }) || !write(*conn))
            return;
        state.PauseTiming();
        db.drop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void importIntoNewFormal(benchmark::State& state, Engine engine)
{
    const int rows = int(state.range(0));
    Loaded data;
    if (!loadRows(state, rows, &data))
        return;
    newFormalPasses(state, engine, rows, [&](Connection& conn) {
        ImportContext ctx{conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
        const ImportOutcome out = ImportTemplateRows(ctx, data.sheet, data.layout, {true, false, true}, QString(), {});
        return (out.result == ImportOutcome::Done && out.importedRows == rows) ||
               Fail(state, QStringLiteral("import: ") + out.error);
    });
}

// The rows that import writes, taken from one import (untimed) and written the
// engine's fastest way in one transaction.
void rawInsertIntoNewFormal(benchmark::State& state, Engine engine)
{
    const int rows = int(state.range(0));
    Loaded data;
    if (!loadRows(state, rows, &data))
        return;
    std::vector<ImportedAssetRow> finished;
    {
        NewFormal first(engine);
        ConnectionPtr conn = first.make(state);
        if (!conn)
            return;
        ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
        ctx.queued = [&](const ImportedAssetRow& row) { finished.push_back(row); };
        const ImportOutcome out = ImportTemplateRows(ctx, data.sheet, data.layout, {true, false, true}, QString(), {});
        if (out.result != ImportOutcome::Done)
            return void(Fail(state, QStringLiteral("import: ") + out.error));
    }
    newFormalPasses(state, engine, rows, [&](Connection& conn) { return rawWrite(state, conn, finished); });
}

// --- the window -------------------------------------------------------------------

// The window's question before an import answered Yes, any other box shown on
// standard error and answered Ok, while it lives.
class AnswerYes {
public:
    AnswerYes()
        : previous_(SetMessageHandler([](const MessageRequest& request) {
              if (request.buttons == MsgButtons::YesNo)
                  return MsgResult::Yes;
              std::fprintf(stderr, "box: %s\n", request.text.left(200).toUtf8().constData());
              return MsgResult::Ok;
          }))
    {
    }
    ~AnswerYes() { SetMessageHandler(previous_); }

private:
    MessageHandler previous_;
};

// Signed in as the windowless import runs, before the window reads its settings.
struct SignedIn {
    SignedIn()
    {
        IniFilePath = g_files->filePath(QStringLiteral("BarCode.INI"));
        CurrentUserId = CurrentUserName = QStringLiteral("bench");
        AssetStyleStandard.clear();
    }
};

// The window holding a sheet checked.
struct CheckedWindow {
    SignedIn signedIn;
    AnswerYes answers;
    frmImportData window;
    int rows = kRows;
    // The sheet of rows rows (the file given, or the benchmark's own).
    QString check(int sheetRows, const QString& file = QString())
    {
        rows = sheetRows;
        window.show();
        // On a display the window is there to be painted before it imports.
        for (QElapsedTimer shown; !shown.isValid() || (!shown.hasExpired(5000) && window.windowHandle() &&
                                                       !window.windowHandle()->isExposed());) {
            if (!shown.isValid())
                shown.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        window.txtFilePath->setText(file.isEmpty() ? sheetFile(rows) : file);
        window.imgCheck->click();
        return window.CheckPassed ? QString() : QStringLiteral("check: ") + window.lblMessage->text();
    }
    bool checked(benchmark::State& state, int sheetRows = kRows)
    {
        const QString error = check(sheetRows);
        return error.isEmpty() || Fail(state, error);
    }
    QString import()
    {
        window.imgImport->click();
        const QString done = QStringLiteral("完成! 导入 %1 行，跳过 0 行").arg(rows);
        if (window.lblMessage->text() != done || window.resultRows() != rows)
            return QStringLiteral("window import: ") + window.lblMessage->text();
        return QString();
    }
    bool imported(benchmark::State& state)
    {
        const QString error = import();
        return error.isEmpty() || Fail(state, error);
    }
};

// The register with none of the sheet's rows, and the window checked on it;
// null when either failed.
ConnectionPtr checkedWindow(benchmark::State& state, Engine engine, CheckedWindow& w, int rows = kRows)
{
    ConnectionPtr conn = prepare(state, engine);
    return conn && removeImported(state, *conn) && w.checked(state, rows) ? conn : nullptr;
}

void importThroughWindow(benchmark::State& state, Engine engine)
{
    CheckedWindow w;
    if (ConnectionPtr conn = checkedWindow(state, engine, w))
        writePasses(state, *conn, [&] { return w.imported(state); });
}

void importManyThroughWindow(benchmark::State& state, Engine engine)
{
    CheckedWindow w;
    if (ConnectionPtr conn = checkedWindow(state, engine, w, kManyRows))
        writePasses(state, *conn, [&] { return w.imported(state); }, kManyRows);
}

// A display to show the window on: DISPLAY names one, and this program is not
// itself on it (it runs offscreen unless told otherwise).
bool DisplayAtHand()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

// An import in a fresh process on the xcb platform (this one's application has
// its platform already), the job "window-import" or "windowless-import": through
// the window shown on the display, checked there and timed from 是 to the
// verdict, or without it; the imported rows are removed here, untimed.
void importOnDisplay(benchmark::State& state, Engine engine, int rows, bool window)
{
    ConnectionPtr conn = prepare(state, engine);
    if (!conn || !removeImported(state, *conn))
        return;
    const QString job = QStringLiteral("%1-import %2 %3")
                            .arg(window ? QStringLiteral("window") : QStringLiteral("windowless"))
                            .arg(rows)
                            .arg(sheetFile(rows));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (auto _ : state) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        const FreshRun run = RunFreshProcess(job, &conn->settings());
        qputenv("QT_QPA_PLATFORM", platform);
        if (!run.ok)
            return void(Fail(state, run.error));
        state.SetIterationTime(run.seconds);
        if (!removeImported(state, *conn))
            return;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Fresh-process side: the window checked on the sheet, then its import timed;
// or the sheet read and checked without it, then the windowless import timed.
bool windowImportJob(const QString& job, FreshRun* result)
{
    const int rows = job.section(QLatin1Char(' '), 1, 1).toInt();
    if (job.startsWith(QLatin1String("windowless-"))) {
        SignedIn signedIn;
        SheetData sheet;
        if (!ReadWorkbookSheet(job.section(QLatin1Char(' '), 2), QStringLiteral("Sheet1"), &sheet, &result->error))
            return false;
        const TemplateLayout layout = ReadTemplateLayout(sheet);
        // The sheet checked first, as the window's side checks it before its
        // import: both sides import warm, after the same steps.
        const TemplateOptions options{true, false, true};
        if (!CheckTemplateSheet(sheet, options, QString(), {}).passed) {
            result->error = QStringLiteral("the sheet did not pass its check");
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        ImportContext ctx{*MainConnection, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
        const ImportOutcome out = ImportTemplateRows(ctx, sheet, layout, options, QString(), {});
        result->seconds = double(timer.nsecsElapsed()) / 1e9;
        if (out.result != ImportOutcome::Done || out.importedRows != rows)
            result->error = QStringLiteral("import: ") + out.error;
        return result->error.isEmpty();
    }
    CheckedWindow w;
    result->error = w.check(rows, job.section(QLatin1Char(' '), 2));
    if (!result->error.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    result->error = w.import();
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    return result->error.isEmpty();
}

// Another workstation saving while an import runs: once started, a serial draw of
// the register's counter in a transaction of its own (rolled back), on a
// connection and thread of its own. What it measures is how long the draw took.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const ConnectionSettings& settings)
        : thread_([this, settings] { run(settings); })
    {
    }
    ~OtherWorkstation()
    {
        if (thread_.joinable()) {
            start();
            thread_.join();
        }
    }
    // The import holds its transaction now; the save begins.
    void start()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;
        wake_.notify_all();
    }
    // Waits for the save; false with *error when it failed.
    bool finish(double* seconds, QString* error)
    {
        if (thread_.joinable()) {
            start();
            thread_.join();
        }
        *seconds = seconds_;
        *error = error_;
        return error_.isEmpty();
    }

private:
    void run(const ConnectionSettings& settings)
    {
        QString error;
        ConnectionPtr conn = Connection::open(settings, &error);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return started_; });
        }
        if (!conn) {
            error_ = error.isEmpty() ? QStringLiteral("no second connection") : error;
            return;
        }
        QElapsedTimer timer;
        timer.start();
        {
            Transaction tx(*conn, Transaction::Immediate);
            if (!tx.isActive())
                error_ = conn->lastError();
            else if (GetNextSerialNo(*conn, QStringLiteral("tAssetsStock"), true, &error).isEmpty())
                error_ = error;
        }
        seconds_ = double(timer.nsecsElapsed()) / 1e9;
        conn->close();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    double seconds_ = 0;
    QString error_;
    std::thread thread_;
};

// The row of the import at which the other workstation begins its save: well
// inside the import's transaction, its counters' rows locked.
constexpr int kSaveFromRow = 100;

bool reportWait(benchmark::State& state, OtherWorkstation& other)
{
    double seconds = 0;
    QString error;
    if (!other.finish(&seconds, &error))
        return Fail(state, QStringLiteral("the other workstation's save: ") + error);
    state.SetIterationTime(seconds);
    return true;
}

void saveWaitWindowless(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = prepare(state, engine);
    Loaded data;
    if (!conn || !load(state, &data) || !removeImported(state, *conn))
        return;
    for (auto _ : state) {
        OtherWorkstation other(conn->settings());
        PassListener listener;
        listener.rowDone = [&](int row) {
            if (row == kSaveFromRow)
                other.start();
            return true;
        };
        ImportContext ctx{*conn, QStringLiteral("bench"), QStringLiteral("bench"), QString()};
        const ImportOutcome out = ImportTemplateRows(ctx, data.sheet, data.layout, {true, false, true}, QString(), listener);
        if (out.result != ImportOutcome::Done)
            return void(Fail(state, QStringLiteral("import: ") + out.error));
        if (!reportWait(state, other) || !removeImported(state, *conn))
            return;
    }
}

void saveWaitWindow(benchmark::State& state, Engine engine)
{
    CheckedWindow w;
    ConnectionPtr conn = checkedWindow(state, engine, w);
    if (!conn)
        return;
    for (auto _ : state) {
        OtherWorkstation other(conn->settings());
        // The window shows how far the import has come; the save begins there.
        const QMetaObject::Connection progress =
            QObject::connect(w.window.pbar, &QProgressBar::valueChanged, [&](int row) {
                if (row >= kSaveFromRow)
                    other.start();
            });
        const bool imported = w.imported(state);
        QObject::disconnect(progress);
        if (!imported || !reportWait(state, other) || !removeImported(state, *conn))
            return;
    }
}

void readSheet(benchmark::State& state)
{
    const QString path = sheetFile(int(state.range(0)));
    for (auto _ : state) {
        SheetData sheet;
        QString error;
        if (!ReadWorkbookSheet(path, QStringLiteral("Sheet1"), &sheet, &error) || sheet.rowCount() != state.range(0) + 1) {
            Fail(state, error);
            return;
        }
        benchmark::DoNotOptimize(sheet.text(2, 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Inflating the sheet and shared-string parts and walking their XML tokens, and
// nothing else.
void bareTokenise(benchmark::State& state)
{
    const QString path = sheetFile(int(state.range(0)));
    for (auto _ : state) {
        int err = 0;
        zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
        if (!zip) {
            state.SkipWithError("zip_open");
            return;
        }
        qint64 tokens = 0;
        for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
            zip_file_t* f = zip_fopen(zip, part, 0);
            if (!f) {
                zip_discard(zip);
                state.SkipWithError(part);
                return;
            }
            QXmlStreamReader xml;
            QByteArray chunk(64 * 1024, Qt::Uninitialized);
            bool eof = false;
            while (true) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !eof) {
                    const zip_int64_t n = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()));
                    if (n <= 0)
                        eof = true;
                    else
                        xml.addData(QByteArray(chunk.constData(), n));
                    continue;
                }
                if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
                    break;
                ++tokens;
            }
            zip_fclose(f);
        }
        zip_discard(zip);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peak resident memory of reading a 100,000-row sheet, in a fresh process (a
// warm one would reuse memory it already holds): above what that process held
// before the read.
void readPeakMemory(benchmark::State& state)
{
    const QString path = sheetFile(100000);
    FreshRun run;
    for (auto _ : state) {
        run = RunFreshProcess(QStringLiteral("read-peak ") + path, nullptr);
        if (!run.ok) {
            Fail(state, run.error);
            return;
        }
    }
    state.counters["peak_MB"] = run.peakBytes / (1024.0 * 1024.0);
    state.counters["held_MB"] = run.heldBytes / (1024.0 * 1024.0);
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}

// Fresh-process side: reads the sheet, or imports through the window.
bool freshJob(const QString& job, const ConnectionPtr& conn, FreshRun* result)
{
    if (job.startsWith(QLatin1String("window-import ")) || job.startsWith(QLatin1String("windowless-import "))) {
        MainConnection = conn;
        return windowImportJob(job, result);
    }
    SheetData sheet;
    if (!ReadWorkbookSheet(job.section(QLatin1Char(' '), 1), QStringLiteral("Sheet1"), &sheet, &result->error))
        return false;
    result->peakBytes = PeakMemoryGrowth();
    result->heldBytes = HeldMemoryGrowth();
    return sheet.rowCount() > 1;
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    static QTemporaryDir files;
    g_files = &files;
    SetFreshJob(freshJob);
    Case("ReadPeakMemory_100000_rows", readPeakMemory).Iterations(1).UseRealTime();
    const Cases bare = Case("BareInflateTokenise_xlsx", bareTokenise).Arg(kRows).MinTime(3);
    Case("ReadSheet_xlsx", readSheet).Arg(kRows).MinTime(3).Within(bare, 2);
    const Cases raw = OnEachEngine("RawInsert_same_10000_rows", rawInsert).Iterations(3);
    const Cases windowless = OnEachEngine("ImportTemplate12_10000_rows_into_100k", importSheet).Iterations(3).Within(raw, 3);
    const Cases rawNew =
        OnEachEngine("RawInsert_same_rows_into_new_formal", rawInsertIntoNewFormal).Arg(10000).Arg(100000).Iterations(1);
    OnEachEngine("ImportTemplate12_into_new_formal", importIntoNewFormal)
        .Arg(10000)
        .Arg(100000)
        .Iterations(1)
        .Within(rawNew, 3)
        .Growing(10000, 100000, 11);
    OnEachEngine("ImportTemplate12_10000_rows_through_window", importThroughWindow).Iterations(3).Within(windowless, 1.3);
    const Cases windowlessMany =
        OnEachEngine("ImportTemplate12_50000_rows_into_100k", [](benchmark::State& s, Engine e) { importRows(s, e, kManyRows); })
            .Iterations(3);
    OnEachEngine("ImportTemplate12_50000_rows_through_window", importManyThroughWindow)
        .Iterations(3)
        .Within(windowlessMany, 1.3);
    if (DisplayAtHand())
        for (const int rows : {kRows, kManyRows}) {
            const std::string name = "ImportTemplate12_" + std::to_string(rows) + "_rows";
            const Cases fresh = OnEachEngine(name + "_fresh_process", [rows](benchmark::State& s, Engine e) {
                                    importOnDisplay(s, e, rows, false);
                                }).UseManualTime().Iterations(3);
            OnEachEngine(name + "_through_window_on_display",
                         [rows](benchmark::State& s, Engine e) { importOnDisplay(s, e, rows, true); })
                .UseManualTime()
                .Iterations(3)
                .Within(fresh, 1.3);
        }
    const Cases waitWindowless =
        OnEachEngine("OtherSaveWait_during_windowless_import", saveWaitWindowless).UseManualTime().Iterations(2);
    OnEachEngine("OtherSaveWait_during_window_import", saveWaitWindow).UseManualTime().Iterations(2).Within(waitWindowless, 1.3);
}
