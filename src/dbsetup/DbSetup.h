// Builds the prepared databases from the shipped scripts: the schema (one script
// per area, written once for both engines), the fixed reference rows, and for the
// demonstration sets generated sample data. The program itself creates no tables;
// this is used by the database tool, the configuration tool and the tests.
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace temvora::dbsetup {

enum class DatabaseKind {
    Formal,    // schema and reference rows
    Demo,      // the same plus a coherent sample organisation (a few hundred assets)
    Standard,  // formal plus the national-standard classification, scheme "STANDARD"
    Large,     // demo base data, the consumables catalogue and assetCount generated assets, the lent ones on lending bills
    StandardDemo, // standard plus the demonstration organisation and a dozen assets of every card type
};

struct BuildOptions {
    DatabaseKind kind = DatabaseKind::Formal;
    int assetCount = 100000;   // Large only (the demonstration set has 302: 300, a split part and a merge)
    unsigned seed = 20240510;  // sample data is reproducible from the seed and the day
    QDate today;               // the day the sample data is dated from; invalid: today
    std::function<void(const QString&)> progress; // optional progress lines
};

// Runs every schema script, then the fixed rows, then the kind's data, on an empty
// database, in one transaction per script. False with *error on the first failure.
bool BuildDatabase(Connection& conn, const BuildOptions& options, QString* error);

// Builds a complete SQLite database file of a kind. The file is written under a
// temporary name and moved into place only when the build succeeded, so a failed
// build never leaves a half-built database behind (an existing file is replaced).
bool BuildSqliteDatabase(const QString& path, const BuildOptions& options, QString* error);

// The sample data of the demonstration and large kinds, on a database that holds
// the schema and the fixed rows: one transaction, every value bound.
bool GenerateSampleData(Connection& conn, const BuildOptions& options, QString* error);
// Small generated JPEG pictures on some main assets of the demonstration register.
bool AddSamplePictures(Connection& conn, QString* error);
// One finished and one open stock check of the demonstration register.
bool AddSampleStockChecks(Connection& conn, const QDate& today, QString* error);
// The consumables catalogue of the demonstration set: about fifteen categories in
// three levels and some sixty items in each stock model, at stock 0.
bool AddSampleConsumables(Connection& conn, QString* error);
// A year of posted general-model stock bills of the four kinds over that
// catalogue (their effect is the items' stock and prices) and two unposted ones.
bool AddSampleStockBills(Connection& conn, const QDate& today, QString* error);
// Eight months of posted batch-model bills (batches at several prices, the oldest emptied) and one unposted.
bool AddSampleBatchStock(Connection& conn, const QDate& today, QString* error);
// One split and one merge of the demonstration register.
bool AddSampleSplitAndMerge(Connection& conn, const QDate& today, QString* error);
// Scrapping and transfer bills of the demonstration register.
bool AddSampleBills(Connection& conn, const QDate& today, QString* error);
// The depreciation months a sample register has been posted up to last month, and
// with withMonthRows each asset's monthly rows of the last twelve of them.
bool AddSamplePostedMonths(Connection& conn, const QDate& today, bool withMonthRows, QString* error);
// Open and finished repairs of the demonstration register.
bool AddSampleRepairs(Connection& conn, const QDate& today, QString* error);
// Lending and return bills of the demonstration register.
bool AddSampleLending(Connection& conn, const QDate& today, QString* error);
// Applications of every kind in every state, the executed ones naming their bills.
bool AddSampleApplications(Connection& conn, const QDate& today, QString* error);
// Medical-device licences of the makers, and an analyser booked today with twelve
// accessories.
bool AddSampleAssetDocs(Connection& conn, const QDate& today, QString* error);
// A dozen assets in use with portrait, landscape and square photos, a year of
// transfers and a few repairs each, for the asset cards.
bool AddSampleCardHistories(Connection& conn, const QDate& today, QString* error);
// The register of the national-standard demonstration: assets of every card type
// of the national classification with the extension values their cards show,
// some with photos, transfers and repairs. Needs the classification loaded and
// the demonstration organisation written.
bool AddSampleStandardAssets(Connection& conn, const QDate& today, QString* error);

// The national-standard classification (GB/T 14885-94): the ten top classes with
// the barcode heads "1".."10" and the extension labels of the card layouts, as
// tStyle and tStyleExtendDscp rows, in one transaction.
bool LoadNationalStandard(Connection& conn, QString* error);
// The same rows as the two server load scripts ("GO" batches, one INSERT each).
QString NationalStandardStyleScript();
QString NationalStandardExtendScript();
// Writes insert_TStyle_Standard.sql and insert_TStyleExtendDscp_Standard.sql into
// folder as GBK text with CR LF line ends.
bool WriteNationalStandardScripts(const QString& folder, QString* error);

// The shipped scripts, in the order they run ("schema/..." then "data/...").
// Scripts run in name order, except that a script whose header holds a line
// "-- needs: NAME.sql" runs after that script of the same folder (the asset views
// of 06 need the base-data tables of 11).
QStringList SchemaScriptNames();
QStringList DataScriptNames();
// The text of a shipped script ("schema/01_core.sql"), engine-neutral as stored.
QString ScriptText(const QString& name);
// Runs one engine-neutral script text on conn (type words applied, GO batches).
bool RunScriptText(Connection& conn, const QString& text, QString* error);

// A fresh, empty SQLite file (an existing file is replaced).
bool CreateSqliteFile(const QString& path, QString* error);
// A fresh, empty PostgreSQL database named name (an existing one is dropped),
// created through a connection to the server's "postgres" database with the given
// server settings. template, when given, is copied instead of starting empty.
// Names are unquoted identifiers (ASCII letters, digits, "_"), so the server
// keeps them in lower case: connect with PostgresDatabaseName(name).
bool CreatePostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error,
                            const QString& templateName = QString());
// Creates an empty database named name and never touches one that exists: the
// server refuses the name atomically, so two callers cannot both create it.
// False with *alreadyExists set when the name was taken, with *error otherwise.
bool CreateNewPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error,
                               bool* alreadyExists = nullptr);
// The same through a connection to the server's "postgres" database, which then
// holds the server's error when the database was not created.
bool CreateNewPostgresDatabase(Connection& server, const QString& name, QString* error, bool* alreadyExists = nullptr);
// Whether name can be a database name here: ASCII letters, digits and "_", not
// beginning with a digit, at most 63 characters.
bool IsValidDatabaseName(const QString& name);
bool DropPostgresDatabase(const ConnectionSettings& server, const QString& name, QString* error);
// Whether the server holds a database of that name; nullopt (and *error) when the
// server cannot be asked or the name is not a valid database name.
std::optional<bool> PostgresDatabaseExists(const ConnectionSettings& server, const QString& name,
                                           QString* error);
// The name under which the server keeps a database created as name.
QString PostgresDatabaseName(const QString& name);

} // namespace temvora::dbsetup
