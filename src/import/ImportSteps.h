// The steps every asset import takes alike, from its transaction to its last
// insert: opening the transaction (one import at a time, the month test, the
// server's clock) and writing the new assets so that a fault their values cause
// names the sheet row and the asset number it came from, while a fault of the
// database itself (connection, disk, lock) names none.
#pragma once

#include "import/AssetTemplate.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace temvora {

// Opens the import's transaction, takes the import lock and reads the clock
// (with testMonth, the month test first). Anything but Ready leaves tx for the
// caller to roll back.
ImportClock BeginImport(Connection& conn, Transaction& tx, bool testMonth);

// Where a written asset came from.
struct ImportSource {
    int sheetRow = 0;  // the row of the sheet (1 is the header row)
    QString key;       // the asset number the operator knows the line by
    QString keyHeader; // the layout's column that holds it ("资产编号", "资产编码", ...)
};

// What a failed write says: the operator's text, and for a fault of the row's
// values the row (as PassNote::dataRow) and the result grid's line for it: the
// row's key and the database's words.
struct ImportWriteFault {
    QString error;
    int faultRow = 0;
    QString rowFault;
};

// The new assets of an import, many to a statement (core/RowWriter). The rows
// since the start are kept, and when a statement fails on their values they are
// written again one by one to find the row, inside a savepoint, so the text
// names it.
class ImportedAssetWriter {
public:
    explicit ImportedAssetWriter(ImportContext& ctx);
    ImportedAssetWriter(const ImportedAssetWriter&) = delete;
    ImportedAssetWriter& operator=(const ImportedAssetWriter&) = delete;
    ~ImportedAssetWriter();

    bool add(const QStringList& columns, const QVariantList& values, const ImportSource& source);
    bool add(const ImportedAssetRow& row, const ImportSource& source) { return add(row.columns, row.values, source); }
    bool finish();
    const ImportWriteFault& fault() const { return fault_; }

private:
    bool failed(const QString& databaseText, const ImportSource* source);
    bool findFaultyRow(const QString& batchError);

    ImportContext& ctx_;
    class Batch;
    std::unique_ptr<Batch> batch_;
    ImportWriteFault fault_;
};

// How every import ends a run early: whatever ends it undoes all of it (the
// transaction, once open, is rolled back), and the outcome holds the failure
// alone, no line's result. The stopped members say false, for steps to return.
template <class Outcome>
class ImportRun {
protected:
    // Opens the run's transaction (BeginImport); false with the outcome set when
    // it cannot be opened or the month is refused.
    bool begin(Connection& conn, Transaction& tx, bool testMonth)
    {
        tx_ = &tx;
        clock_ = BeginImport(conn, tx, testMonth);
        if (clock_.result == ImportClock::Ready)
            return true;
        if (clock_.result == ImportClock::Failed)
            dbFailed(clock_.error);
        else
            rolledBack(ImportOutcome::MonthRefused);
        return false;
    }
    Outcome rolledBack(ImportOutcome::Result result)
    {
        if (tx_)
            tx_->rollback();
        out_ = Outcome();
        out_.result = result;
        return out_;
    }
    Outcome failedWith(const ImportWriteFault& fault)
    {
        rolledBack(ImportOutcome::Failed);
        out_.error = fault.error;
        out_.faultRow = fault.faultRow;
        out_.rowFault = fault.rowFault;
        return out_;
    }
    Outcome failed(const QString& error) { return failedWith({error, 0, QString()}); }
    Outcome dbFailed(const QString& error) { return failed(ImportDatabaseFaultText(error)); }
    // A failure caused by the values of the line on that sheet row.
    Outcome rowFailedAt(int sheetRow, const QString& message)
    {
        return failedWith({ImportRowFaultText(sheetRow, message), sheetRow - 1, message});
    }
    bool stopped(const QString& error)
    {
        failed(error);
        return false;
    }
    bool dbStopped(const QString& error)
    {
        dbFailed(error);
        return false;
    }
    bool writeStopped(const ImportWriteFault& fault)
    {
        failedWith(fault);
        return false;
    }
    bool rowStoppedAt(int sheetRow, const QString& message)
    {
        rowFailedAt(sheetRow, message);
        return false;
    }

    Outcome out_;
    Transaction* tx_ = nullptr; // the run's transaction once it is open
    ImportClock clock_;         // read at its start
};

// The text of a database fault at a row: the row and its asset number when
// the fault is one of the row's values, else the database's text alone.
ImportWriteFault ImportRowDatabaseFault(const Connection& conn, const QString& databaseText, const ImportSource& source);

} // namespace temvora
