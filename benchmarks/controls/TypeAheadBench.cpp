// The keeper picker rebuilds the initials of every keeper at each fill and walks
// them at every key release; both must stay instant for lists of thousands.
#include "BenchRun.h"
#include "controls/PinyinTypeAhead.h"
#include "core/Gbk.h"

namespace {

using temvora::PinyinTypeAhead;

// Names of three first-level characters, spread over the whole level.
QStringList keeperNames(int count)
{
    QStringList names{QStringLiteral("[空]")};
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int k = 0; k < 3; ++k) {
            const int n = (i * 7 + k * 1301) % (0xD7 - 0xB0 + 1) + 0xB0;
            const int trail = 0xA1 + (i * 13 + k * 17) % 94;
            QByteArray bytes;
            bytes.append(char(n)).append(char(trail));
            name += temvora::GbkDecode(bytes);
        }
        names.append(name);
    }
    return names;
}

void BM_RebuildInitials(benchmark::State& state)
{
    const QStringList names = keeperNames(int(state.range(0)));
    PinyinTypeAhead typeAhead;
    for (auto _ : state) {
        typeAhead.rebuild(names);
        benchmark::DoNotOptimize(typeAhead.pyIndex().size());
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_LocateMiss(benchmark::State& state)
{
    PinyinTypeAhead typeAhead;
    typeAhead.rebuild(keeperNames(int(state.range(0))));
    // A text no keeper has: the walk covers the whole list.
    const QString typed = QStringLiteral("ZZZZ");
    for (auto _ : state)
        benchmark::DoNotOptimize(typeAhead.locate(typed));
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    Case("BM_RebuildInitials", BM_RebuildInitials).Arg(1000).Arg(10000).Unit(benchmark::kNanosecond);
    Case("BM_LocateMiss", BM_LocateMiss).Arg(1000).Arg(10000).Unit(benchmark::kNanosecond);
}
