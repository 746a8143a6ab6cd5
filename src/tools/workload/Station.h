// One workstation of a working day: a process of its own with its own connection
// that repeats, with think times drawn from the run's seed, what a clerk does on
// 保存 / 执行 / 导入 / 提计 (lending, returns, transfers, repairs, scrapping,
// applications filed, audited and executed, consumables bills saved and posted,
// template imports, lists read between saves), through the very routines the
// windows call, and writes down what the program told it. Workstation 0 also
// posts the month each time the run's simulated month ends.
//
// Its only SQL of its own reads what to do next: the register, the base data,
// the chosen assets' states, the applications waiting for an audit.
//
// SIGTERM ends it after the operation under way. SIGUSR1 makes it die by SIGKILL
// inside the transaction of its next save (at a row drawn from the seed), as a
// workstation that loses power in the middle of a save.
#pragma once

#include "core/Connection.h"

#include <QString>

namespace temvora::workload {

struct StationConfig {
    ConnectionSettings database;
    QString folder;          // the run's folder: journals and the month files
    int index = 0;           // workstation number, 0 posts the months
    int incarnation = 1;     // 1 at the run's start, one more at each restart after a kill
    quint64 seed = 1;
    qint64 runStart = 0;     // microseconds (NowMicros) when the run began
    qint64 until = 0;        // microseconds; 0: no deadline
    qint64 operations = 0;   // operations of this workstation in all; 0: no limit
    double thinkMs = 100;    // mean think time between operations
    double monthSeconds = 0; // length of a simulated month; 0: no postings
};

// Runs the workstation until its deadline, its operation count or SIGTERM. 0 when
// it ended normally; 2 when it could not start (its journal could not be opened).
int RunStation(const StationConfig& config);

} // namespace temvora::workload
