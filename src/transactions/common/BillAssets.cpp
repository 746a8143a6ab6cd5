// Taking assets into a bill.
#include "transactions/common/BillAssets.h"

#include "controls/ProgressSession.h"
#include "core/BoundStatement.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/Rights.h"

#include <QSet>

namespace temvora {

// Gathers the assets for a bill in two ways. PickBillAssets yields only ids, which ReadBillAssets
// turns into records group by group, handing each result to a callback; barcodes from a scan go
// through ScannedAssets, where read fills the results and the hash that find then uses. Both ways
// meet in QueryAssetsIn, which binds the values but joins select, column and condition as SQL
// text.
QString BillPickCondition(const QString& fixed)
{
    return fixed + RestrictConditions(QString());
}

// A picker without a result object gives nullopt, while a result object without items gives an
// empty list, so the caller can tell a cancel from an empty choice.
std::optional<QStringList> PickBillAssets(QWidget* parent, const QString& condition)
{
    frm_Comm_PowerSearchNew picker(parent);
    picker.inPPrptSetID = QStringLiteral("RS05000010");
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.inPPOtherCondition = condition;
    picker.exec();
    if (!picker.OutPPIDClass)
        return std::nullopt;
    QStringList ids;
    for (const cls_Comm_ResultPro& item : *picker.OutPPIDClass)
        ids << item.IDString;
    return ids;
}

Recordset QueryAssetsIn(Connection& conn, const QString& select, const QString& column, const QStringList& values,
                        const QString& condition)
{
    // One bound value per mark, in list order. Both callers here loop over non-empty groups, so
    // the IN list has at least one mark.
    QVariantList bound;
    bound.reserve(values.size());
    for (const QString& v : values)
        bound << v;
    return conn.query(select + QLatin1Char(' ') + column + QStringLiteral(" IN (") + InListMarks(values.size())
                          + QLatin1Char(')') + condition,
                      bound);
}

BillAssetRead ReadBillAssets(Connection& conn, const QString& select, const QStringList& ids,
                             const std::function<void(const Recordset&)>& take, ProgressSession* session)
{
    BillAssetRead out;
    // 120 ids make groups of 50, 50 and 20, so three queries; an empty list makes none and still
    // counts as ok.
    for (qsizetype from = 0; from < ids.size(); from += BillIdsPerQuery) {
        const QStringList group = ids.mid(from, BillIdsPerQuery);
        const Recordset rs = QueryAssetsIn(conn, select, QStringLiteral("fAssetId"), group);
        ++out.queries;
        if (!rs.isOpen()) {
            out.error = rs.error();
            return out;
        }
        // The group is handed over before its steps are counted, so a cancel during the steps does
        // not undo what take did with it. Steps follow the ids asked for, not the records found,
        // so an id without a record still moves the progress.
        take(rs);
        if (session) {
            for (qsizetype i = 0; i < group.size(); ++i)
                if (!session->step()) {
                    out.cancelled = true;
                    return out;
                }
        }
    }
    return out;
}

bool ScannedAssets::read(Connection& conn, const QString& select, const QString& condition, const QStringList& barcodes)
{
    results_.clear();
    rows_.clear();
    error_.clear();
    queries_ = 0;
    QSet<QString> seen;
    seen.reserve(barcodes.size());
    QStringList distinct;
    for (const QString& b : barcodes)
        if (!b.isEmpty() && !seen.contains(b)) {
            seen.insert(b);
            distinct << b;
        }
    rows_.reserve(distinct.size());
    for (qsizetype from = 0; from < distinct.size(); from += BarcodesPerQuery) {
        Recordset rs = QueryAssetsIn(conn, select, QStringLiteral("fBarCode"), distinct.mid(from, BarcodesPerQuery), condition);
        ++queries_;
        if (!rs.isOpen()) {
            error_ = rs.error();
            results_.clear();
            rows_.clear();
            return false;
        }
        // The slot rs will occupy once it is pushed below; the hash stores this number, not a
        // pointer, because results_ may reallocate while it grows.
        const int result = int(results_.size());
        const int barcode = rs.indexOf(QStringLiteral("fBarCode"));
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString key = rs.textAt(r, barcode);
            // Only the first record of a barcode is kept. The index is the size before the insert,
            // so kept records are numbered 0, 1, 2 without gaps, across all queries.
            if (!rows_.contains(key))
                rows_.insert(key, Where{result, r, int(rows_.size())});
        }
        results_.push_back(std::move(rs));
    }
    return true;
}

ScannedAssets::Found ScannedAssets::find(const QString& barcode) const
{
    const auto it = rows_.constFind(barcode);
    if (it == rows_.constEnd())
        return {};
    // The pointer leads into results_, so a Found must not be used after the next read, which
    // clears that vector.
    return {&results_[size_t(it->result)], it->row, it->index};
}

} // namespace temvora
