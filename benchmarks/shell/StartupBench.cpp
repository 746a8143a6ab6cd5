// The program itself, started as an operator starts it (build/bin/Temvora on the
// offscreen platform, the account-set choice and the login answered by its test
// drive, TEMVORA_TEST_DRIVE; the splash's hold, there for a person to read it, left
// out by the drive):
//   - Startup_SignedIn: the time from starting the program on the demonstration
//     home (prepared by "temvora-dbtool home") to its signed-in main window, less
//     the password check (besides_login_ms), at most 3 times the time from
//     starting a bare Qt program to its window (bare_window_ms): the program
//     startup_bare_window built beside this one, which links only QtWidgets and
//     shows one maximized window with one line of Chinese text in the
//     application's face. Both are timed from the start of the process to the
//     line it prints once its window is up, in pairs taken one after the other
//     (the order alternating), so both sides of a pair see the same load of the
//     machine; the figures are the medians of the pairs. Counters: signed_in_ms
//     (the whole start), login_ms (the login button's own work, almost all of it
//     the Argon2id check of the stored password hash at the interactive cost,
//     which the hash itself sets and which stays: it is the security of every
//     sign-in), besides_login_ms, bare_window_ms; the program's peak resident
//     memory at the signed-in window (signin_peak_MB, VmHWM, at most 130 MB: half
//     of it the password check's 64 MiB, gone once the check ends) and what it
//     still holds then (signin_resident_MB, VmRSS).
//   - Summary_Query_Memory: on a register of 100,000 assets (the formal set of a
//     home: the register's file on SQLite, its server database on PostgreSQL) 资产汇总
//     opened from the menu and 查询 pressed, in the benchmark's own home and
//     (Summary_Query_Memory_demo_home) in a copy of the demonstration home the
//     start-up case signs in to, pointed at the register the same way. The figure
//     (anon_peak_per_text, at most 2) is the peak of the memory no file backs
//     while the form opens and queries (sampled every millisecond by the
//     program's test drive), above what it was at the signed-in window, against
//     the UTF-8 bytes of the texts the grid shows (every cell of every row, the
//     totals row included). Counters query_peak_MB and peak_per_text (the peak of
//     the whole resident memory, its mark started again at the signed-in window
//     so the password check's passing peak does not hide it: it counts the pages
//     of the fonts read in to draw the grid's Chinese and of the program's code
//     paged in, which no allocation of the program's holds), text_MB, rows,
//     form_MB (the form opened, before its query), held_MB (still resident once
//     filled), anon_MB and anon_per_text (the memory no file backs still held
//     once filled) and anon_peak_MB; the time is the query's, from the menu item
//     to the filled grid.
#include "BenchRun.h"

#include "TestDb.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;
constexpr int kPairsPerIteration = 7;

QTemporaryDir& work()
{
    static QTemporaryDir dir;
    return dir;
}

QString binary(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

QString keyFile()
{
    return work().filePath(QStringLiteral("machine.key"));
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMVORA_HOME"), home);
    env.insert(QStringLiteral("TEMVORA_KEYFILE"), keyFile());
    return env;
}

// A new home made by the database tool, as an installation makes it.
bool makeHome(const QString& home, QString* error)
{
    QProcess tool;
    tool.setProcessEnvironment(programEnvironment(home));
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(binary("temvora-dbtool"), {QStringLiteral("home"), home, QStringLiteral("--source-dir"),
                                          QStringLiteral(TEMVORA_SOURCE_DIR)});
    if (!tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("temvora-dbtool home failed: ") + QString::fromLocal8Bit(tool.readAll()).right(400);
        return false;
    }
    return true;
}

// The formal set of the home made the register: on SQLite a consistent copy of
// its file, on PostgreSQL the configuration files naming its server database.
bool pointHomeAt(const QString& home, Connection& reg, QString* error)
{
    const ConnectionSettings& s = reg.settings();
    if (reg.isSqlite()) {
        const QString file = home + QStringLiteral("/database/Temvora.dat");
        if (!QFile::remove(file) || !reg.execRaw(QStringLiteral("VACUUM INTO '%1'").arg(file))) {
            *error = QStringLiteral("copying the register failed: ") + reg.lastError();
            return false;
        }
        return true;
    }
    const QString ini = home + QStringLiteral("/BarCode.INI");
    const QString wq = home + QStringLiteral("/BarCode.wq");
    qputenv("TEMVORA_KEYFILE", keyFile().toLocal8Bit());
    const bool ok = WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, s.database)
                    && WriteIniString(IniDbServer::Section, IniDbServer::ServerName, ini,
                                      s.host + QLatin1Char(':') + QString::number(s.port))
                    && WriteWqString(WqServer::Section, WqServer::DbType, wq, Base64Encode(QStringLiteral("SQLServer")))
                    && WriteWqString(WqServer::Section, WqServer::UsrName, wq, Base64Encode(s.user))
                    && WriteServerPassword(wq, test::PostgresServer().password);
    if (!ok)
        *error = QStringLiteral("writing the home's configuration failed");
    return ok;
}

