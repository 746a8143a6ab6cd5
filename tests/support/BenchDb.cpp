// Large benchmark databases, built once.
#include "BenchDb.h"

#include "TestDb.h"
#include "dbsetup/DbSetup.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <unistd.h>

namespace temvora::test {

namespace {

struct LargeDatabase {
    ConnectionPtr conn;
    QString pgName;
    QString error;
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<std::pair<Engine, int>, std::unique_ptr<LargeDatabase>>& built()
{
    static std::map<std::pair<Engine, int>, std::unique_ptr<LargeDatabase>> databases;
    return databases;
}

LargeDatabase& large(Engine engine, int assetCount)
{
    auto& slot = built()[{engine, assetCount}];
    if (slot)
        return *slot;
    slot = std::make_unique<LargeDatabase>();
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Large;
    options.assetCount = assetCount;
    ConnectionSettings s;
    if (engine == Engine::Sqlite) {
        s.sqliteFile = folder().filePath(QStringLiteral("large_%1.dat").arg(assetCount));
        if (!dbsetup::BuildSqliteDatabase(s.sqliteFile, options, &slot->error))
            return *slot;
    } else {
        slot->pgName = QStringLiteral("tvbench_%1_%2").arg(getpid()).arg(assetCount);
        if (!dbsetup::CreatePostgresDatabase(PostgresServer(), slot->pgName, &slot->error))
            return *slot;
        s = PostgresServer();
        s.database = slot->pgName;
        ConnectionPtr builder = Connection::open(s, &slot->error);
        if (!builder || !dbsetup::BuildDatabase(*builder, options, &slot->error))
            return *slot;
    }
    slot->conn = Connection::open(s, &slot->error);
    return *slot;
}

} // namespace

ConnectionPtr BenchmarkDatabase(benchmark::State& state, Engine engine, int assetCount)
{
    LargeDatabase& db = large(engine, assetCount);
    if (!db.conn)
        state.SkipWithError(("building the large database failed: " + db.error.toStdString()).c_str());
    return db.conn;
}

std::vector<std::pair<Engine, const char*>> BenchmarkEngines()
{
    std::vector<std::pair<Engine, const char*>> engines = {{Engine::Sqlite, "Sqlite"}};
    if (PostgresConfigured())
        engines.push_back({Engine::Postgres, "Postgres"});
    return engines;
}

bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, int expectedRows)
{
    return ReadRawQuery(state, conn, sql, {}, expectedRows);
}

bool ReadRawQuery(benchmark::State& state, Connection& conn, const QString& sql, const QVariantList& values,
                  int expectedRows)
{
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    bool ran = false;
    if (values.isEmpty()) {
        ran = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ran = q.exec();
    }
    if (!ran) {
        state.SkipWithError("the query failed");
        return false;
    }
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c) {
            QVariant v = q.value(c);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    if (rows != expectedRows) {
        state.SkipWithError("unexpected row count");
        return false;
    }
    return true;
}

void ReleaseBenchmarkDatabases()
{
    for (auto& [key, db] : built()) {
        db->conn.reset();
        if (!db->pgName.isEmpty())
            dbsetup::DropPostgresDatabase(PostgresServer(), db->pgName, nullptr);
    }
    built().clear();
}

} // namespace temvora::test
