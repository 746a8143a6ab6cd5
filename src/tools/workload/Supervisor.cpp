// A working day of many workstations at once (see Supervisor.h).
#include "tools/workload/Supervisor.h"

#include "tools/workload/Baseline.h"
#include "tools/workload/Journal.h"
#include "tools/workload/WorkloadOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a whole simulated day: it checks the options, takes a baseline, starts one process per
// workstation and watches them until the deadline or until their operations are done. Meanwhile it
// kills workstations and, from separate threads, restarts the server, cancels statements or holds
// a write lock, noting each fault in the run journal. At the end it stops the processes, joins the
// threads, and only then reads the journals to compute figures and, if asked, check the books.
// Process state lives in one vector under stationsMutex_, and the random generator shared by the
// threads under rngMutex_.
extern char** environ;

namespace temvora::workload {

namespace {

using Say = std::function<void(const QString&)>;

// Starts a program with its output appended to a log file; -1 when it cannot.
pid_t spawn(const QStringList& args, const QString& log, const QStringList& extraEnvironment = {})
{
    // argv and envp hold bare pointers into these arrays, so both must be completely filled before
    // pointers are taken and must live until posix_spawnp returns.
    std::vector<QByteArray> argBytes, envBytes;
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e)
        envBytes.emplace_back(*e);
    for (const QString& e : extraEnvironment)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    // The exec family finds the end of argv and envp by a null pointer, so each list needs one as
    // its last element.
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray logName = QFile::encodeName(log);
    // O_APPEND lets a restarted workstation go on in the log of its predecessor instead of wiping
    // it.
    posix_spawn_file_actions_addopen(&actions, 1, logName.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added. Descriptor 1 must already be the log here,
    // otherwise stderr would follow the parent's stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // The p variant looks the program up in PATH, which runuser and sudo rely on. It returns the
    // error number directly, so rc is tested and not errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs a command to its end; its exit code, or -1.
int runCommand(const QStringList& args, const QString& log)
{
    const pid_t pid = spawn(args, log);
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A path given by the user wins and is taken as it stands, then comes PATH, then the versioned
// folders under /usr/lib/postgresql. An empty result means none was found, and prepare() then
// refuses a run with restarts.
QString findPgCtl(const QString& given)
{
    if (!given.isEmpty())
        return given;
    for (const QString& dir : QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable())
            return dir + QStringLiteral("/pg_ctl");
    // Names come in descending order, so 16 is tried before 15.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(v);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

// pg_ctl as the owner of the data folder, as an administrator runs it (the
// server refuses to run as root): through runuser for root, sudo for another user.
QStringList asDataOwner(const QString& pgData, const QStringList& command)
{
    struct stat st {};
    // If the folder cannot be examined, or already belongs to this user, the command runs
    // unchanged and any trouble shows in its exit code.
    if (::stat(QFile::encodeName(pgData).constData(), &st) != 0 || st.st_uid == ::getuid())
        return command;
    const passwd* pw = getpwuid(st.st_uid);
    if (!pw)
        return command;
    const QString owner = QString::fromLocal8Bit(pw->pw_name);
    // The -- ends runuser's own options, so that the -D and -m which follow reach pg_ctl.
    if (::getuid() == 0)
        return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), owner, QStringLiteral("--")} + command;
    // With -n sudo fails at once instead of asking for a password, which nobody could type because
    // stdin is /dev/null.
    return QStringList{QStringLiteral("sudo"), QStringLiteral("-n"), QStringLiteral("-u"), owner} + command;
}

// State of one workstation across all its processes. A pid of -1 means no process is running.
// start() clears the kill marks and restartAt for each new process, while incarnation keeps
// counting. A finished workstation has no restartAt and so stays down.
struct Workstation {
    pid_t pid = -1;
    int incarnation = 0;
    bool finished = false;      // ended by itself (its operations done)
    bool killedByRun = false;   // the run sent the kill now under way
    qint64 restartAt = 0;       // microseconds; 0: none due
    qint64 insideAskedAt = 0;   // SIGUSR1 sent, the kill inside a save still to come
};

// Holds one run from set-up to report. The supervising thread starts, kills and reaps the
// workstations, while up to three more threads make the other faults. stationsMutex_ may be held
// while rngMutex_ is taken, as killOne() and noteDeath() do, so the reverse order must not be
// introduced.
class Day {
public:
    // The xor gives this generator another starting value than the seed handed to the
    // workstations. Threads draw from it in whatever order they arrive, so the same seed does not
    // promise the same fault times.
    Day(const RunConfig& c, const Say& say) : c_(c), say_(say), rng_(c.seed ^ 0x5eedULL) {}

    RunResult run()
    {
        // When prepare() fails, started stays false and no workstation has run. An error with
        // started true comes from reading the journals or from opening the database for the check.
        RunResult result;
        if (!prepare(&result.error))
            return result;
        result.started = true;
        startAll();
        std::thread restarts, cancels, locks;
        if (c_.faults.restartEvery > 0)
            restarts = std::thread([this] { restartLoop(); });
        if (c_.faults.cancelEvery > 0)
            cancels = std::thread([this] { cancelLoop(); });
        if (c_.faults.lockEvery > 0)
            locks = std::thread([this] { lockLoop(); });
        superviseUntilDone();
        // Set before stopAll(), so that noteDeath() plans no more restarts and the fault threads
        // leave sleepUntil().
        stopping_ = true;
        stopAll();
        // The fault threads use this object and write to journal_, so they must end before the
        // journal is read back. A thread whose fault is switched off was never started and is not
        // joinable.
        for (std::thread* t : {&restarts, &cancels, &locks})
            if (t->joinable())
                t->join();
        Entry window;
        window.kind = EntryKind::Window;
        window.t0 = started_;
        // Taken after the last workstation has ended, so the window also covers operations
        // finished during the shutdown.
        window.t1 = NowMicros();
        window.extra = ExtraText({{QStringLiteral("stations"), QString::number(c_.stations)},
                                  {QStringLiteral("seed"), QString::number(c_.seed)}});
        journal_.write(window);

        std::vector<Entry> entries, run;
        QString error;
        if (!ReadStationJournals(c_.folder, &entries, &error) || !ReadJournal(RunJournalPath(c_.folder), &run, &error)) {
            result.error = error;
            return result;
        }
        result.figures = ComputeFigures(entries, run);
        // Written before the check, so the figures remain even if the database cannot be opened
        // for it.
        writeFile(QStringLiteral("figures.tsv"), FiguresTable(result.figures));
        if (c_.check) {
            say_(QStringLiteral("checking the books"));
            ConnectionPtr conn = openPatiently(&error);
            if (!conn) {
                result.error = error;
                return result;
            }
            result.report = CheckRun(*conn, c_.folder);
            result.checked = true;
            conn.reset();
            Connection::closeAll();
            writeFile(QStringLiteral("check.txt"), FormatReport(result.report, 1000000));
        }
        return result;
    }

private:
    // --- set-up -------------------------------------------------------------------------
    bool prepare(QString* error)
    {
        // A number of faults is spread evenly over the run, each at a moment near its turn.
        if (c_.seconds > 0 && c_.faults.restarts > 0)
            c_.faults.restartEvery = c_.seconds / (c_.faults.restarts + 1);
        // Dividing by one more than the count leaves a spare interval at the end: 5 kills in 600
        // seconds give one about every 100 seconds. The result replaces any interval set in the
        // options.
        if (c_.seconds > 0 && c_.faults.kills > 0)
            c_.faults.killEvery = c_.seconds / (c_.faults.kills + 1);
        QDir dir(c_.folder);
        // An existing but empty folder is accepted. Anything in it stops the run, so the journals
        // of two runs cannot mix.
        if (dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            *error = QStringLiteral("the run folder %1 is not empty").arg(c_.folder);
            return false;
        }
        if (!QDir().mkpath(dir.filePath(QStringLiteral("months"))) || !QDir().mkpath(dir.filePath(QStringLiteral("logs")))) {
            *error = QStringLiteral("cannot make the run folder %1").arg(c_.folder);
            return false;
        }
        QFile::setPermissions(c_.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!journal_.open(RunJournalPath(c_.folder), error))
            return false;
        if (c_.faults.restartEvery > 0) {
            pgCtl_ = findPgCtl(c_.faults.pgCtl);
            // Checked here, before the baseline is taken and any workstation started, so an
            // impossible combination of options costs nothing.
            if (c_.database.engine != Engine::Postgres || c_.faults.pgData.isEmpty() || pgCtl_.isEmpty()) {
                *error = QStringLiteral("server restarts need a PostgreSQL database, --pg-data and pg_ctl");
                return false;
            }
        }
        if (c_.faults.cancelEvery > 0 && c_.database.engine != Engine::Postgres) {
            *error = QStringLiteral("cancelled statements need a PostgreSQL database");
            return false;
        }
        if (c_.faults.lockEvery > 0 && c_.database.engine != Engine::Sqlite) {
            *error = QStringLiteral("a held write lock needs a SQLite database");
            return false;
        }
        say_(QStringLiteral("taking the baseline of the database"));
        ConnectionPtr conn = OpenDatabase(c_.database, error);
        if (!conn)
            return false;
        // A server that answers a commit before its journal is written loses the
        // last acknowledged saves when it is stopped at once: restarting it would
        // only show that, not anything of the program.
        if (c_.faults.restartEvery > 0
            && conn->scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString() == QLatin1String("off")) {
            *error = QStringLiteral("the server runs with synchronous_commit off, so a restart loses commits it acknowledged; "
                                    "start it with synchronous_commit on for a run with restarts");
            return false;
        }
        // Must come before startAll(), while no workstation of this run has changed anything yet.
        if (!TakeBaseline(*conn, dir.filePath(QLatin1String(BaselineFileName)), error))
            return false;
        conn.reset();
        Connection::closeAll();
        // The vector keeps this size for the whole run, so references to its elements stay valid.
        stations_.resize(size_t(c_.stations));
        // Every incarnation gets this same value as --run-start, so a restarted workstation counts
        // time from the start of the run and not from its own.
        started_ = NowMicros();
        if (c_.seconds > 0)
            deadline_ = started_ + qint64(c_.seconds * 1e6);
        // No postings when months are off. Otherwise the given length counts, or else a third of
        // the run: 900 seconds make months of 300. With neither length nor duration it is 0, which
        // also means no postings.
        monthSeconds_ = !c_.months ? 0 : c_.monthSeconds > 0 ? c_.monthSeconds : c_.seconds > 0 ? c_.seconds / 3 : 0;
        nextKill_ = c_.faults.killEvery > 0 ? started_ + jittered(c_.faults.killEvery) : 0;
        return true;
    }

    // Takes seconds and returns microseconds. For 100 seconds the result lies between 85 and 115
    // seconds when a number of restarts or kills is set, otherwise between 60 and 140. The narrow
    // spread then applies to every kind of fault, not just the counted one.
    qint64 jittered(double seconds)
    {
        // Counted faults keep near their turns, so that all of them fall inside the run.
        const double spread = c_.faults.restarts > 0 || c_.faults.kills > 0 ? 0.15 : 0.4;
        std::uniform_real_distribution<double> d(1 - spread, 1 + spread);
        std::lock_guard lock(rngMutex_);
        return qint64(seconds * d(rng_) * 1e6);
    }

    // Gives 0 to n - 1. n must be at least 1, since the distribution is undefined for an empty
    // range; killOne() returns before calling it when nothing is running.
    int randomBelow(int n)
    {
        std::lock_guard lock(rngMutex_);
        return std::uniform_int_distribution<int>(0, n - 1)(rng_);
    }

    void writeFile(const QString& name, const QString& text)
    {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves no half file under the final name. The failure is reported but does not fail the
        // run.
        QSaveFile f(QDir(c_.folder).filePath(name));
        const QByteArray bytes = text.toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            say_(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()));
    }

    ConnectionPtr openPatiently(QString* error)
    {
        // Sixty tries with half a second between them give a server still recovering from a
        // restart at least 30 seconds to accept connections.
        for (int attempt = 0; attempt < 60; ++attempt) {
            ConnectionPtr conn = OpenDatabase(c_.database, error);
            if (conn)
                return conn;
            QThread::msleep(500);
        }
        return nullptr;
    }

    // --- the workstations ---------------------------------------------------------------
    void start(int index)
    {
        // The caller must not hold stationsMutex_: it is locked below and is not recursive.
        Workstation& w = stations_[size_t(index)];
        // Counted up from 0 before use, so the first process is incarnation 1.
        ++w.incarnation;
        QStringList args{c_.program, QStringLiteral("station"), QStringLiteral("--index"), QString::number(index),
                         QStringLiteral("--incarnation"), QString::number(w.incarnation), QStringLiteral("--folder"),
                         c_.folder, QStringLiteral("--seed"), QString::number(c_.seed), QStringLiteral("--run-start"),
                         QString::number(started_), QStringLiteral("--think-ms"), QString::number(c_.thinkMs),
                         QStringLiteral("--month-seconds"), QString::number(monthSeconds_)};
        // The deadline is an absolute time, so a restarted workstation gets only what is left of
        // the run.
        if (deadline_ > 0)
            args << QStringLiteral("--until") << QString::number(deadline_);
        if (c_.operations > 0)
            args << QStringLiteral("--operations") << QString::number(c_.operations);
        args += DatabaseArguments(c_.database);
        // The password is handed over in the environment, because other users of the machine can
        // usually read a process's arguments.
        const QStringList env{QString::fromLatin1(PasswordVariable) + QLatin1Char('=') + c_.database.password,
                              QStringLiteral("QT_QPA_PLATFORM=offscreen")};
        // The number is padded to two digits: workstation 3 writes to station-03.log.
        const QString log = QDir(c_.folder).filePath(QStringLiteral("logs/station-%1.log").arg(index, 2, 10, QLatin1Char('0')));
        std::lock_guard lock(stationsMutex_);
        w.pid = spawn(args, log, env);
        w.killedByRun = false;
        w.insideAskedAt = 0;
        w.restartAt = 0;
        if (w.pid < 0)
            say_(QStringLiteral("cannot start workstation %1").arg(index));
    }

    void startAll()
    {
        say_(QStringLiteral("starting %1 workstations").arg(c_.stations));
        for (int i = 0; i < c_.stations; ++i)
            start(i);
    }

    // Called by reap() with stationsMutex_ held, so it must not lock it again. It journals the
    // death and, unless the run is stopping or the process ended normally, plans a new start half
    // a second plus about one second later.
    void noteDeath(int index, int status)
    {
        Workstation& w = stations_[size_t(index)];
        QString how;
        // A SIGKILL counts as killed only when the run asked for it. One from elsewhere, such as
        // the kernel running out of memory, is recorded as a crash.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && (w.killedByRun || w.insideAskedAt > 0))
            how = QStringLiteral("killed");
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            how = QStringLiteral("ended");
        else
            how = QStringLiteral("crashed");
        Entry d;
        d.kind = EntryKind::Died;
        d.station = index;
        d.op = QString::number(w.incarnation);
        d.t0 = d.t1 = NowMicros();
        d.extra = ExtraText({{QStringLiteral("how"), how},
                             {QStringLiteral("status"), WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                                                              : QStringLiteral("exit %1").arg(WEXITSTATUS(status))}});
        journal_.write(d);
        if (how == QLatin1String("crashed"))
            say_(QStringLiteral("workstation %1 crashed (%2); see its log").arg(index).arg(d.value(QStringLiteral("status"))));
        w.pid = -1;
        if (stopping_)
            return;
        if (how == QLatin1String("ended")) {
            // Only a run with an operation count lets a workstation finish. In a run limited by
            // time alone, an exit with code 0 before the deadline leads to another start.
            w.finished = c_.operations > 0;
            if (!w.finished && deadline_ > 0 && NowMicros() < deadline_)
                w.restartAt = NowMicros() + 500000; // it could not work yet (no connection): again
            return;
        }
        // A killed or crashed workstation is started again, as its clerk would.
        w.restartAt = NowMicros() + 500000 + jittered(1.0);
    }

    // Collects the processes that have ended without waiting for the others, so its callers keep
    // their 20 ms rhythm. It locks stationsMutex_ itself, so call it without that lock.
    void reap()
    {
        for (;;) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0)
                return;
            std::lock_guard lock(stationsMutex_);
            for (size_t i = 0; i < stations_.size(); ++i)
                if (stations_[i].pid == pid) {
                    noteDeath(int(i), status);
                    break;
                }
        }
    }