struct Home {
    QString path;
    QString error;
};

// The folder from copied to to, files and sub-folders, owner-only as the program
// keeps its home.
bool copyFolder(const QString& from, const QString& to, QString* error)
{
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot make ") + to;
        return false;
    }
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target, error)
                          : !QFile::copy(entry.filePath(), target)) {
            if (error->isEmpty())
                *error = QStringLiteral("cannot copy ") + entry.filePath();
            return false;
        }
    }
    return true;
}

// The demonstration home (key -1), made once; the register homes by engine
// (keys 0, 1), made anew by the tool; and copies of the demonstration home
// pointed at the register (keys 10, 11).
constexpr int kDemoCopy = 10;
const Home& home(int key, Connection* reg)
{
    static std::map<int, Home> homes;
    const auto found = homes.find(key);
    if (found != homes.end())
        return found->second;
    Home& h = homes[key];
    h.path = work().filePath(QStringLiteral("home%1").arg(key + 1));
    if (key >= kDemoCopy) {
        const Home& demo = home(-1, nullptr);
        h.error = demo.error;
        if (h.error.isEmpty() && copyFolder(demo.path, h.path, &h.error) && reg)
            pointHomeAt(h.path, *reg, &h.error);
        return h;
    }
    if (makeHome(h.path, &h.error) && reg)
        pointHomeAt(h.path, *reg, &h.error);
    return h;
}

// A process started and read until a line beginning with marker arrives on its
// channel: the seconds from the start to that line, and the line.
struct Seen {
    bool ok = false;
    double seconds = 0;
    QByteArray line;
    QString error;
};

Seen readUntil(QProcess& p, QElapsedTimer& clock, const QByteArray& marker)
{
    Seen seen;
    QByteArray text;
    for (;;) {
        int at = text.indexOf(marker);
        while (at > 0 && text[at - 1] != '\n')
            at = text.indexOf(marker, at + 1);
        const int end = at < 0 ? -1 : text.indexOf('\n', at);
        if (end >= 0) {
            seen.seconds = double(clock.nsecsElapsed()) / 1e9;
            seen.line = text.mid(at + marker.size(), end - at - marker.size()).trimmed();
            seen.ok = true;
            return seen;
        }
        if (!p.waitForReadyRead(300000)) {
            seen.error = QStringLiteral("no \"%1\" from the process: %2")
                             .arg(QString::fromLatin1(marker), QString::fromLocal8Bit(text.right(600)));
            return seen;
        }
        text += p.readAll();
    }
}

bool finished(QProcess& p, QString* error)
{
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    p.kill();
    p.waitForFinished(5000);
    *error = QStringLiteral("the process did not end cleanly: ") + QString::fromLocal8Bit(p.readAll().right(600));
    return false;
}

// The program on a home, driven: reads the driven run's lines up to marker.
Seen runProgram(const QString& homePath, const char* drive, const QByteArray& marker, QByteArray* signedIn = nullptr)
{
    QProcess p;
    QProcessEnvironment env = programEnvironment(homePath);
    env.insert(QStringLiteral("TEMVORA_TEST_DRIVE"), QLatin1String(drive));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    p.start(binary("Temvora"), {});
    Seen seen = readUntil(p, clock, "test drive: signed in:");
    if (seen.ok && signedIn)
        *signedIn = seen.line;
    if (seen.ok && marker != "test drive: signed in:")
        seen = readUntil(p, clock, marker);
    if (seen.ok && !finished(p, &seen.error))
        seen.ok = false;
    return seen;
}

// The bare window: the program startup_bare_window on the same platform.
Seen runBareWindow()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardOutput);
    QElapsedTimer clock;
    clock.start();
    p.start(binary("startup_bare_window"), {});
    Seen seen = readUntil(p, clock, "shown");
    if (seen.ok && !finished(p, &seen.error))
        seen.ok = false;
    return seen;
}

