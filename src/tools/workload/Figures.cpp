// The figures of a working day (see Figures.h).
#include "tools/workload/Figures.h"

#include "tools/workload/Journal.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace temvora::workload {

namespace {

// Turns parsed journal entries into counts, rates and waits, and those into text. ComputeFigures
// passes once over the run's own entries for the span and the faults, then once over the stations'
// entries, where an operation's Begin has to come before its answer for that answer to count.
// Rates and percentiles come last, from the completed tallies and the collected waits.
// FormatFigures and FiguresTable only read the result, one as sentences and a table, the other as
// keyed lines. Times are in microseconds until percentile, which sorts the list it is handed,
// divides them into milliseconds.
double percentile(std::vector<qint64>& values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, with no interpolation: five values at 0.5 give ceil(2.5) = 3, less 1 for the
    // zero-based index, so the third smallest. At p = 0 nothing is subtracted, since the unsigned
    // index would wrap below zero.
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - (p > 0 ? 1 : 0));
    return double(values[at]) / 1000.0;
}

} // namespace

Figures ComputeFigures(const std::vector<Entry>& entries, const std::vector<Entry>& run)
{
    Figures f;
    qint64 start = 0, end = 0;
    for (const Entry& e : run) {
        switch (e.kind) {
        case EntryKind::Window:
            start = e.t0;
            end = e.t1;
            f.stations = e.value(QStringLiteral("stations")).toInt();
            break;
        case EntryKind::Kill:
            ++f.kills;
            // A kill inside a save is counted in both figures, so killsInside is a part of kills
            // and not an addition to it.
            if (e.value(QStringLiteral("where")) == QLatin1String("inside"))
                ++f.killsInside;
            break;
        case EntryKind::Restart: ++f.restarts; break;
        case EntryKind::Cancel: f.cancels += e.value(QStringLiteral("cancelled")).toLongLong(); break;
        case EntryKind::Lock: ++f.locks; break;
        case EntryKind::Died:
            if (e.value(QStringLiteral("how")) == QLatin1String("crashed"))
                ++f.crashes;
            break;
        default: break;
        }
    }
    // Without a Window entry, or with one that ends no later than it starts, the span stays 0 and
    // the division for savesPerSecond is skipped.
    f.seconds = end > start ? double(end - start) / 1e6 : 0;
    QHash<QString, bool> answered;
    std::vector<qint64> waits;
    for (const Entry& e : entries) {
        // The station is part of the key so that equal op texts from two stations stay two
        // operations.
        const QString key = QString::number(e.station) + QLatin1Char('/') + e.op;
        switch (e.kind) {
        case EntryKind::Begin: answered.insert(key, false); break;
        case EntryKind::Read: ++f.reads; break;
        case EntryKind::Ack:
        case EntryKind::Refused:
        case EntryKind::Failed: {
            // This break leaves the switch only; the entry adds to no tally and no wait.
            if (!answered.contains(key))
                break; // a failed read, not a save
            answered[key] = true;
            // A kind seen for the first time starts as three zeros. The slots are acknowledged,
            // refused, failed, the order in which FormatFigures prints its columns.
            auto& kind = f.kinds[e.what];
            if (e.kind == EntryKind::Ack) {
                ++f.acknowledged;
                ++kind[0];
            } else if (e.kind == EntryKind::Refused) {
                ++f.refused;
                ++kind[1];
            } else {
                ++f.failed;
                ++kind[2];
                ++f.failedBy[e.value(QStringLiteral("fault"))];
            }
            // A refusal is an answer the user waited for, so its time counts like an
            // acknowledgement's.
            if (e.kind != EntryKind::Failed && e.what != QLatin1String("import") && e.what != QLatin1String("month"))
                waits.push_back(e.t1 - e.t0);
            break;
        }
        default: break;
        }
    }
    // Whatever is still false had a Begin and no answer of any sort after it.
    for (auto it = answered.begin(); it != answered.end(); ++it)
        if (!it.value())
            ++f.inDoubt;
    if (f.seconds > 0)
        f.savesPerSecond = double(f.acknowledged) / f.seconds;
    // Operations in doubt are left out of the total: 90 acknowledged, 10 refused and 5 in doubt
    // give 10 / 100 = 0.1.
    const qint64 all = f.acknowledged + f.refused + f.failed;
    f.refusalRate = all > 0 ? double(f.refused) / double(all) : 0;
    f.waitMedianMs = percentile(waits, 0.5);
    f.waitP99Ms = percentile(waits, 0.99);
    return f;
}