    // Ends a run that has no deadline; with one, superviseUntilDone() goes by the clock.
    bool allFinished()
    {
        std::lock_guard lock(stationsMutex_);
        return std::all_of(stations_.begin(), stations_.end(), [](const Workstation& w) { return w.finished && w.pid < 0; });
    }

    void killOne()
    {
        std::lock_guard lock(stationsMutex_);
        std::vector<int> running;
        // Workstations already told to die are passed over, so each process is chosen at most
        // once.
        for (size_t i = 0; i < stations_.size(); ++i)
            if (stations_[i].pid > 0 && !stations_[i].killedByRun && stations_[i].insideAskedAt == 0)
                running.push_back(int(i));
        if (running.empty())
            return;
        const int index = running[size_t(randomBelow(int(running.size())))];
        Workstation& w = stations_[size_t(index)];
        Entry k;
        k.kind = EntryKind::Kill;
        k.station = index;
        k.op = QString::number(w.incarnation);
        k.t0 = k.t1 = NowMicros();
        // Half the kills land inside a save's transaction: the workstation is told
        // to die there, at a row of its next save.
        if (randomBelow(2) == 0) {
            // Marks the death to come as wanted, so noteDeath() calls it killed, and starts the 15
            // second wait after which superviseUntilDone() kills the process outright.
            w.insideAskedAt = k.t0;
            ::kill(w.pid, SIGUSR1);
            k.extra = ExtraText({{QStringLiteral("where"), QStringLiteral("inside")}});
        } else {
            w.killedByRun = true;
            ::kill(w.pid, SIGKILL);
            k.extra = ExtraText({{QStringLiteral("where"), QStringLiteral("outside")}});
        }
        journal_.write(k);
    }

