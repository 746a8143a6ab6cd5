// The data layer on a register of 100,000 assets, on SQLite and (when
// TEMVORA_TEST_PGHOST names a server) on PostgreSQL:
//   - reading 100,000 rows x 20 columns of v_AssetsStock into a Recordset, against
//     iterating the same forward-only QSqlQuery with value(i) for every column
//     (target: the Recordset within 1.5 times the raw query);
//   - 10,000 LookupField calls on a warm connection.
// The large database is built once per process and engine.
#include "TestDb.h"

#include "core/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <unistd.h>

using namespace temvora;

namespace {

constexpr int kAssets = 100000;

const QString kSelect = QStringLiteral(
    "SELECT fAssetId, fBarCode, fModSpec, fSpecMod, fMoney, fOrderDate, fAccountDate, fStyleName, fDepartName, "
    "fStoreSiteName, fKeeperName, fUseStatus, fStatusFlag, fFixYears, fMonthDepreciation, fTotalDepreciation, "
    "fAssetType_cn, fDepartIdPath, fWarrantyDate, fSupplierName FROM v_AssetsStock");

// One large database per engine, built on first use and removed at exit.
struct LargeDatabase {
    ConnectionPtr conn;
    QString pgName;
    QString error;
    ~LargeDatabase()
    {
        conn.reset();
        if (!pgName.isEmpty())
            dbsetup::DropPostgresDatabase(test::PostgresServer(), pgName, nullptr);
    }
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<Engine, std::unique_ptr<LargeDatabase>>& builtDatabases()
{
    static std::map<Engine, std::unique_ptr<LargeDatabase>> built;
    return built;
}

LargeDatabase& large(Engine engine)
{
    auto& slot = builtDatabases()[engine];
    if (slot)
        return *slot;
    slot = std::make_unique<LargeDatabase>();
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Large;
    options.assetCount = kAssets;
    ConnectionSettings s;
    if (engine == Engine::Sqlite) {
        s.sqliteFile = folder().filePath(QStringLiteral("large.dat"));
        if (!dbsetup::BuildSqliteDatabase(s.sqliteFile, options, &slot->error))
            return *slot;
    } else {
        slot->pgName = QStringLiteral("tvbench_%1").arg(getpid());
        if (!dbsetup::CreatePostgresDatabase(test::PostgresServer(), slot->pgName, &slot->error))
            return *slot;
        s = test::PostgresServer();
        s.database = slot->pgName;
        ConnectionPtr builder = Connection::open(s, &slot->error);
        if (!builder || !dbsetup::BuildDatabase(*builder, options, &slot->error))
            return *slot;
    }
    slot->conn = Connection::open(s, &slot->error);
    return *slot;
}

ConnectionPtr connectionFor(benchmark::State& state, Engine engine)
{
    LargeDatabase& db = large(engine);
    if (!db.conn)
        state.SkipWithError(("building the large database failed: " + db.error.toStdString()).c_str());
    return db.conn;
}

void readIntoRecordset(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const Recordset rs = conn->query(kSelect);
        if (rs.recordCount() != kAssets) {
            state.SkipWithError(rs.error().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void iterateRawQuery(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        if (!q.exec(kSelect)) {
            state.SkipWithError("the query failed");
            return;
        }
        const int cols = 20;
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < cols; ++c) {
                QVariant v = q.value(c);
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
        if (rows != kAssets) {
            state.SkipWithError("unexpected row count");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
}

void lookupFields(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = connectionFor(state, engine);
    if (!conn)
        return;
    const Recordset keepers = conn->query(QStringLiteral("SELECT fKeepID FROM tKeeper ORDER BY fKeepID"));
    QStringList ids;
    for (int r = 0; r < keepers.recordCount(); ++r)
        ids << keepers.textAt(r, 0);
    if (ids.isEmpty()) {
        state.SkipWithError("no keepers");
        return;
    }
    constexpr int kLookups = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            const QString name = LookupField(QStringLiteral("tKeeper"), QStringLiteral("fKeepID"),
                                             QStringLiteral("fKeeperName"), ids[i % ids.size()], conn);
            benchmark::DoNotOptimize(name.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<Engine, const char*>> engines = {{Engine::Sqlite, "Sqlite"}};
    if (test::PostgresConfigured())
        engines.push_back({Engine::Postgres, "Postgres"});
    for (const auto& [engine, name] : engines) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("Recordset_v_AssetsStock_100k_x20" + suffix).c_str(), readIntoRecordset, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("RawQuery_v_AssetsStock_100k_x20" + suffix).c_str(), iterateRawQuery, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
        benchmark::RegisterBenchmark(("LookupField_x10000" + suffix).c_str(), lookupFields, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    builtDatabases().clear(); // drops the server database while the application still runs
    return 0;
}
