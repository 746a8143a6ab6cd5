// The statements of the asset detail report and of the will-quit list and browse,
// built as bound conditions: dates, months, id paths and the operator's terms are
// values, the columns are named directly on the report's view (rpt_AssetDetail,
// v_WillQuit), and the group's data scope is joined on in every one of them.
#pragma once

#include "core/BoundStatement.h"
#include "depreciation/NodeReport.h"

#include <QDate>

namespace temvora {

class Dialect;

// One tree node and the period of the detail report: additions and decreases from
// start (included) up to end (not included), under the node's subtree ("A" or ""
// the whole tree) and the filters of the other two trees.
struct AssetDetailRequest {
    ReportDimension dimension = ReportDimension::Category;
    QString nodePath;
    QDate start;
    QDate end;
    ReportFilters filters;
};

// " where fHappenDate >= ? and fHappenDate < ? and <three subtree terms> <scope>"
// (an invalid date adds no term of its own).
BoundStatement BuildAssetDetailWhere(const Dialect& dialect, const AssetDetailRequest& request);
// The grouped statement of the report for that where part: per category name and
// asset name the added and taken-away counts and values.
BoundStatement AssetDetailStatement(const BoundStatement& where);

// The browse: main assets not scrapped whose end-of-depreciation month lies in
// first..last (both included, compared as "yyyy-mm"), under the node and the two
// filters, in the group's scope, ordered by month, category, department and id.
struct WillQuitBrowseRequest {
    ReportDimension dimension = ReportDimension::Department;
    QString nodePath;
    QDate first;
    QDate last;
    ReportFilters filters;
};
BoundStatement WillQuitBrowseWhere(const WillQuitBrowseRequest& request);

// The list's where part after a panel search: the panel's terms (columns of the
// view, unqualified), the group's scope and the list's order.
BoundStatement WillQuitPanelWhere(const BoundStatement& panelTerms);
// After an advanced search: its condition ("" or " where ...") and the scope.
BoundStatement WillQuitAdvancedWhere(const BoundStatement& condition);
// The group's scope alone as a where part ("" when the group has none).
BoundStatement WillQuitScopeWhere();
// "select * from v_WillQuit " + where: the rows label printing receives.
BoundStatement WillQuitLabelStatement(const BoundStatement& where);

// The order of the list after a panel search and of the browse.
inline constexpr const char* WillQuitOrder = " Order by fEndDepreciationTime, fStyleId, fDepartId, fAssetID";

} // namespace temvora
