// Large benchmark databases, built once.
#include "BenchDb.h"

#include "TestDb.h"
#include "dbsetup/DbSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace temvora::test {

namespace {

// Builds large databases once per engine and asset count, and measures queries on them in this
// process or in a child run of the same program. Warm benchmarks take the cached connection and
// drain a query with ReadRawQuery(). For a fresh run, the parent starts the program with a job on
// its command line, the child runs it in RunFreshProcessJob() and prints one line, and
// FinishFreshProcess() parses that line. Argument order and line format therefore have to change
// on both sides together.
struct LargeDatabase {
    // Stays null when building or opening failed; error then holds the reason.
    ConnectionPtr conn;
    // Empty for SQLite. It is set before the database is created, so the release step also tries
    // to drop one whose building failed halfway.
    QString pgName;
    QString error;
};

// Created at first use; the folder and the SQLite files in it are removed when the static object
// is destroyed.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<std::pair<Engine, int>, std::unique_ptr<LargeDatabase>>& built()
{
    static std::map<std::pair<Engine, int>, std::unique_ptr<LargeDatabase>> databases;
    return databases;
}

// Each failure returns early with conn null. The slot is already filled by then, so later
// benchmarks with the same key get the stored error instead of another long build.
LargeDatabase& large(Engine engine, int assetCount)
{
    // The lookup inserts a null pointer for a new key, and null means that no build was tried yet.
    auto& slot = built()[{engine, assetCount}];
    if (slot)
        return *slot;
    slot = std::make_unique<LargeDatabase>();
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Large;
    options.assetCount = assetCount;
    ConnectionSettings s;
    if (engine == Engine::Sqlite) {
        s.sqliteFile = folder().filePath(QStringLiteral("large_%1.dat").arg(assetCount));
        if (!dbsetup::BuildSqliteDatabase(s.sqliteFile, options, &slot->error))
            return *slot;
    } else {
        // The process id keeps simultaneous runs on one server apart: process 4242 with 1000
        // assets uses tvbench_4242_1000.
        slot->pgName = QStringLiteral("tvbench_%1_%2").arg(getpid()).arg(assetCount);
        if (!dbsetup::CreatePostgresDatabase(PostgresServer(), slot->pgName, &slot->error))
            return *slot;
        s = PostgresServer();
        s.database = slot->pgName;
        // Lives in this branch only, so the benchmarks get a connection of their own, opened below
        // after the build.
        ConnectionPtr builder = Connection::open(s, &slot->error);
        if (!builder || !dbsetup::BuildDatabase(*builder, options, &slot->error))
            return *slot;
    }
    slot->conn = Connection::open(s, &slot->error);
    return *slot;
}

} // namespace

// SkipWithError() does not leave the benchmark function, so the caller has to test for null and
// return.
ConnectionPtr BenchmarkDatabase(benchmark::State& state, Engine engine, int assetCount)
{
    LargeDatabase& db = large(engine, assetCount);
    if (!db.conn)
        state.SkipWithError(("building the large database failed: " + db.error.toStdString()).c_str());
    return db.conn;
}

std::vector<std::pair<Engine, const char*>> BenchmarkEngines()
{
    std::vector<std::pair<Engine, const char*>> engines = {{Engine::Sqlite, "Sqlite"}};
    if (PostgresConfigured())
        engines.push_back({Engine::Postgres, "Postgres"});
    return engines;
}

// The empty value list makes the other overload execute the text directly, without preparing it.
bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, int expectedRows)
{
    return ReadRawQuery(state, conn, sql, {}, expectedRows);
}

bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, const QVariantList& values,
                  int expectedRows)
{
    QSqlQuery q(conn.database());
    // Has to be set before the query runs; it lets the driver drop rows already read instead of
    // caching them.
    q.setForwardOnly(true);
    bool ran = false;
    if (values.isEmpty()) {
        ran = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ran = q.exec();
    }
    if (!ran) {
        state.SkipWithError("the query failed");
        return false;
    }
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c) {
            QVariant v = q.value(c);
            // Keeps the compiler from removing a read whose value is not used.
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    // A different row count means different work, so its time would not be comparable.
    if (rows != expectedRows) {
        state.SkipWithError("unexpected row count");
        return false;
    }
    return true;
}

namespace {

constexpr const char* kFreshFlag = "--fresh-process";
// In bytes. Set by RunFreshProcessJob() once the connection is open, so memory used for connecting
// is not counted as growth.
double g_residentAtStart = 0;

// Returns the number after key, or 0 when the file or the key is missing. For "VmHWM:" the line
// "VmHWM: 5120 kB" is cut to "5120 kB" and gives 5120.
double statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

} // namespace

// A peak of 5120 kB is 5242880 bytes; with 3145728 at the start the growth is 2097152. The lower
// bound of 0 covers an unreadable status file.
double PeakMemoryGrowth()
{
    return std::max(0.0, statusKb("VmHWM:") * 1024.0 - g_residentAtStart);
}

// Runs the query twice. The first pass gives time and peak memory; the second converts the values
// to text to count their size, so that cost stays out of both figures.
bool FreshRawQuery(Connection& conn, const QString& sql, FreshRun* result)
{
    for (int pass = 0; pass < 2; ++pass) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            result->error = q.lastError().text();
            return false;
        }
        const int cols = q.record().count();
        double text = 0;
        while (q.next()) {
            for (int c = 0; c < cols; ++c) {
                QVariant v = q.value(c);
                if (pass == 1)
                    text += double(Recordset::toText(v).toUtf8().size());
                benchmark::DoNotOptimize(v);
            }
        }
        // Both figures are taken before the second pass, whose conversions could raise the peak.
        if (pass == 0) {
            result->seconds = double(timer.nsecsElapsed()) / 1e9;
            result->peakBytes = PeakMemoryGrowth();
        } else {
            result->textBytes = text;
        }
    }
    return true;
}

