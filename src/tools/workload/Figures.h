// The figures of a working day, read from its journals: saves acknowledged,
// refused and failed by a fault (and by which), the acknowledged saves a second,
// the refusal rate, the waits of a save (median and 99th percentile) and the
// faults the run caused.
#pragma once

#include <QMap>
#include <QString>
#include <array>
#include <vector>

namespace temvora::workload {

struct Entry;

struct Figures {
    double seconds = 0;         // the run's span
    int stations = 0;
    qint64 acknowledged = 0;    // writes the program said were done
    qint64 refused = 0;         // refused by name
    qint64 failed = 0;          // stopped by a fault
    qint64 inDoubt = 0;         // their workstation died before the answer
    qint64 reads = 0;           // lists and reports
    QMap<QString, qint64> failedBy;             // fault kind -> count
    QMap<QString, std::array<qint64, 3>> kinds; // operation -> acknowledged, refused, failed
    double savesPerSecond = 0;  // acknowledged writes a second
    double refusalRate = 0;     // refused / (acknowledged + refused + failed)
    double waitMedianMs = 0;    // of bill saves (not imports or month postings), answered ones
    double waitP99Ms = 0;
    qint64 kills = 0, killsInside = 0, restarts = 0, cancels = 0, locks = 0, crashes = 0;
};

Figures ComputeFigures(const std::vector<Entry>& stationEntries, const std::vector<Entry>& runEntries);

// The figures as the tool prints them.
QString FormatFigures(const Figures& f);
// "key\tvalue" lines for scripts.
QString FiguresTable(const Figures& f);

} // namespace temvora::workload