// "name value name value ..." as numbers by name.
QMap<QByteArray, double> fields(const QByteArray& line)
{
    QMap<QByteArray, double> values;
    const QList<QByteArray> parts = line.simplified().split(' ');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        values.insert(parts[i], parts[i + 1].toDouble());
    return values;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void startupSignedIn(benchmark::State& state)
{
    const Home& demo = home(-1, nullptr);
    if (!demo.error.isEmpty()) {
        Fail(state, demo.error);
        return;
    }
    std::vector<double> program, bare, peak, resident, login, besides;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < kPairsPerIteration; ++i) {
            // The order alternates, so neither side always follows the other.
            Seen window, signedIn;
            QByteArray line;
            if ((program.size() + i) % 2 == 0) {
                window = runBareWindow();
                signedIn = runProgram(demo.path, "demo,admin,admin", "test drive: signed in:", &line);
            } else {
                signedIn = runProgram(demo.path, "demo,admin,admin", "test drive: signed in:", &line);
                window = runBareWindow();
            }
            if (!window.ok || !signedIn.ok) {
                Fail(state, !window.ok ? window.error : signedIn.error);
                return;
            }
            const QMap<QByteArray, double> f = fields(line);
            program.push_back(signedIn.seconds);
            bare.push_back(window.seconds);
            peak.push_back(f.value("peak_kB") * 1024.0);
            resident.push_back(f.value("resident_kB") * 1024.0);
            login.push_back(f.value("login_ms") / 1e3);
            besides.push_back(signedIn.seconds - login.back());
            times.push_back(signedIn.seconds);
        }
        state.SetIterationTime(median(times));
    }
    state.counters["signed_in_ms"] = median(program) * 1e3;
    state.counters["bare_window_ms"] = median(bare) * 1e3;
    state.counters["login_ms"] = median(login) * 1e3;
    state.counters["besides_login_ms"] = median(besides) * 1e3;
    state.counters["signin_peak_MB"] = median(peak) / 1e6;
    state.counters["signin_resident_MB"] = median(resident) / 1e6;
}

void summaryQueryMemory(benchmark::State& state, Engine engine, int homeKey)
{
    const ConnectionPtr reg = Database(state, engine, kAssets);
    if (!reg)
        return;
    const Home& h = home(homeKey + int(engine), reg.get());
    if (!h.error.isEmpty()) {
        Fail(state, h.error);
        return;
    }
    QMap<QByteArray, double> summary, signedIn;
    for (auto _ : state) {
        QByteArray line;
        const Seen seen = runProgram(h.path, "general,admin,admin,summary", "test drive: summary:", &line);
        if (!seen.ok) {
            Fail(state, seen.error);
            return;
        }
        summary = fields(seen.line);
        signedIn = fields(line);
        // The query with the panel's first choices lists most of the register.
        if (summary.value("rows") < kAssets / 2) {
            Fail(state, QStringLiteral("the summary listed %1 rows").arg(summary.value("rows")));
            return;
        }
        state.SetIterationTime(summary.value("seconds"));
    }
    const double growth = (summary.value("peak_kB") - signedIn.value("resident_kB")) * 1024.0;
    const double text = std::max(1.0, summary.value("text_bytes"));
    state.counters["rows"] = summary.value("rows");
    state.counters["query_peak_MB"] = growth / 1e6;
    state.counters["form_MB"] = (summary.value("opened_kB") - signedIn.value("resident_kB")) * 1024.0 / 1e6;
    state.counters["held_MB"] = (summary.value("resident_kB") - signedIn.value("resident_kB")) * 1024.0 / 1e6;
    // The part no file backs: without the pages of the fonts read in to draw the texts.
    const double anon = (summary.value("anon_kB") - signedIn.value("anon_kB")) * 1024.0;
    state.counters["anon_MB"] = anon / 1e6;
    state.counters["anon_per_text"] = anon / text;
    const double anonPeak = (summary.value("anon_peak_kB") - signedIn.value("anon_kB")) * 1024.0;
    state.counters["anon_peak_MB"] = anonPeak / 1e6;
    state.counters["anon_peak_per_text"] = anonPeak / text;
    state.counters["text_MB"] = text / 1e6;
    state.counters["peak_per_text"] = growth / text;
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    Case("Startup_SignedIn", startupSignedIn)
        .UseManualTime()
        .Iterations(BriefRun() ? 1 : 3)
        .CounterWithin("besides_login_ms", "bare_window_ms", 3)
        .CounterAtMost("signin_peak_MB", 130);
    OnEachEngine("Summary_Query_Memory", [](benchmark::State& s, Engine e) { summaryQueryMemory(s, e, 0); })
        .UseManualTime()
        .Iterations(1)
        .CounterAtMost("anon_peak_per_text", 2);
    OnEachEngine("Summary_Query_Memory_demo_home",
                 [](benchmark::State& s, Engine e) { summaryQueryMemory(s, e, kDemoCopy); })
        .UseManualTime()
        .Iterations(1)
        .CounterAtMost("anon_peak_per_text", 2);
}
