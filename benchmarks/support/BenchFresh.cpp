// Measuring a job in a fresh process: this program started again with the job on
// its command line, its time and memory read back from what it prints.
#include "BenchRun.h"

#include "TestDb.h"

#include "core/ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace temvora::bench {

namespace {

// StartFreshProcess puts this first on the child's command line, and RunFreshProcessJob looks for
// it in argv[1] only.
constexpr const char* kFreshFlag = "--fresh-process";
// Takes the engine's place on the command line when there are no settings; the child then leaves
// its connection null.
constexpr const char* kNoDatabase = "none";
// Bytes, set by MarkJobStart. Until then it is 0, and both growth functions give the whole
// process's figure.
double g_residentAtStart = 0;

double statusKb(const char* key)
{
    return double(ProcessStatusKb(key));
}

} // namespace

// Starts the peak mark again and notes where the job starts.
void MarkJobStart()
{
    RestartPeakMemory();
    g_residentAtStart = statusKb("VmRSS:") * 1024.0;
}

// VmHWM is the kernel's highest resident size, in kB. With 50000 kB at the mark and a peak of
// 80000 kB the growth is 30000 * 1024 = 30720000 bytes.
double PeakMemoryGrowth()
{
    return std::max(0.0, statusKb("VmHWM:") * 1024.0 - g_residentAtStart);
}

// Resident memory can fall below the mark when pages are given back, so the difference stops at
// zero.
double HeldMemoryGrowth()
{
    return std::max(0.0, statusKb("VmRSS:") * 1024.0 - g_residentAtStart);
}

bool FreshRawQuery(Connection& conn, const QString& sql, FreshRun* result)
{
    // The time and the peak are the engine's own library's read; the text the rows
    // hold is counted in a second pass, untimed.
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    if (!ReadThroughEngine(conn, sql, {}, &rows, &result->error))
        return false;
    result->seconds = double(timer.nsecsElapsed()) / 1e9;
    // Taken before the second pass, whose text conversions could raise the peak.
    result->peakBytes = PeakMemoryGrowth();

    QSqlQuery q(conn.database());
    // Keeps Qt from caching the rows already passed, since each is visited once.
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        result->error = q.lastError().text();
        return false;
    }
    const int cols = q.record().count();
    double text = 0;
    while (q.next())
        for (int c = 0; c < cols; ++c)
            text += double(Recordset::toText(q.value(c)).toUtf8().size());
    result->textBytes = text;
    return true;
}

// The arguments are positional: RunFreshProcessJob reads the same eight as argv[1] to argv[8], so
// both must change together. The password is not among them; the child takes it from the test
// server's settings.
std::unique_ptr<QProcess> StartFreshProcess(const QString& job, const ConnectionSettings* s)
{
    auto p = std::make_unique<QProcess>();
    // The child's stderr goes straight to this program's stderr, which leaves stdout for the
    // result line alone.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString engine = !s ? QString::fromLatin1(kNoDatabase)
                              : s->engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("pg");
    // Default settings fill the remaining places when there is no database, so the argument count
    // stays the same.
    const ConnectionSettings none;
    const ConnectionSettings& c = s ? *s : none;
    p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFreshFlag), job, engine, c.sqliteFile, c.host,
                                                       QString::number(c.port), c.database, c.user});
    return p;
}

FreshRun FinishFreshProcess(QProcess& p)
{
    FreshRun run;
    // Waits ten minutes at most (600000 ms). The child's "failed ..." line, printed on stdout,
    // becomes part of the error.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        run.error = QStringLiteral("the fresh process failed: ") + QString::fromUtf8(p.readAllStandardOutput());
        return run;
    }
    // Expects one line of five words, such as "ok 0.125000 30720000 1024000 500000": seconds, then
    // peak, held and text bytes.
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 5 || f[0] != "ok") {
        run.error = QStringLiteral("the fresh process gave no result");
        return run;
    }
    run.ok = true;
    run.seconds = f[1].toDouble();
    run.peakBytes = f[2].toDouble();
    run.heldBytes = f[3].toDouble();
    run.textBytes = f[4].toDouble();
    return run;
}

FreshRun RunFreshProcess(const QString& job, const ConnectionSettings* s)
{
    std::unique_ptr<QProcess> p = StartFreshProcess(job, s);
    return FinishFreshProcess(*p);
}

void RunFreshIterations(benchmark::State& state, const QString& job, const ConnectionPtr& conn)
{
    // Database has already skipped the benchmark when it gives no connection.
    if (!conn)
        return;
    FreshRun last;
    for (auto _ : state) {
        // Every iteration starts a process of its own, so no run profits from memory an earlier
        // one touched.
        last = RunFreshProcess(job, &conn->settings());
        if (!last.ok) {
            Fail(state, last.error);
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MB"] = last.peakBytes / 1e6;
    state.counters["text_MB"] = last.textBytes / 1e6;
    state.counters["peak_per_text"] = last.textBytes > 0 ? last.peakBytes / last.textBytes : 0;
}

bool RunFreshProcessJob(int argc, char** argv, const FreshJob& run, int* exitCode)
{
    // The program's name and the eight arguments make nine; anything else is an ordinary benchmark
    // run.
    if (argc < 9 || std::strcmp(argv[1], kFreshFlag) != 0)
        return false;
    QString error;
    FreshRun result;
    {
        // Declared inside the block so that this reference to the connection is gone before the
        // result is printed.
        ConnectionPtr conn;
        if (std::strcmp(argv[3], kNoDatabase) != 0) {
            ConnectionSettings s;
            s.engine = std::strcmp(argv[3], "sqlite") == 0 ? Engine::Sqlite : Engine::Postgres;
            s.sqliteFile = QString::fromLocal8Bit(argv[4]);
            s.host = QString::fromLocal8Bit(argv[5]);
            s.port = QString::fromLocal8Bit(argv[6]).toInt();
            s.database = QString::fromLocal8Bit(argv[7]);
            s.user = QString::fromLocal8Bit(argv[8]);
            s.password = test::PostgresServer().password;
            conn = Connection::open(s, &error);
        }
        if (error.isEmpty()) {
            // Marked after connecting, so the memory the connection took is not charged to the
            // job.
            MarkJobStart();
            if (!run || !run(QString::fromLocal8Bit(argv[2]), conn, &result))
                error = result.error.isEmpty() ? QStringLiteral("the job failed") : result.error;
        }
    }
    if (!error.isEmpty()) {
        std::printf("failed %s\n", error.toLocal8Bit().constData());
        *exitCode = 1;
    } else {
        // The order and the single spaces are what FinishFreshProcess splits on.
        std::printf("ok %.6f %.0f %.0f %.0f\n", result.seconds, result.peakBytes, result.heldBytes, result.textBytes);
        *exitCode = 0;
    }
    std::fflush(stdout);
    return true;
}

} // namespace temvora::bench
