// How a bill takes assets from the register: the picker's condition (a fixed
// condition, then the group's data scope), the search-and-pick dialog over
// RS05000010, and reading the chosen assets back 50 ids to a query.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace temvora {

class ProgressSession;

// The fixed condition followed by " And " and the department and category
// restrictions of the signed-in user's group, unqualified (for the asset views).
QString BillPickCondition(const QString& fixed = QStringLiteral("fUseStatus<>'3'"));

// Opens frm_Comm_PowerSearchNew over RS05000010 with several rows selectable and
// the condition; the chosen asset ids, or nothing when the operator cancelled.
std::optional<QStringList> PickBillAssets(QWidget* parent, const QString& condition);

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

} // namespace temvora
