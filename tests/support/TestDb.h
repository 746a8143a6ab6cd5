// Database test fixture: each test body runs on a fresh database of the chosen
// kind, on SQLite and (when the environment names a server) on PostgreSQL. A test
// asked to run on PostgreSQL while TEMVORA_TEST_REQUIRE_PG=1 fails when no server
// answers, so a broken server start in CI cannot pass silently.
//
//   class MyTest : public temvora::test::DbTest {};
//   TEST_P(MyTest, Something) { ... db().exec(...) ... }
//   TEMVORA_INSTANTIATE_DB_TEST(MyTest);
#pragma once

#include "QtPrinters.h"
#include "core/Connection.h"
#include "dbsetup/DbSetup.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace temvora::test {

// PostgreSQL server named by TEMVORA_TEST_PGHOST / _PGPORT / _PGUSER / _PGPASSWORD.
bool PostgresConfigured();
bool PostgresRequired();
ConnectionSettings PostgresServer();

// A fresh database of a kind, independent of any fixture (for tools and
// benchmarks). The SQLite file lives in folder; a PostgreSQL database gets a
// unique name and is dropped by dropDatabase().
struct FreshDatabase {
    ConnectionSettings settings;
    QString pgName;
};
bool MakeFreshDatabase(Engine engine, dbsetup::DatabaseKind kind, const QString& folder,
                       FreshDatabase* out, QString* error);
void DropFreshDatabase(const FreshDatabase& db);

class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The kind of database the fixture builds; override for sample data.
    virtual dbsetup::DatabaseKind kind() const { return dbsetup::DatabaseKind::Formal; }

    Engine engine() const { return GetParam(); }
    bool isSqlite() const { return GetParam() == Engine::Sqlite; }
    // The main connection of the fresh database (also in MainConnection).
    Connection& db() { return *conn_; }
    ConnectionPtr connection() { return conn_; }
    // A private program folder for the test (database/, cache/, ... beside it).
    QString home() const { return home_ ? home_->path() : QString(); }
    // A second connection to the same database (another "workstation").
    ConnectionPtr openAnother();
    const ConnectionSettings& settings() const { return fresh_.settings; }

private:
    std::unique_ptr<QTemporaryDir> home_;
    FreshDatabase fresh_;
    ConnectionPtr conn_;
};

std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

// Makes the connection refuse every later write as a database that may only be
// read does (SQLite's query-only mode, a read-only PostgreSQL session), so a save
// can be seen failing on a database fault.
bool RefuseWrites(Connection& conn);

// Gives the SQLite connection the function interrupt_here(): the statement that
// calls it is interrupted there, as another thread's cancel interrupts it.
bool AddInterruptFunction(Connection& conn);
// Cancels, from a server session of its own, the first statement of the test's
// database that waits as waiting says (a condition on pg_stat_activity: a lock,
// a sleep), as an administrator's cancel does; it gives up once done is set.
std::thread CancelWhenWaiting(const ConnectionSettings& settings, const QString& waiting, const std::atomic<bool>& done);

// Whether a text shown to the operator tells a database fault of that kind: the
// kind's sentence in the run's language, then the driver's words as a detail line.
::testing::AssertionResult ToldAsDbFault(const QString& shown, DbFault fault);

// Whether a stored moment lies between two readings of the database's clock: a
// date column (the server's) by its day, the file database's date-and-time text
// to the second.
::testing::AssertionResult StoredMomentWithin(const QVariant& stored, const QDateTime& from, const QDateTime& to);

} // namespace temvora::test

#define TEMVORA_INSTANTIATE_DB_TEST(Fixture)                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                        \
                             ::testing::Values(::temvora::Engine::Sqlite, ::temvora::Engine::Postgres), \
                             ::temvora::test::EngineName)
