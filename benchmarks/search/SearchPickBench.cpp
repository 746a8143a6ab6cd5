// The search-and-pick dialog on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL: five condition rows are built
// through the builder (field, operator, value, relation) and the dialog fills its
// grid from the definition with them, with the first-load limit of 100 rows and
// without; the raw query of the same statement with the same bound values is the
// baseline. Target: the fill within 2 times the raw query on the same engine.
#include "BenchRun.h"

#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "search/uclQorCommSearch.h"

#include <QComboBox>
#include <QListWidget>

using namespace temvora;
using namespace temvora::bench;

namespace {

constexpr int kAssets = 100000;

struct RowInput {
    const char* field;
    const char* op;
    const char* value;
};
// Nearly every asset meets them, so the fill carries almost the whole register.
const RowInput kRows[] = {
    {"资产名称", "not like", "zzz"}, {"资产原值", ">=", "0"}, {"数量", ">=", "0"},
    {"资产条码", "not like", "zz"}, {"序号", "not like", "zz"},
};

bool buildRows(ConditionBuilder& b)
{
    b.ClearRows();
    for (const RowInput& r : kRows) {
        const auto items = b.List1->findItems(QString::fromUtf8(r.field), Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        b.List1->setCurrentItem(items.first());
        b.SetupValueEditor(items.first()->text());
        b.cmdOprationTag->setCurrentText(QString::fromUtf8(r.op));
        b.cmbRelation->setCurrentIndex(0);
        b.umsCondition->setTextName(QString::fromUtf8(r.value));
        if (!b.BuildConditionRow())
            return false;
    }
    return true;
}

// raw: the statement of one dialog fill, read with the raw driver; otherwise
// the rows built and the dialog's fill, each pass.
void searchPick(benchmark::State& state, Engine engine, bool top100, bool raw)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    frm_Comm_PowerSearchNew dialog;
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    dialog.load();
    int expected = 0;
    auto fill = [&] {
        if (!buildRows(*dialog.uclQorCommSearch1)) {
            state.SkipWithError("the condition rows were refused");
            return false;
        }
        dialog.RunSearch(top100);
        if (expected == 0)
            expected = dialog.fpSpread1->maxRows();
        if (dialog.fpSpread1->maxRows() != expected || expected < (top100 ? 100 : kAssets / 2)) {
            state.SkipWithError("the fill did not give the expected rows");
            return false;
        }
        return true;
    };
    // The first fill gives the rows every pass must give.
    if (!fill())
        return;
    const BoundStatement statement = dialog.lastLoad();
    for (auto _ : state) {
        if (raw ? !ReadRawQuery(state, *conn, statement.text, statement.values, expected) : !fill())
            return;
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    for (const bool top100 : {true, false}) {
        const std::string limit = top100 ? "_Top100" : "_All";
        const Cases raw = OnEachEngine("RawQuery5Rows" + limit,
                                       [top100](benchmark::State& s, Engine e) { searchPick(s, e, top100, true); })
                              .MinTime(top100 ? 1 : 3);
        OnEachEngine("SearchPick5Rows" + limit, [top100](benchmark::State& s, Engine e) { searchPick(s, e, top100, false); })
            .MinTime(top100 ? 1 : 3)
            .Within(raw, 2);
    }
}
