// The node-report engine: listed nodes, grouped measures and their roll-up.
#include "depreciation/NodeReport.h"

#include "basedata/CodeTree.h"
#include "basedata/CodeTreeFilter.h"
#include "core/Recordset.h"
#include "core/Fixed.h"
#include "security/Rights.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace temvora {

namespace {

// Works out which nodes a click lists and which sums each of them shows. listNodes reads the
// dimension's table into nodes that carry a subtree key; readMeasure runs one grouped query and
// sorts its groups by the same kind of key; figuresOf then adds up a node's groups by binary
// search, without another query. The keys must agree between nodes and groups, so a change to
// SubtreeKey's use in listNodes or to groupColumn has to be matched in the other. A measure has to
// be read successfully before figuresOf is given it.
const QString NodeRoot = QStringLiteral("A");

TreeKind treeKindOfDimension(ReportDimension d)
{
    switch (d) {
    case ReportDimension::Category: return TreeKind::Category;
    case ReportDimension::Department: return TreeKind::Department;
    case ReportDimension::StoreSite: return TreeKind::StoreSite;
    default: return TreeKind::None;
    }
}

// Appends without clearing; listNodes has emptied the list before. The key of a use is its name
// because groupColumn groups uses by fUseOfAssetName.
bool listUseNodes(Connection& conn, const QString& idPath, std::vector<ReportNode>* nodes, QString* error)
{
    const bool all = idPath == NodeRoot;
    // The id is bound only when the WHERE text is there, so placeholders and values stay equal in
    // number.
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fUseOfAssetId, fUseOfAssetName FROM tUseOfAsset%1 ORDER BY fUseOfAssetNo, fUseOfAssetId")
            .arg(all ? QString() : QStringLiteral(" WHERE fUseOfAssetId = ?")),
        all ? QVariantList{} : QVariantList{idPath});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
        ReportNode n;
        n.id = rs.textAt(r, 0);
        n.name = rs.textAt(r, 1);
        n.parentId = NodeRoot;
        n.idPath = n.name;
        n.countsToTotals = true;
        nodes->push_back(std::move(n));
    }
    return true;
}

// The character after the key must be a dot: "A.10" starts with "A.1", but its next character is
// '0', so it is not below it. The size test comes first because at() needs an existing position.
bool pathWithin(const QString& path, const QString& key)
{
    return path == key || (path.size() > key.size() && path.startsWith(key) && path.at(key.size()) == u'.');
}

} // namespace

NodeReportEngine::NodeReportEngine(Connection& conn, ReportDimension dimension, ReportFilters filters)
    : conn_(conn), dimension_(dimension), filters_(std::move(filters))
{
}

bool NodeReportEngine::listNodes(const QString& idPath, bool withBelow, std::vector<ReportNode>* nodes,
                                 QString* error) const
{
    nodes->clear();
    if (dimension_ == ReportDimension::Use)
        return listUseNodes(conn_, idPath, nodes, error);
    const TreeKind kind = treeKindOfDimension(dimension_);
    // Without a dimension the list is empty, and that counts as success.
    if (kind == TreeKind::None)
        return true;
    const CodeTreeShape& shape = TreeShapeOf(kind);
    std::vector<CodeTreeRow> rows;
    if (!ReadCodeTreeRows(conn_, shape, &rows, error))
        return false;
    for (const CodeTreeRow& row : rows) {
        ReportNode n;
        n.id = row.id;
        n.name = row.name;
        n.parentId = row.parentId;
        n.idPath = SubtreeKey(shape, row.id, row.path);
        bool listed = false;
        if (withBelow)
            listed = idPath == NodeRoot ? true : pathWithin(n.idPath, idPath);
        else
            listed = idPath == NodeRoot ? n.parentId == NodeRoot : n.idPath == idPath;
        if (!listed)
            continue;
        // Only nodes whose figures do not overlap may count. With everything below the root
        // listed, "A.1" already contains the sums of "A.1.2", so adding both to the totals would
        // count the lower node twice.
        n.countsToTotals = n.parentId == NodeRoot || n.idPath == idPath;
        nodes->push_back(std::move(n));
    }
    // Nodes equal in both path and name keep the order in which the rows were read.
    std::stable_sort(nodes->begin(), nodes->end(), [](const ReportNode& a, const ReportNode& b) {
        if (a.idPath != b.idPath)
            return a.idPath < b.idPath;
        return a.name < b.name;
    });
    return true;
}

