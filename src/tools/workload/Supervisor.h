// A working day of many workstations at once: the run that takes the database's
// baseline, starts N workstation processes against it, causes the faults of its
// plan while they work (the server restarted, workstations killed, statements
// cancelled, the file's write lock held by another process), stops them, checks
// the books and gives the figures.
#pragma once

#include "core/Connection.h"
#include "tools/workload/Checker.h"
#include "tools/workload/Figures.h"

#include <QString>
#include <functional>

namespace temvora::workload {

struct FaultPlan {
    double restartEvery = 0;   // seconds between server restarts (PostgreSQL; needs pgData)
    double killEvery = 0;      // seconds between killed workstations
    int restarts = 0;          // or so many restarts, spread over a run of given seconds
    int kills = 0;             // or so many kills
    double cancelEvery = 0;    // seconds between cancelled statements (PostgreSQL)
    double lockEvery = 0;      // seconds between holds of the file's write lock (SQLite)
    double lockSeconds = 4;    // the longest hold
    QString pgData;            // the server's data folder, for pg_ctl
    QString pgCtl;             // pg_ctl; "" finds it
};

struct RunConfig {
    ConnectionSettings database;
    QString folder;            // journals, baseline, months, figures; made empty
    QString program;           // this program, to start the workstations
    int stations = 1;
    double seconds = 0;        // the run's length, or
    qint64 operations = 0;     // each workstation's operations
    quint64 seed = 1;
    double thinkMs = 100;
    double monthSeconds = 0;   // 0: a third of the run (seconds) or none (operations)
    bool months = true;        // false: no month is posted
    FaultPlan faults;
    bool check = true;
};

struct RunResult {
    bool started = false;      // false: error says why nothing ran
    QString error;
    Figures figures;
    CheckReport report;        // when checked
    bool checked = false;
    bool clean() const { return started && error.isEmpty() && figures.crashes == 0 && (!checked || report.clean()); }
};

// Runs the day; say receives its progress lines.
RunResult RunWorkload(const RunConfig& config, const std::function<void(const QString&)>& say);

// Holds the SQLite file's write lock for the time given (the fault helper).
bool HoldWriteLock(const ConnectionSettings& database, double seconds, QString* error);

} // namespace temvora::workload
