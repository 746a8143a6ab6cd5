// Record ids, bill numbers and asset barcodes. Each draw reads its counter and
// stores it advanced in one atomic step (SQLite: BEGIN IMMEDIATE; PostgreSQL: a
// row lock), so no two workstations ever receive the same number. A drawn number
// that is not used is lost: counters never move back.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>

namespace temvora {

// The next number of a counter key of T_SysNo ("tAssetsStock", "tLendReport"...;
// the key is matched without regard to case): prefix, two-digit year of the
// database's clock, counter zero-padded to the row's length (10 when none). With
// increment false only the number the next draw would give is returned (a new year
// is stored all the same).
//
// A key without a row, a length too short for prefix and year, or a database
// failure gives "": the error is shown to the operator, or handed to *error when
// given (then nothing is shown).
QString GetNextSerialNo(const QString& key, bool increment = true, QString* error = nullptr);
QString GetNextSerialNo(Connection& conn, const QString& key, bool increment, QString* error = nullptr);

// The next barcode of an asset category (tStyle.fStyleID), drawn: the category's
// barcode head followed by its counter zero-padded to 10 characters in all (14
// under the national-standard scheme; six digits after a "t-" head); codes already
// in the register are skipped and the category's counter is left one above the
// code issued. Failures as for GetNextSerialNo.
QString GetNextBarcode(const QString& styleId, QString* error = nullptr);
QString GetNextBarcode(Connection& conn, const QString& styleId, const QString& assetStyle, QString* error = nullptr);

// Block draws for writes of many rows: count numbers of a counter key, or count
// barcodes of a category, drawn in one step each, the same numbers count single
// draws in a row would give. The counter's row is locked and read once and
// stored once (a barcode block checks the register for taken codes once per 500
// codes); inside the caller's transaction when it holds one, so a rolled-back
// write keeps none of them. An empty list on failure, reported as for
// GetNextSerialNo. A caller drawing from several counters in one transaction
// draws them in a fixed order (batch number, barcodes by category id, ids), so
// two workstations never wait for each other's locks.
QStringList DrawSerialNos(Connection& conn, const QString& key, int count, QString* error = nullptr);
QStringList DrawBarcodes(Connection& conn, const QString& styleId, const QString& assetStyle, int count,
                         QString* error = nullptr);

// The pure formatting rules, for tests and previews.
QString FormatSerialNo(const QString& prefix, int length, const QString& year2, qint64 counter, bool* ok = nullptr);
QString FormatBarcode(const QString& head, qint64 counter, bool nationalStandard);

} // namespace temvora