// The text opens with AND, so it has to follow a condition. Each append carries a fragment
// together with its values, which keeps the values in the order of their placeholders.
BoundStatement NodeReportEngine::assetConditions(const QString& alias) const
{
    BoundStatement s;
    const QString q = alias.isEmpty() ? QString() : alias + u'.';
    const std::pair<const char*, const QString*> filters[] = {
        {"fStyleIdPath", &filters_.stylePath},
        {"fDepartIdPath", &filters_.departPath},
        {"fStoreIdPath", &filters_.storeSitePath},
    };
    for (const auto& [column, path] : filters) {
        s.append(QStringLiteral(" AND "));
        s.append(CodeTreeFilter::SubtreeFragment(q + QLatin1String(column), *path));
    }
    s.append(RestrictConditions(q));
    return s;
}

QString NodeReportEngine::groupColumn(const QString& alias) const
{
    const QString q = alias.isEmpty() ? QString() : alias + u'.';
    switch (dimension_) {
    case ReportDimension::Category: return q + QStringLiteral("fStyleIdPath");
    case ReportDimension::Department: return q + QStringLiteral("fDepartIdPath");
    case ReportDimension::StoreSite: return q + QStringLiteral("fStoreIdPath");
    case ReportDimension::Use: return q + QStringLiteral("fUseOfAssetName");
    case ReportDimension::None: break;
    }
    return QStringLiteral("NULL");
}

bool NodeReportEngine::readMeasure(const QString& aggregates, int width, const QString& from,
                                   const BoundStatement& where, GroupedMeasure* measure, QString* error) const
{
    const QString group = groupColumn(QStringLiteral("a"));
    // The brackets around the caller's condition keep an OR in it from escaping what is appended:
    // in "x OR y AND scope", rows matching x would skip the scope. The condition must not be
    // empty, since "()" is not valid SQL.
    BoundStatement s(QStringLiteral("SELECT %1, %2 FROM %3 WHERE (").arg(group, aggregates, from));
    s.append(where);
    s.append(QStringLiteral(") AND %1 IS NOT NULL").arg(group));
    s.append(assetConditions(QStringLiteral("a")));
    s.append(QStringLiteral(" GROUP BY %1").arg(group));
    // Recorded before it runs, so a statement that fails is in the sink too.
    if (sink_)
        sink_->push_back(s);
    measure->groups.clear();
    measure->width = width;
    const bool ok = conn_.select(s.text, s.values, [&](QSqlQuery& q) {
        // The server's sums as their exact text, where a double would round them.
        const Recordset::ExactNumerics exact(q);
        while (q.next()) {
            GroupedMeasure::Group g;
            g.key = q.value(0).toString();
            g.sums.reserve(size_t(width));
            for (int i = 0; i < width; ++i) {
                const QVariant v = exact.value(i + 1);
                if (v.isNull())
                    g.sums.emplace_back(std::nullopt);
                else
                    g.sums.emplace_back(Money::fromValue(v));
            }
            measure->groups.push_back(std::move(g));
        }
        return true;
    });
    if (!ok) {
        if (error)
            *error = conn_.lastError();
        return false;
    }
    // The query has no ORDER BY, and a database collation may order text differently from
    // QString's operator<. figuresOf searches with that operator, so the sort has to be done here
    // with the same one.
    std::sort(measure->groups.begin(), measure->groups.end(),
              [](const GroupedMeasure::Group& a, const GroupedMeasure::Group& b) { return a.key < b.key; });
    return true;
}