// Returns without waiting, so several children can run at once. The password is not among the
// arguments; the child reads it from the environment it inherits. Empty settings are still passed,
// which keeps the later arguments in their positions.
std::unique_ptr<QProcess> StartFreshProcess(const QString& job, const ConnectionSettings& s)
{
    auto p = std::make_unique<QProcess>();
    // Leaves standard output to the result line, while the child's error output goes straight to
    // this process's own.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QString::fromLatin1(kFreshFlag), job, s.engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("pg"),
              s.sqliteFile, s.host, QString::number(s.port), s.database, s.user});
    return p;
}

FreshRun FinishFreshProcess(QProcess& p)
{
    FreshRun run;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        run.error = QStringLiteral("the fresh process failed: ") + QString::fromUtf8(p.readAllStandardOutput());
        return run;
    }
    // Expects, for example, "ok 0.250000 2097152 650000": seconds, peak bytes, text bytes.
    // Anything else the child prints to standard output changes the field count and fails the run.
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 4 || f[0] != "ok") {
        run.error = QStringLiteral("the fresh process gave no result");
        return run;
    }
    run.ok = true;
    run.seconds = f[1].toDouble();
    run.peakBytes = f[2].toDouble();
    run.textBytes = f[3].toDouble();
    return run;
}

FreshRun RunFreshProcess(const QString& job, const ConnectionSettings& s)
{
    std::unique_ptr<QProcess> p = StartFreshProcess(job, s);
    return FinishFreshProcess(*p);
}

void RunFreshIterations(benchmark::State& state, const QString& job, const ConnectionPtr& conn)
{
    if (!conn)
        return;
    FreshRun last;
    for (auto _ : state) {
        last = RunFreshProcess(job, conn->settings());
        if (!last.ok) {
            state.SkipWithError(last.error.toStdString().c_str());
            return;
        }
        // The child's own figure, so starting the process and connecting are left out of the
        // reported time.
        state.SetIterationTime(last.seconds);
    }
    // With a peak of 8000000 bytes and 2000000 bytes of text the counters are 8, 2 and a ratio of
    // 4.
    state.counters["peak_MB"] = last.peakBytes / 1e6;
    state.counters["text_MB"] = last.textBytes / 1e6;
    state.counters["peak_per_text"] = last.textBytes > 0 ? last.peakBytes / last.textBytes : 0;
}

// Needs the program name and the eight arguments from StartFreshProcess(). On false nothing was
// changed and main goes on as usual.
bool RunFreshProcessJob(int argc, char** argv, const FreshJob& run, int* exitCode)
{
    if (argc < 9 || std::strcmp(argv[1], kFreshFlag) != 0)
        return false;
    ConnectionSettings s;
    s.engine = std::strcmp(argv[3], "sqlite") == 0 ? Engine::Sqlite : Engine::Postgres;
    s.sqliteFile = QString::fromLocal8Bit(argv[4]);
    s.host = QString::fromLocal8Bit(argv[5]);
    s.port = QString::fromLocal8Bit(argv[6]).toInt();
    s.database = QString::fromLocal8Bit(argv[7]);
    s.user = QString::fromLocal8Bit(argv[8]);
    s.password = qEnvironmentVariable("TEMVORA_TEST_PGPASSWORD");
    QString error;
    FreshRun result;
    {
        // Opened before the mark is reset, and released at the end of this block, before the
        // result is printed.
        ConnectionPtr conn = Connection::open(s, &error);
        if (conn) {
            // The peak mark starts again here (Linux: "5" to clear_refs).
            QFile refs(QStringLiteral("/proc/self/clear_refs"));
            if (refs.open(QIODevice::WriteOnly))
                refs.write("5");
            // QFile buffers the write, so closing is what hands it to the kernel before the
            // resident size is read below.
            refs.close();
            g_residentAtStart = statusKb("VmRSS:") * 1024.0;
            // A job that fails without a message still gets one, because a non-empty error is what
            // selects the failure output below.
            if (!run(QString::fromLocal8Bit(argv[2]), conn, &result))
                error = result.error.isEmpty() ? QStringLiteral("the job failed") : result.error;
        }
    }
    if (!error.isEmpty()) {
        std::printf("failed %s\n", error.toLocal8Bit().constData());
        *exitCode = 1;
    } else {
        std::printf("ok %.6f %.0f %.0f\n", result.seconds, result.peakBytes, result.textBytes);
        *exitCode = 0;
    }
    // Output to a pipe is buffered, so the line is pushed out here, however main ends afterwards.
    std::fflush(stdout);
    return true;
}

void ReleaseBenchmarkDatabases()
{
    for (auto& [key, db] : built()) {
        // Closed before the drop, since PostgreSQL refuses to drop a database that still has
        // sessions.
        db->conn.reset();
        if (!db->pgName.isEmpty())
            dbsetup::DropPostgresDatabase(PostgresServer(), db->pgName, nullptr);
    }
    built().clear();
}

} // namespace temvora::test
