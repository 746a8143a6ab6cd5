// How a bill takes assets from the register: the picker's condition (a fixed
// condition, then the group's data scope), the search-and-pick dialog over
// RS05000010, reading the chosen assets back 50 ids to a query, and the assets
// of a scan file's barcodes, looked up together before the scans are applied.
#pragma once

#include "core/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace temvora {

class ProgressSession;

// The fixed condition followed by " And " and the department and category
// restrictions of the signed-in user's group, unqualified (for the asset views).
QString BillPickCondition(const QString& fixed = QStringLiteral("fUseStatus<>'3'"));

// Opens frm_Comm_PowerSearchNew over RS05000010 with several rows selectable and
// the condition; the chosen asset ids, or nothing when the operator cancelled.
std::optional<QStringList> PickBillAssets(QWidget* parent, const QString& condition);

// Runs select ("SELECT ... FROM v_X WHERE") + " <column> IN (?, ...)" + condition
// (" AND ..." or "") with the values bound.
Recordset QueryAssetsIn(Connection& conn, const QString& select, const QString& column, const QStringList& values,
                        const QString& condition = QString());

// How many ids one look-up carries.
inline constexpr int BillIdsPerQuery = 50;

struct BillAssetRead {
    int queries = 0;
    bool cancelled = false;
    QString error;
    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Runs select ("SELECT ... FROM v_X WHERE <scope> AND") + " fAssetId IN (?, ...)"
// for every group of at most 50 ids and hands each result to take. A session,
// when given, counts one step per id (and its cancel stops between groups).
BillAssetRead ReadBillAssets(Connection& conn, const QString& select, const QStringList& ids,
                             const std::function<void(const Recordset&)>& take, ProgressSession* session = nullptr);

// The assets of a scan file's barcodes: every distinct barcode looked up once,
// many a query (select + " fBarCode IN (?, ...)" + condition), so a file of
// thousands of readings costs a few queries, and each reading then one hash
// look-up. A barcode matches exactly as the database compares it, as a look-up of
// that one barcode would.
class ScannedAssets {
public:
    // How many barcodes one look-up carries.
    static constexpr int BarcodesPerQuery = 500;

    // Looks the barcodes up (empty ones and repeats are skipped); false with
    // error() when a query failed, and then nothing is found.
    bool read(Connection& conn, const QString& select, const QString& condition, const QStringList& barcodes);
    QString error() const { return error_; }
    int queries() const { return queries_; }

    // The record of an asset with exactly this barcode (the first the database
    // gave when several have it): the result and its row; rs is null when none.
    struct Found {
        const Recordset* rs = nullptr;
        int row = -1;
        int index = -1; // the record's number among those found (0 .. records() - 1)
        explicit operator bool() const { return rs != nullptr; }
        QString text(const char* field) const { return rs->textAt(row, rs->indexOf(QString::fromLatin1(field))); }
    };
    Found find(const QString& barcode) const;
    // How many records were found (one per barcode that has an asset).
    int records() const { return int(rows_.size()); }

private:
    struct Where {
        int result, row, index;
    };
    std::vector<Recordset> results_;
    QHash<QString, Where> rows_; // barcode -> its record
    QString error_;
    int queries_ = 0;
};

} // namespace temvora