QString FormatFigures(const Figures& f)
{
    // Each arg fills the lowest-numbered marker still open, so the calls must keep the order of
    // the numbers in the text.
    QString out = QStringLiteral("%1 workstations for %2 s: %3 saves acknowledged (%4 a second), %5 refused (%6 %), "
                                 "%7 failed by a fault, %8 in doubt; %9 lists read\n")
                      .arg(f.stations)
                      .arg(f.seconds, 0, 'f', 1)
                      .arg(f.acknowledged)
                      .arg(f.savesPerSecond, 0, 'f', 1)
                      .arg(f.refused)
                      .arg(f.refusalRate * 100, 0, 'f', 1)
                      .arg(f.failed)
                      .arg(f.inDoubt)
                      .arg(f.reads);
    out += QStringLiteral("a save's wait: median %1 ms, 99th percentile %2 ms\n").arg(f.waitMedianMs, 0, 'f', 1).arg(f.waitP99Ms, 0, 'f', 1);
    out += QStringLiteral("faults: %1 workstations killed (%2 inside a save), %3 server restarts, %4 statements cancelled, "
                          "%5 lock holds; %6 workstations crashed\n")
               .arg(f.kills)
               .arg(f.killsInside)
               .arg(f.restarts)
               .arg(f.cancels)
               .arg(f.locks)
               .arg(f.crashes);
    if (!f.failedBy.isEmpty()) {
        QStringList by;
        for (auto it = f.failedBy.begin(); it != f.failedBy.end(); ++it)
            by << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        out += QStringLiteral("failed by: %1\n").arg(by.join(QStringLiteral(", ")));
    }
    // A negative width pads on the right and a positive one on the left; the rows below use the
    // same widths so that the columns line up.
    out += QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("operation"), -16).arg(QStringLiteral("done"), 8).arg(QStringLiteral("refused"), 8).arg(QStringLiteral("failed"), 8);
    for (auto it = f.kinds.begin(); it != f.kinds.end(); ++it)
        out += QStringLiteral("%1 %2 %3 %4\n").arg(it.key(), -16).arg(it.value()[0], 8).arg(it.value()[1], 8).arg(it.value()[2], 8);
    return out;
}

// Scripts find a figure by its key, so renaming one breaks them. The refusal rate stays a fraction
// here, 0.1000 where FormatFigures prints 10.0 %, and the tallies by fault and by operation are
// not included.
QString FiguresTable(const Figures& f)
{
    const std::pair<const char*, QString> rows[] = {
        {"stations", QString::number(f.stations)},
        {"seconds", QString::number(f.seconds, 'f', 3)},
        {"acknowledged", QString::number(f.acknowledged)},
        {"refused", QString::number(f.refused)},
        {"failed", QString::number(f.failed)},
        {"in_doubt", QString::number(f.inDoubt)},
        {"reads", QString::number(f.reads)},
        {"saves_per_second", QString::number(f.savesPerSecond, 'f', 3)},
        {"refusal_rate", QString::number(f.refusalRate, 'f', 4)},
        {"wait_median_ms", QString::number(f.waitMedianMs, 'f', 3)},
        {"wait_p99_ms", QString::number(f.waitP99Ms, 'f', 3)},
        {"kills", QString::number(f.kills)},
        {"kills_inside", QString::number(f.killsInside)},
        {"restarts", QString::number(f.restarts)},
        {"cancels", QString::number(f.cancels)},
        {"locks", QString::number(f.locks)},
        {"crashes", QString::number(f.crashes)},
    };
    QString out;
    for (const auto& [key, value] : rows)
        out += QLatin1String(key) + QLatin1Char('\t') + value + QLatin1Char('\n');
    return out;
}

} // namespace temvora::workload