std::vector<std::optional<Money>> NodeReportEngine::figuresOf(const GroupedMeasure& measure,
                                                              const ReportNode& node) const
{
    // Each sum starts absent and becomes an amount at the first group that has one: absent,
    // absent, 5.00 gives 5.00, while absent throughout stays absent and shows as an empty cell
    // rather than 0.
    std::vector<std::optional<Money>> sums(size_t(measure.width));
    const auto add = [&](const GroupedMeasure::Group& g) {
        for (size_t i = 0; i < sums.size() && i < g.sums.size(); ++i) {
            if (g.sums[i])
                sums[i] = sums[i].value_or(Money()) + *g.sums[i];
        }
    };
    const auto byKey = [](const GroupedMeasure::Group& g, const QString& k) { return g.key < k; };
    auto it = std::lower_bound(measure.groups.begin(), measure.groups.end(), node.idPath, byKey);
    if (it != measure.groups.end() && it->key == node.idPath)
        add(*it);
    // Use names are no paths: a use named "X.Y" is not part of a use named "X", so only the equal
    // key counts.
    if (dimension_ == ReportDimension::Use)
        return sums;
    // The keys below the node: from "P." up to (not including) "P/", '/' following '.'.
    const QString below = node.idPath + u'.';
    // The node's own key needs its separate search above, because other keys can sort between it
    // and its children: '-' comes before '.', so the order is "A.1", "A.1-2", "A.1.3", and "A.10"
    // lies past "A.1/".
    const QString end = node.idPath + u'/';
    for (it = std::lower_bound(measure.groups.begin(), measure.groups.end(), below, byKey);
         it != measure.groups.end() && it->key < end; ++it)
        add(*it);
    return sums;
}

QString PlainNumberText(const std::optional<Money>& value)
{
    return value ? value->toPlainString() : QString();
}

// The rounded value only decides whether the cell is empty; the text shows the value unrounded.
// 0.004 gives an empty cell, 2.675 gives "2.675".
QString AmountCellText(double value)
{
    if (std::fabs(Round2(value)) < 0.005)
        return QString();
    return QString::number(value, 'g', 15);
}

// Unlike AmountCellText, a small remainder stays visible: 0.004 gives "0.004".
QString TotalCellText(double value)
{
    return value == 0.0 ? QString() : QString::number(value, 'g', 15);
}

QString AmountCellText(Money value)
{
    return value == Money() ? QString() : value.toPlainString();
}

// In whole cents nothing lies between 0 and 0.01, so both rules for an empty cell come to the
// same.
QString TotalCellText(Money value)
{
    return AmountCellText(value);
}

double Round2(double value)
{
    // Infinity and NaN have no decimal text to round, so they count as 0.
    if (!std::isfinite(value))
        return 0.0;
    // Through the decimal text, so 2.675 (2.67499999... in binary) rounds as it reads.
    const qint64 cents = Money::fromText(QString::number(value, 'f', 6)).cents();
    return double(cents) / 100.0;
}

// The expression is inserted twice, so it must not contain a bound placeholder, which would then
// need two values. 1.005 becomes 100.500001 and rounds to 101, -1.005 becomes -101; a NULL amount
// stays NULL.
QString CentsExpression(const QString& expr)
{
    // The nudge decides exact halves (and binary values just below them) away
    // from zero on both engines, whatever their own rounding of halves.
    return QStringLiteral("CAST(ROUND((%1) * 100 + CASE WHEN (%1) < 0 THEN -0.000001 ELSE 0.000001 END) AS BIGINT)")
        .arg(expr);
}

// The last day is found by stepping back from the next month, which covers leap years and
// December: for 2024-02, next is 2024-03-01 and last 2024-02-29. A month outside 1 to 12 gives
// three invalid dates.
MonthBounds BoundsOfMonth(int year, int month)
{
    MonthBounds b;
    b.first = QDate(year, month, 1);
    b.next = b.first.addMonths(1);
    b.last = b.next.addDays(-1);
    return b;
}

} // namespace temvora
