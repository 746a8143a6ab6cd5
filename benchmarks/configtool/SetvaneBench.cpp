// Server mode's creation of the database (create, then build the formal schema)
// against building the same schema directly on a fresh database of the same server.
#include "configtool/SetvaneConfig.h"
#include "core/IniFile.h"
#include "core/ConfigFiles.h"
#include "dbsetup/DbSetup.h"
#include "BenchRun.h"
#include "TestDb.h"

#include <QTemporaryDir>
#include <unistd.h>

using namespace temvora;

namespace {

// The process id keeps two runs on one server from dropping each other's database: process 4242
// uses tvsetvane_bench_4242. Both cases share the name, so each has to drop its database before
// the next creation.
QString BenchName()
{
    return QStringLiteral("tvsetvane_bench_%1").arg(getpid());
}

void BM_ServerModeCreate(benchmark::State& state)
{
    const ConnectionSettings server = test::PostgresServer();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("BarCode.INI"));
    // The database name reaches CreateServerDatabase through this INI file, as the values below
    // hold just the server, the login and the protocol.
    WriteIniString(IniDbServer::Section, IniDbServer::DbName, ini, BenchName());
    const setvane::SetvaneValues values{QStringLiteral("%1:%2").arg(server.host).arg(server.port), server.user,
                                        server.password, setvane::ProtocolTcpIpIndex};
    for (auto _ : state) {
        QString message;
        if (setvane::CreateServerDatabase(values, ini, &message) != setvane::CreateOutcome::Created) {
            state.SkipWithError(message.toStdString().c_str());
            break;
        }
        // Dropping is kept off the clock, and it is needed so that the next pass can create the
        // database again under the same name.
        state.PauseTiming();
        dbsetup::DropPostgresDatabase(server, BenchName(), &message);
        state.ResumeTiming();
    }
}

void BM_BuildDatabaseDirectly(benchmark::State& state)
{
    ConnectionSettings server = test::PostgresServer();
    for (auto _ : state) {
        QString error;
        // Creating the empty database and connecting to it are not timed, so this baseline
        // measures the schema build alone.
        state.PauseTiming();
        dbsetup::CreatePostgresDatabase(server, BenchName(), &error);
        ConnectionSettings target = server;
        target.database = dbsetup::PostgresDatabaseName(BenchName());
        ConnectionPtr conn = Connection::open(target, &error);
        state.ResumeTiming();
        dbsetup::BuildOptions options;
        if (!conn || !dbsetup::BuildDatabase(*conn, options, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // The connection is closed before the drop because PostgreSQL refuses to drop a database
        // that still has sessions on it.
        state.PauseTiming();
        conn->close();
        dbsetup::DropPostgresDatabase(server, BenchName(), &error);
        state.ResumeTiming();
    }
}

} // namespace

void temvora::bench::RegisterBenchmarks()
{
    if (!test::PostgresConfigured())
        return;
    const Cases direct = Case("BM_BuildDatabaseDirectly", BM_BuildDatabaseDirectly);
    // If the direct build takes 10 s, server mode may take 12, and that has to cover creating the
    // database as well, which the baseline leaves out.
    Case("BM_ServerModeCreate", BM_ServerModeCreate).Within(direct, 1.2);
}
