// The steps the asset imports share.
#include "import/ImportSteps.h"

#include "core/RowWriter.h"

namespace temvora {

// Starts an import under its lock and clock, then writes its assets in bulk while still able to
// say which one the database refused. Each row is kept with its source and also handed to a
// RowWriter; when a statement fails on values, the kept rows are replayed from the savepoint. An
// add that returned true may still be waiting in the writer, so finish must follow the last one.
// After a false, fault() holds the texts and the caller rolls back.
ImportClock BeginImport(Connection& conn, Transaction& tx, bool testMonth)
{
    if (!tx.isActive() || !LockForImport(conn)) {
        ImportClock clock;
        clock.error = conn.lastError();
        return clock;
    }
    return ReadImportClock(conn, testMonth);
}

ImportWriteFault ImportRowDatabaseFault(const Connection& conn, const QString& databaseText, const ImportSource& source)
{
    ImportWriteFault out;
    if (!IsValuesFault(conn.lastFault())) {
        out.error = ImportDatabaseFaultText(databaseText);
        return out;
    }
    out.error = ImportRowFaultText(source.sheetRow, source.keyHeader, source.key, databaseText);
    // Data rows count from 1 below the header, so sheet row 2 gives 1; the 0 of a default fault
    // means no row is named.
    out.faultRow = source.sheetRow - 1;
    out.rowFault = ImportKeyedFaultText(source.keyHeader, source.key, databaseText);
    return out;
}

namespace {
const QString SavepointName = QStringLiteral("imported_assets");
} // namespace

class ImportedAssetWriter::Batch {
public:
    explicit Batch(Connection& conn) : writer(conn, QStringLiteral("tAssetsStock")) {}
    struct Kept {
        QStringList columns;
        QVariantList values;
        ImportSource source;
    };
    RowWriter writer;
    std::vector<Kept> kept;
    bool savepoint = false;
};

ImportedAssetWriter::ImportedAssetWriter(ImportContext& ctx) : ctx_(ctx), batch_(std::make_unique<Batch>(ctx_.conn)) {}

// Defined here because the unique_ptr can delete a Batch only where that class is complete.
ImportedAssetWriter::~ImportedAssetWriter() = default;

bool ImportedAssetWriter::add(const QStringList& columns, const QVariantList& values, const ImportSource& source)
{
    Connection& conn = ctx_.conn;
    // Opened by the first row, so the savepoint lies before everything this writer inserts, and an
    // import without new assets sets none.
    if (!batch_->savepoint) {
        if (!conn.exec(QStringLiteral("SAVEPOINT ") + SavepointName))
            return failed(conn.lastError(), nullptr);
        batch_->savepoint = true;
    }
    if (ctx_.queued)
        ctx_.queued(ImportedAssetRow{columns, values});
    // Kept before the writer sees it: a statement may fail within this very add, and the replay
    // must then include this row too.
    batch_->kept.push_back({columns, values, source});
    return batch_->writer.add(columns, values) || findFaultyRow(batch_->writer.lastError());
}

bool ImportedAssetWriter::finish()
{
    if (!batch_->writer.flush())
        return findFaultyRow(batch_->writer.lastError());
    // Released only after the flush succeeds, since a failing last statement still needs the
    // savepoint to return to.
    if (batch_->savepoint && !ctx_.conn.exec(QStringLiteral("RELEASE SAVEPOINT ") + SavepointName))
        return failed(ctx_.conn.lastError(), nullptr);
    batch_->kept.clear();
    return true;
}

bool ImportedAssetWriter::failed(const QString& databaseText, const ImportSource* source)
{
    fault_ = source ? ImportRowDatabaseFault(ctx_.conn, databaseText, *source) : ImportWriteFault{ImportDatabaseFaultText(databaseText), 0, QString()};
    return false;
}

bool ImportedAssetWriter::findFaultyRow(const QString& batchError)
{
    Connection& conn = ctx_.conn;
    // A statement of many rows says only that one of them is at fault; the rows
    // are written again one by one to name it. A fault of the database itself
    // names no row, and the import is over either way.
    if (!IsValuesFault(conn.lastFault()) || !conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName))
        return failed(batchError, nullptr);
    // The replay starts at the first row, not at the failed statement, because the rollback also
    // removed the rows of earlier statements. A row that clashes with an earlier one therefore
    // meets it again.
    for (const Batch::Kept& k : batch_->kept) {
        QString error;
        if (!InsertImportedAsset(conn, ImportedAssetRow{k.columns, k.values}, &error))
            return failed(error, &k.source);
    }
    return failed(batchError, nullptr);
}

} // namespace temvora
