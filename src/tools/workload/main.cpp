// temvora-workload: a working day of many workstations against one database, the
// consistency check of the books after it, and the throughput figures.
#include "dbsetup/DbSetup.h"
#include "tools/workload/Journal.h"
#include "tools/workload/Station.h"
#include "tools/workload/Supervisor.h"
#include "tools/workload/WorkloadOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <sched.h>

using namespace temvora;
using namespace temvora::workload;

namespace {

// Progress and errors go to stderr, which leaves stdout to the figures and reports of print().
void say(const QString& line)
{
    std::fprintf(stderr, "temvora-workload: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Flushed each time because stdout is held back in blocks when it goes to a file or pipe, and the
// text would otherwise come out of step with the lines of say().
void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Printed to stdout by help and to stderr by usageError. An option added to a command has to be
// entered here and in that command's parse() list.
const char* const Usage =
    "usage:\n"
    "  temvora-workload run DATABASE --stations N (--seconds S | --operations K) --folder DIR\n"
    "        [--seed X] [--think-ms M] [--month-seconds S | --no-months]\n"
    "        [--restart-every S | --restarts N] [--pg-data DIR] [--pg-ctl PATH]\n"
    "        [--kill-every S | --kills N] [--cancel-every S]\n"
    "        [--lock-every S [--lock-seconds S]] [--no-check]\n"
    "  temvora-workload check DATABASE --folder DIR\n"
    "  temvora-workload sweep DATABASE --stations 1,4,16 --seconds S --folder DIR --label NAME --out FILE\n"
    "        [--seed X] [--think-ms M] [--month-seconds S]\n"
    "  temvora-workload hold-lock --sqlite FILE --seconds S\n"
    "DATABASE is --sqlite FILE, or --pg-host HOST --pg-db NAME [--pg-port P] [--pg-user U]\n"
    "[--pg-password-env VAR], or --home DIR [--account-set demo|formal] (the database the\n"
    "program's settings in that home name).\n"
    "run plays N workstations, each a process of its own, for S seconds or K operations each,\n"
    "with the faults asked for, then checks the books (twelve conditions, each must be 0) and\n"
    "prints the figures; the journals, the check and the figures stay in the folder. It exits\n"
    "0 when every condition holds and no workstation crashed. sweep copies the database for\n"
    "each number of workstations, runs each for S seconds and appends the figures to FILE as\n"
    "rows of scripts/bench-summary.sh --workload; it posts no month unless --month-seconds is given.\n";

// Gives exit code 2, which keeps a wrong command line apart from the 1 that run, check and sweep
// return for a failure or books that don't hold.
int usageError(const QString& message)
{
    say(QStringLiteral("error: ") + message);
    std::fputs(Usage, stderr);
    return 2;
}

// One list serves run and sweep, so run accepts --label and --out without reading them. The lone
// flags are passed to parse() apart: sweep leaves out --no-check, which is therefore an unknown
// option there.
QStringList runOptions()
{
    return DatabaseOptionNames()
           + QStringList{QStringLiteral("--stations"),      QStringLiteral("--seconds"),      QStringLiteral("--operations"),
                         QStringLiteral("--folder"),        QStringLiteral("--seed"),         QStringLiteral("--think-ms"),
                         QStringLiteral("--month-seconds"), QStringLiteral("--restart-every"), QStringLiteral("--pg-data"),
                         QStringLiteral("--pg-ctl"),        QStringLiteral("--kill-every"),   QStringLiteral("--cancel-every"),
                         QStringLiteral("--lock-every"),    QStringLiteral("--lock-seconds"), QStringLiteral("--label"),
                         QStringLiteral("--out"),           QStringLiteral("--restarts"),     QStringLiteral("--kills")};
}

// The options of run (and sweep) into a configuration; "" when they hold.
QString readRunConfig(Options& o, RunConfig* c, bool sweep)
{
    QString error;
    if (!ReadDatabase(o, &c->database, &error))
        return error;
    qint64 n = 0;
    double d = 0;
    // For a sweep --stations is a list such as 1,4,16, which number() would refuse; sweep() reads
    // it itself.
    if (!sweep) {
        if (!o.number(QStringLiteral("--stations"), 1, 1, &n))
            return o.error();
        c->stations = int(n);
    }
    if (!o.decimal(QStringLiteral("--seconds"), 0, 0, &c->seconds) || !o.number(QStringLiteral("--operations"), 0, 0, &c->operations)
        || !o.number(QStringLiteral("--seed"), 1, 0, &n))
        return o.error();
    c->seed = quint64(n);
    // Both sides are equal when neither or both are above 0, and either case is an error.
    // "--seconds 600" alone compares true with false and passes.
    if ((c->seconds > 0) == (c->operations > 0))
        return QStringLiteral("give either --seconds or --operations");
    if (sweep && c->seconds <= 0)
        return QStringLiteral("sweep runs for --seconds");
    if (!o.decimal(QStringLiteral("--think-ms"), 100, 0, &c->thinkMs) || !o.decimal(QStringLiteral("--month-seconds"), 0, 0, &c->monthSeconds)
        || !o.decimal(QStringLiteral("--restart-every"), 0, 0, &c->faults.restartEvery)
        || !o.decimal(QStringLiteral("--kill-every"), 0, 0, &c->faults.killEvery)
        || !o.decimal(QStringLiteral("--cancel-every"), 0, 0, &c->faults.cancelEvery)
        || !o.decimal(QStringLiteral("--lock-every"), 0, 0, &c->faults.lockEvery)
        || !o.decimal(QStringLiteral("--lock-seconds"), 4, 1, &d))
        return o.error();
    qint64 restarts = 0, kills = 0;
    if (!o.number(QStringLiteral("--restarts"), 0, 0, &restarts) || !o.number(QStringLiteral("--kills"), 0, 0, &kills))
        return o.error();
    // Counts of faults are spread over the length of the run, and a run measured in operations has
    // no length known beforehand.
    if ((restarts > 0 || kills > 0) && c->seconds <= 0)
        return QStringLiteral("--restarts and --kills spread over a run of --seconds");
    c->faults.restarts = int(restarts);
    c->faults.kills = int(kills);
    c->faults.lockSeconds = d;
    c->faults.pgData = o.text(QStringLiteral("--pg-data"));
    c->faults.pgCtl = o.text(QStringLiteral("--pg-ctl"));
    // Made absolute so that the path means the same in a process with another working folder.
    c->folder = QFileInfo(o.text(QStringLiteral("--folder"))).absoluteFilePath();
    if (o.text(QStringLiteral("--folder")).isEmpty())
        return QStringLiteral("name the run's folder with --folder DIR");
    // Workstations are started from this same executable, through the station command in main().
    c->program = QCoreApplication::applicationFilePath();
    c->check = !o.has(QStringLiteral("--no-check"));
    // A sweep measures the saves: the month's posting, a job of its own that holds
    // every due asset while it runs, is left out unless its length is given.
    c->months = !o.has(QStringLiteral("--no-months")) && (!sweep || o.has(QStringLiteral("--month-seconds")));
    return QString();
}

// Returns 2 for a wrong command line, 1 when nothing ran or the result isn't clean, and 0
// otherwise. RunWorkload does the work; this only reads the options and reports.
int run(const QStringList& args)
{
    Options o;
    if (!o.parse(args, runOptions(), {QStringLiteral("--no-check"), QStringLiteral("--no-months")}))
        return usageError(o.error());
    RunConfig c;
    if (const QString error = readRunConfig(o, &c, false); !error.isEmpty())
        return usageError(error);
    const RunResult r = RunWorkload(c, say);
    // Without a start there are no figures to show, only the error. A run that did start can carry
    // an error as well, so that one is printed after the figures and the report.
    if (!r.started) {
        say(QStringLiteral("error: ") + r.error);
        return 1;
    }
    print(FormatFigures(r.figures));
    if (r.checked)
        print(FormatReport(r.report));
    if (!r.error.isEmpty())
        say(QStringLiteral("error: ") + r.error);
    print(QStringLiteral("journals, figures and the full check are in %1\n").arg(c.folder));
    return r.clean() ? 0 : 1;
}

// Checks the books against the folder of a run without playing any workstation, so a check can be
// repeated, or made after a run with --no-check. The exit code is 0 only when the report is clean.
int check(const QStringList& args)
{
    Options o;
    if (!o.parse(args, DatabaseOptionNames() + QStringList{QStringLiteral("--folder")}, {}))
        return usageError(o.error());
    ConnectionSettings db;
    QString error;
    if (!ReadDatabase(o, &db, &error))
        return usageError(error);
    ConnectionPtr conn = OpenDatabase(db, &error);
    if (!conn) {
        say(QStringLiteral("error: ") + error);
        return 1;
    }
    const CheckReport report = CheckRun(*conn, QFileInfo(o.text(QStringLiteral("--folder"))).absoluteFilePath());
    print(FormatReport(report));
    return report.clean() ? 0 : 1;
}

// One workstation as a process of its own. The command isn't listed in Usage, and its options are
// separate from those of run. The password isn't among the arguments DatabaseArguments writes;
// ReadDatabase takes it from PasswordVariable in the environment.
int station(const QStringList& args)
{
    Options o;
    if (!o.parse(args,
                 DatabaseOptionNames()
                     + QStringList{QStringLiteral("--index"), QStringLiteral("--incarnation"), QStringLiteral("--folder"),
                                   QStringLiteral("--seed"), QStringLiteral("--run-start"), QStringLiteral("--until"),
                                   QStringLiteral("--operations"), QStringLiteral("--think-ms"), QStringLiteral("--month-seconds")},
                 {}))
        return usageError(o.error());
    StationConfig c;
    QString error;
    if (!ReadDatabase(o, &c.database, &error))
        return usageError(error);
    qint64 n = 0;
    // The numbers are read through n and then narrowed, because number() writes 64 bits. The
    // defaults, 0 here and 1 for the incarnation, let a workstation be started without them.
    if (!o.number(QStringLiteral("--index"), 0, 0, &n))
        return usageError(o.error());
    c.index = int(n);
    if (!o.number(QStringLiteral("--incarnation"), 1, 1, &n))
        return usageError(o.error());
    c.incarnation = int(n);
    if (!o.number(QStringLiteral("--seed"), 1, 0, &n))
        return usageError(o.error());
    c.seed = quint64(n);
    if (!o.number(QStringLiteral("--run-start"), 0, 0, &c.runStart) || !o.number(QStringLiteral("--until"), 0, 0, &c.until)
        || !o.number(QStringLiteral("--operations"), 0, 0, &c.operations)
        || !o.decimal(QStringLiteral("--think-ms"), 100, 0, &c.thinkMs)
        || !o.decimal(QStringLiteral("--month-seconds"), 0, 0, &c.monthSeconds))
        return usageError(o.error());
    c.folder = o.text(QStringLiteral("--folder"));
    // 0 means that no start was given, so the run counts from now. A value that is passed in must
    // be in the unit of NowMicros().
    if (c.runStart == 0)
        c.runStart = NowMicros();
    return RunStation(c);
}

// Takes all the database options so that ReadDatabase can be used, then turns away a server. In
// that case ReadDatabase has succeeded and error is empty, which is why the message is chosen by
// that.
int holdLock(const QStringList& args)
{
    Options o;
    if (!o.parse(args, DatabaseOptionNames() + QStringList{QStringLiteral("--seconds")}, {}))
        return usageError(o.error());
    ConnectionSettings db;
    QString error;
    double seconds = 0;
    if (!ReadDatabase(o, &db, &error) || db.engine != Engine::Sqlite)
        return usageError(error.isEmpty() ? QStringLiteral("hold-lock needs --sqlite FILE") : error);
    if (!o.decimal(QStringLiteral("--seconds"), 3, 0, &seconds))
        return usageError(o.error());
    if (!HoldWriteLock(db, seconds, &error)) {
        say(QStringLiteral("error: ") + error);
        return 1;
    }
    return 0;
}

// The cores this process may run on (taskset narrows them).
int usableCores()
{
    // The fixed cpu_set_t has room for 1024 processors. On a kernel set up for more the call can
    // fail, and the count then comes from Qt.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return int(QThread::idealThreadCount());
    return CPU_COUNT(&set);
}

// One throughput figure per number of workstations, each on a fresh copy of the
// database, as rows of the benchmark summary.
int sweep(const QStringList& args)
{
    // Works in three steps: read all options, run every point, write the rows. Wrong arguments
    // thus cost no run, and the rows wait for the last point because they compare with the run of
    // 1 workstation, which may stand anywhere in the list. A return from within the loop leaves
    // the output file untouched.
    Options o;
    if (!o.parse(args, runOptions(), {QStringLiteral("--no-months")}))
        return usageError(o.error());
    RunConfig base;
    if (const QString error = readRunConfig(o, &base, true); !error.isEmpty())
        return usageError(error);
    // "1,4,16" gives three runs in that order. An empty part, as in "1,,4", isn't a number and is
    // refused.
    QList<int> counts;
    for (const QString& part : o.text(QStringLiteral("--stations"), QStringLiteral("1")).split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 1)
            return usageError(QStringLiteral("--stations takes a list of numbers of workstations, as 1,4,16"));
        counts << n;
    }
    const QString label = o.text(QStringLiteral("--label"), QStringLiteral("database"));
    const QString outPath = o.text(QStringLiteral("--out"));
    if (outPath.isEmpty())
        return usageError(QStringLiteral("sweep writes its rows to --out FILE"));
    const bool pg = base.database.engine == Engine::Postgres;
    const QString engine = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    struct Point {
        int n;
        Figures f;
    };
    std::vector<Point> points;
    bool clean = true;
    for (const int n : counts) {
        // Each point starts from the configuration as read, so nothing set for one point carries
        // over to the next. With label "demo" and 4 workstations the folder is demo-4 inside the
        // sweep's folder.
        RunConfig c = base;
        c.stations = n;
        c.folder = QDir(base.folder).filePath(QStringLiteral("%1-%2").arg(label).arg(n));
        QString error;
        QString scratch;
        if (pg) {
            // The copy is named after its source and the count: "books" with 16 workstations gives
            // books_wl16. The run connects under the name PostgresDatabaseName makes of it, while
            // creating and dropping take the plain scratch name.
            ConnectionSettings server = base.database;
            scratch = QStringLiteral("%1_wl%2").arg(base.database.database).arg(n);
            if (!dbsetup::CreatePostgresDatabase(server, scratch, &error, base.database.database)) {
                say(QStringLiteral("error: cannot copy %1: %2").arg(base.database.database, error));
                return 1;
            }
            c.database.database = dbsetup::PostgresDatabaseName(scratch);
        } else {
            QDir().mkpath(c.folder);
            // The copy lies beside the point's folder, as demo-4.dat next to demo-4, because a run
            // empties its folder and would take the database with it. Making the folder also makes
            // the parent that the copy needs.
            scratch = c.folder + QStringLiteral(".dat");
            // QFile::copy doesn't overwrite, so a copy left by an earlier sweep would make it
            // fail.
            QFile::remove(scratch);
            if (!QFile::copy(base.database.sqliteFile, scratch)) {
                say(QStringLiteral("error: cannot copy %1 to %2").arg(base.database.sqliteFile, scratch));
                return 1;
            }
            c.database.sqliteFile = scratch;
        }
        say(QStringLiteral("%1 %2: %3 workstations for %4 s").arg(engine, label).arg(n).arg(c.seconds));
        const RunResult r = RunWorkload(c, say);
        // The copy is removed before the result is looked at, so a run that didn't start leaves
        // none behind either. The original database is only copied from.
        if (pg)
            dbsetup::DropPostgresDatabase(base.database, scratch, nullptr);
        else
            QFile::remove(scratch);
        if (!r.started) {
            say(QStringLiteral("error: ") + r.error);
            return 1;
        }
        print(FormatFigures(r.figures));
        // A failed check doesn't end the sweep: the point is kept and gets its rows, and only the
        // exit code turns to 1.
        if (r.checked && !r.report.clean()) {
            print(FormatReport(r.report));
            clean = false;
        }
        points.push_back({n, r.figures});
    }
    // The rows: program, case, time, baseline, ratio, target, verdict.
    QFile out(outPath);
    // Opened for appending, so rows of earlier sweeps in the same file stay and a missing file is
    // created.
    if (!out.open(QIODevice::Append)) {
        say(QStringLiteral("error: cannot write %1: %2").arg(outPath, out.errorString()));
        return 1;
    }
    const int cores = usableCores();
    // Points into the vector, which must not grow from here on. It stays null when the list had no
    // 1, and the rows then carry no comparison.
    const Figures* one = nullptr;
    for (const Point& p : points)
        if (p.n == 1)
            one = &p.f;
    QByteArray rows;
    // Adds one line of seven fields separated by tabs. The six texts are put in by a single arg()
    // call, so a percent sign inside the name isn't taken for a place to fill.
    const auto row = [&rows](const QString& name, const QString& time, const QString& baseline, const QString& ratio,
                             const QString& target, const QString& verdict) {
        rows += QStringLiteral("workload\t%1\t%2\t%3\t%4\t%5\t%6\n").arg(name, time, baseline, ratio, target, verdict).toUtf8();
    };
    const auto rate = [](double r) { return QStringLiteral("%1/s").arg(r, 0, 'f', 1); };
    const auto ms = [](double v) { return QStringLiteral("%1 ms").arg(v, 0, 'f', 1); };
    // First pass: one row for each point, with the verdict "noted" whatever the figures are.
    for (const Point& p : points) {
        // The refusal rate is a fraction: 0.025 is shown as 2.5 %. The last percent sign has no
        // digit after it, so arg() leaves it in the text.
        const QString name = QStringLiteral("%1 %2: %3 workstations, saves/s (refused %4 %)")
                                 .arg(engine, label)
                                 .arg(p.n)
                                 .arg(p.f.refusalRate * 100, 0, 'f', 1);
        // The point of 1 workstation isn't compared with itself, and a base rate of 0 would be a
        // division by zero; in both cases the columns hold "-". With 40 saves/s for one and 260
        // for sixteen the row shows 6.50x.
        const bool ratio = one && p.n != 1 && one->savesPerSecond > 0;
        row(name, rate(p.f.savesPerSecond), ratio ? rate(one->savesPerSecond) : QStringLiteral("-"),
            ratio ? QStringLiteral("%1x").arg(p.f.savesPerSecond / one->savesPerSecond, 0, 'f', 2) : QStringLiteral("-"),
            QStringLiteral("-"), QStringLiteral("noted"));
    }
    // Second pass: the rows with a target, which exist only for PostgreSQL at 16 and 32
    // workstations. Both divide by a figure of the single workstation, so without a base, or with
    // a zero in it, none is written. The condition doesn't depend on the point, hence the break.
    for (const Point& p : points) {
        if (!one || one->savesPerSecond <= 0 || one->waitP99Ms <= 0)
            break;
        if (pg && p.n == 16) {
            // For example, 270 saves/s against 30 is 9.00x: "met" with 16 cores or more, but
            // "noted" with 8. The cores counted are those left to this process, so narrowing them
            // with taskset changes the verdict.
            const double x = p.f.savesPerSecond / one->savesPerSecond;
            // The target holds on a machine of at least 16 cores; on fewer it is noted.
            const QString verdict = cores < 16 ? QStringLiteral("noted") : x >= 8 ? QStringLiteral("met") : QStringLiteral("missed");
            row(QStringLiteral("%1 %2: 16 vs 1 workstations (%3 cores)").arg(engine, label).arg(cores), rate(p.f.savesPerSecond),
                rate(one->savesPerSecond), QStringLiteral("%1x").arg(x, 0, 'f', 2), QStringLiteral(">= 8x on 16 cores"), verdict);
        }
        if (pg && p.n == 32) {
            // Here less is better: 96 ms against 12 ms is 8.00x and within the limit, 150 ms is
            // 12.50x and missed. The number of cores plays no part in this verdict.
            const double x = p.f.waitP99Ms / one->waitP99Ms;
            row(QStringLiteral("%1 %2: p99 wait of a save, 32 vs 1 workstations").arg(engine, label), ms(p.f.waitP99Ms),
                ms(one->waitP99Ms), QStringLiteral("%1x").arg(x, 0, 'f', 2), QStringLiteral("<= 10x"),
                x <= 10 ? QStringLiteral("met") : QStringLiteral("missed"));
        }
    }
    // All rows go out in one write. QFile buffers, so a full disk may show only at the flush;
    // without it the error would pass unseen when the file closes.
    if (out.write(rows) != rows.size() || !out.flush()) {
        say(QStringLiteral("error: cannot write %1: %2").arg(outPath, out.errorString()));
        return 1;
    }
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the arguments are read and before readRunConfig asks for the path of the
    // executable.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Drops the program's own name. The command is taken off next, so each command's parse() sees
    // nothing but its options.
    args.removeFirst();
    if (args.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("run"))
        return run(args);
    if (command == QLatin1String("check"))
        return check(args);
    if (command == QLatin1String("sweep"))
        return sweep(args);
    if (command == QLatin1String("station"))
        return station(args);
    if (command == QLatin1String("hold-lock"))
        return holdLock(args);
    // Help that was asked for goes to stdout and succeeds, unlike the same text after a wrong
    // command line.
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    return usageError(QStringLiteral("unknown command %1").arg(command));
}
