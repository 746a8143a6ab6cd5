// Correcting one add batch: the common values written to every main asset of the
// batch with each asset's own serial number and remark, in one transaction, and
// the serial numbers taken from a sheet by barcode.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace temvora::assetbatch {

// The common values as the boxes hold them.
struct AddBatchValues {
    QString styleId;
    QString modSpec;
    QString money;       // numbers: the leading number of the text, 0 when none
    QString remain;
    QString fixYears;
    QString orderDate;   // a date or empty
    QString storeSiteId;
    QString departId;
};

// One listed asset with its own cells (a column the list lacks is not written).
struct AddBatchRow {
    QString assetId;
    QString serial;
    QString remark;
};

// Writes the values to every row's asset, with fMonths and fMonthDepreciation
// following value, rate and years (accumulated depreciation and net value stay).
// One transaction; a purchase date that is not a date is refused before anything
// is written. hasSerial / hasRemark: whether the list has those columns.
bool SaveAddBatch(Connection& conn, const AddBatchValues& values, const std::vector<AddBatchRow>& rows,
                  bool hasSerial, bool hasRemark, QString* error);

// The serial numbers of a sheet (barcode, serial in sheet order) put into the
// rows whose barcode matches after trimming; every matching row, a later sheet row
// overwriting an earlier one. rowBarcodes[i] is row i's barcode; serials[i] gets
// the new serial. Returns how many cells were filled.
int ApplySerialSheet(const std::vector<std::pair<QString, QString>>& sheet, const QStringList& rowBarcodes,
                     QStringList& serials);

} // namespace temvora::assetbatch