    void superviseUntilDone()
    {
        for (;;) {
            reap();
            const qint64 now = NowMicros();
            if (deadline_ > 0 && now >= deadline_)
                return;
            if (deadline_ == 0 && allFinished())
                return;
            if (nextKill_ > 0 && now >= nextKill_) {
                killOne();
                ++killsDone_;
                // A turn counts even if no workstation was running. The next is measured from now,
                // and 0 switches kills off once the wanted number is reached; without a number
                // they go on.
                nextKill_ = c_.faults.kills > 0 && killsDone_ >= c_.faults.kills ? 0 : now + jittered(c_.faults.killEvery);
            }
            // Due workstations are gathered under the lock and started after it is released,
            // because start() takes the same lock.
            std::vector<int> due;
            {
                std::lock_guard lock(stationsMutex_);
                for (size_t i = 0; i < stations_.size(); ++i) {
                    Workstation& w = stations_[i];
                    // One told to die inside a save that finds no save for a while is killed where it is.
                    if (w.pid > 0 && w.insideAskedAt > 0 && now - w.insideAskedAt > 15000000 && !w.killedByRun) {
                        w.killedByRun = true;
                        ::kill(w.pid, SIGKILL);
                    }
                    if (w.pid < 0 && w.restartAt > 0 && now >= w.restartAt)
                        due.push_back(int(i));
                }
            }
            for (int i : due)
                start(i);
            QThread::msleep(20);
        }
    }

