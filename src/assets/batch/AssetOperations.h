// Split, detach and merge of register assets, without a window. Each operation is
// one transaction: every category is looked up and every id and barcode drawn
// inside it, and any failure leaves the register as it was. Value, accumulated
// depreciation and net value keep their sums to the cent.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::assetbatch {

// --- split ---------------------------------------------------------------------------
// One row of the result grid; parts[0] is the source asset itself.
struct SplitPart {
    QString name;       // fModSpec
    QString styleName;  // category name (the source's for parts[0])
    QString valueText;  // the typed value; empty is 0
};

struct SplitRequest {
    QString sourceId;
    QString sourceValueText;  // the source's value as listed
    std::vector<SplitPart> parts;
};

// The form's check before a split, in its order: the first failure's message, or
// "" when the split may run. Names, amounts and the sum (compared in cents).
QString ValidateSplit(const SplitRequest& request);

struct OperationResult {
    QStringList newIds;       // the new assets, in grid order
    QStringList newBarcodes;
};

// The split: the source keeps its id and barcode and becomes part 1; every further
// part is a new asset copied from the source as written, with its own name,
// category, value, monthly amount, shares of accumulated depreciation and net
// value (pro rata; the last part takes what is left) and a remark naming the
// source's barcode. False with *error when nothing was written.
bool SaveSplit(Connection& conn, const SplitRequest& request, OperationResult* result, QString* error);

// --- detach ----------------------------------------------------------------------------
// Every listed asset becomes a main asset with no parent, in one transaction. An id
// that no longer names an asset of mainId fails the whole detach.
bool SaveDetach(Connection& conn, const QString& mainId, const QStringList& attachedIds, QString* error);

// --- merge -----------------------------------------------------------------------------
// Sources in grid order (at least two). One new asset copied from the first source
// with the sums of value, accumulated depreciation and net value and a remark
// naming the sources' barcodes; every source leaves the books (fUseStatus "3"
// and the quit date and time from the database's clock; its fOverState and
// disposal mode stay as they were) with a remark naming the new barcode. A
// source scrapped meanwhile refuses the whole merge, naming its barcode.
bool SaveMerge(Connection& conn, const QStringList& sourceIds, OperationResult* result, QString* error);

// The new assets' remark: the copied remark, CR LF when it is not empty, then the note.
QString AppendRemarkNote(const QString& remark, const QString& note);

} // namespace temvora::assetbatch