    void stopAll()
    {
        say_(QStringLiteral("stopping the workstations"));
        {
            std::lock_guard lock(stationsMutex_);
            for (Workstation& w : stations_)
                if (w.pid > 0)
                    ::kill(w.pid, SIGTERM);
        }
        // SIGTERM lets the operation under way finish, so workstations get 180 seconds before they
        // are killed.
        const qint64 giveUp = NowMicros() + 180000000;
        for (;;) {
            reap();
            bool any = false;
            {
                std::lock_guard lock(stationsMutex_);
                for (Workstation& w : stations_)
                    any |= w.pid > 0;
            }
            if (!any)
                return;
            if (NowMicros() > giveUp) {
                std::lock_guard lock(stationsMutex_);
                for (Workstation& w : stations_)
                    if (w.pid > 0) {
                        // Makes noteDeath() record this as a kill and not a crash. The loop goes
                        // on until reap() has collected the process.
                        w.killedByRun = true;
                        ::kill(w.pid, SIGKILL);
                    }
            }
            QThread::msleep(20);
        }
    }

    // Sleeps until the time or the end of the run; false at the end.
    bool sleepUntil(qint64 when)
    {
        // Sleeps in steps of 20 ms, so a long wait between faults does not hold up the join at the
        // end of the run.
        while (!stopping_) {
            if (NowMicros() >= when)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // --- the faults -----------------------------------------------------------------------------
    void restartLoop()
    {
        const QString log = QDir(c_.folder).filePath(QStringLiteral("logs/server.log"));
        // pg_ctl opens this file as the owner of the data folder, who may have no access to the
        // run folder. The other log is opened by this process before the user changes.
        const QString serverLog = QDir(c_.faults.pgData).filePath(QStringLiteral("workload-server.log"));
        // A restart count of 0 means no limit. Each wait starts after the previous restart is
        // over, so restarts never overlap.
        for (int done = 0; (c_.faults.restarts == 0 || done < c_.faults.restarts)
                           && sleepUntil(NowMicros() + jittered(c_.faults.restartEvery));
             ++done) {
            if (deadline_ > 0 && NowMicros() > deadline_ - 3000000)
                break; // no restart in the last moments: the run ends with the server up
            Entry x;
            x.kind = EntryKind::Restart;
            x.t0 = NowMicros();
            // Immediate mode stops the server without a checkpoint, so it must recover from its
            // write-ahead log at the next start, as after a power cut.
            const int stopped = runCommand(asDataOwner(c_.faults.pgData, {pgCtl_, QStringLiteral("-D"), c_.faults.pgData,
                                                                          QStringLiteral("-m"), QStringLiteral("immediate"),
                                                                          QStringLiteral("stop")}),
                                           log);
            // The server stays down for 1 to 3 seconds, so workstations meet refused connections
            // as well as broken ones.
            QThread::msleep(1000 + randomBelow(2000));
            // "restart" starts a stopped server with the options it last ran with.
            int startedCode = -1;
            // Each try waits up to 120 seconds for the server to be ready, and up to five are
            // made, since the rest of the run depends on it.
            for (int attempt = 0; attempt < 5 && startedCode != 0; ++attempt)
                startedCode = runCommand(asDataOwner(c_.faults.pgData, {pgCtl_, QStringLiteral("-D"), c_.faults.pgData,
                                                                        QStringLiteral("-l"), serverLog, QStringLiteral("-w"),
                                                                        QStringLiteral("-t"), QStringLiteral("120"),
                                                                        QStringLiteral("restart")}),
                                         log);
            x.t1 = NowMicros();
            x.extra = ExtraText({{QStringLiteral("stop"), QString::number(stopped)}, {QStringLiteral("start"), QString::number(startedCode)}});
            journal_.write(x);
            if (startedCode != 0)
                say_(QStringLiteral("the server did not start again (pg_ctl %1); see %2").arg(startedCode).arg(log));
        }
    }

    void cancelLoop()
    {
        QString error;
        ConnectionPtr conn;
        // The connection is opened at the first turn and kept. If it cannot be opened, this turn
        // is skipped and the next tries again.
        while (sleepUntil(NowMicros() + jittered(c_.faults.cancelEvery))) {
            if (!conn)
                conn = OpenDatabase(c_.database, &error);
            if (!conn)
                continue;
            // Picks one random session of this database that is executing a statement, never its
            // own. Only the statement is cancelled; the session stays connected. With all sessions
            // idle no row comes back and 0 is journaled.
            const Recordset rs = conn->query(QStringLiteral(
                "SELECT pg_cancel_backend(pid) FROM (SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                "AND pid <> pg_backend_pid() AND state = 'active' ORDER BY random() LIMIT 1) a"));
            Entry c;
            c.kind = EntryKind::Cancel;
            c.t0 = c.t1 = NowMicros();
            c.extra = ExtraText({{QStringLiteral("cancelled"), QString::number(rs.isOpen() ? rs.recordCount() : 0)}});
            journal_.write(c);
        }
        conn.reset();
    }

    void lockLoop()
    {
        while (sleepUntil(NowMicros() + jittered(c_.faults.lockEvery))) {
            // Between 0.5 and 0.99 of the configured length, but at least one second: 10 gives 5.0
            // to 9.9 seconds.
            const double seconds = std::max(1.0, c_.faults.lockSeconds * (0.5 + randomBelow(50) / 100.0));
            const QString log = QDir(c_.folder).filePath(QStringLiteral("logs/lock.log"));
            Entry h;
            h.kind = EntryKind::Lock;
            h.t0 = NowMicros();
            // The lock is held by a separate process with its own connection, so workstations meet
            // it as they would another program's. The call returns only when that process has
            // ended, so two locks never overlap.
            const int code = runCommand({c_.program, QStringLiteral("hold-lock"), QStringLiteral("--seconds"),
                                         QString::number(seconds), QStringLiteral("--sqlite"), c_.database.sqliteFile},
                                        log);
            h.t1 = NowMicros();
            h.extra = ExtraText({{QStringLiteral("exit"), QString::number(code)}});
            journal_.write(h);
        }
    }

    // A copy, because prepare() fills in the fault intervals it works out from the counts.
    RunConfig c_;
    // Called from the restart thread as well as the supervising one, so the callback must cope
    // with both.
    Say say_;
    std::mt19937_64 rng_;
    std::mutex rngMutex_, stationsMutex_;
    JournalWriter journal_;
    std::vector<Workstation> stations_;
    std::atomic<bool> stopping_{false};
    // Microseconds, with 0 in deadline_ for no deadline and in nextKill_ for no kill due. started_
    // and deadline_ are set in prepare(), before the fault threads start, and do not change
    // afterwards, so those threads read them without a lock.
    qint64 started_ = 0, deadline_ = 0, nextKill_ = 0;
    int killsDone_ = 0;
    double monthSeconds_ = 0;
    QString pgCtl_;
};

} // namespace

// Blocks until the run is over. The fault threads are joined before run() returns, so none
// outlives the Day object.
RunResult RunWorkload(const RunConfig& config, const Say& say)
{
    Day day(config, say);
    return day.run();
}

// Waits with the transaction open and then rolls back, so the database is left as it was. False
// means the lock was never held, with the reason in error.
bool HoldWriteLock(const ConnectionSettings& database, double seconds, QString* error)
{
    ConnectionPtr conn = OpenDatabase(database, error);
    if (!conn)
        return false;
    if (!conn->beginImmediate()) {
        *error = conn->lastError();
        return false;
    }
    // QThread::msleep takes whole milliseconds: 2.5 seconds become 2500.
    QThread::msleep(ulong(seconds * 1000));
    conn->rollback();
    return true;
}

} // namespace temvora::workload
