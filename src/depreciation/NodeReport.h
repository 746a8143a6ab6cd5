// The node-report engine behind the tree reports (depreciation table, change
// reports, increase and decrease report): which nodes a click on a tree node lists,
// which of them count toward the totals row, and each measure of the report read
// by ONE grouped query over the assets (grouped by the asset's path in the tree's
// dimension, or by its use name) and rolled up the tree in memory. A node covers
// the assets whose path is its id path or lies below it ("path = P or path LIKE
// P || '.%'", so ids of different widths never mix); an asset with a null path
// counts nowhere. Every query carries the three filter paths and the signed-in
// group's data scope; every value is bound.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "core/Fixed.h"

#include <QString>
#include <optional>
#include <vector>

namespace temvora {

// TreeDimension of the report tree frame.
enum class ReportDimension { None = 0, Category = 1, Department = 2, StoreSite = 3, Use = 4 };

// The id paths chosen in the frame's filter rows; empty: that dimension is not
// narrowed (its path must still be set).
struct ReportFilters {
    QString stylePath;
    QString departPath;
    QString storeSitePath;
};

// A listed row: a node of the dimension's table. idPath is the node's subtree key
// (categories: their stored path; departments and sites: path + id; uses: the
// use's name, which is what an asset row names).
struct ReportNode {
    QString id;
    QString name;
    QString parentId;
    QString idPath;
    bool countsToTotals = false;
};

// A measure read once for the whole register: per group key, one sum per
// aggregate (Null sums are absent). The sums are amounts of at most two places
// (money, counts) and are kept exactly: a register holds values of sixteen
// digits, which a double would show one cent off.
struct GroupedMeasure {
    struct Group {
        QString key;
        std::vector<std::optional<Money>> sums;
    };
    std::vector<Group> groups; // sorted by key
    int width = 0;
};

class NodeReportEngine {
public:
    NodeReportEngine(Connection& conn, ReportDimension dimension, ReportFilters filters);

    ReportDimension dimension() const { return dimension_; }
    Connection& connection() const { return conn_; }

    // The rows for a click on the node of idPath ("A" the root):
    //   withBelow          every node whose id path is idPath or lies below it;
    //   not, idPath "A"    the nodes directly below the root (fParentID "A");
    //   not, otherwise     the node whose id path is idPath.
    // Ordered by id path, then name. Uses: "A" lists every use by number, another
    // id the use of that id; withBelow changes nothing. A row counts toward the
    // totals when it is a top-level node or the clicked node (every use row).
    bool listNodes(const QString& idPath, bool withBelow, std::vector<ReportNode>* nodes, QString* error) const;

    // The asset conditions every measure adds for asset alias a: the three filter
    // paths (exact subtrees; an empty one requires the path to be set) and the
    // group's scope, as " AND ..." text with its values.
    BoundStatement assetConditions(const QString& alias) const;
    // The column the measures group by for alias a.
    QString groupColumn(const QString& alias) const;

    // Runs "SELECT <group column>, <aggregates> FROM <from> WHERE <where>
    // <asset conditions> GROUP BY <group column>" (asset alias "a"); aggregates
    // holds width comma-separated sums.
    bool readMeasure(const QString& aggregates, int width, const QString& from, const BoundStatement& where,
                     GroupedMeasure* measure, QString* error) const;

    // Every measure statement run from now on is also appended to sink (nullptr:
    // none), for comparing a report with its raw aggregate queries.
    void recordStatements(std::vector<BoundStatement>* sink) { sink_ = sink; }

    // The sums of a node: over every group whose key is the node's id path or
    // lies below it (uses: equals it); Null where no group had a value.
    std::vector<std::optional<Money>> figuresOf(const GroupedMeasure& measure, const ReportNode& node) const;

private:
    Connection& conn_;
    ReportDimension dimension_;
    ReportFilters filters_;
    std::vector<BoundStatement>* sink_ = nullptr;
};

// --- cell texts ------------------------------------------------------------------
// A sum as its plain number text (every digit, no separators, no trailing
// zeros); empty for Null.
QString PlainNumberText(const std::optional<Money>& value);
// Empty when the amount shows as 0.00 (below 0.005 either way), else its plain text.
QString AmountCellText(double value);
QString AmountCellText(Money value);
// A totals cell: empty when the total is exactly 0.
QString TotalCellText(double value);
QString TotalCellText(Money value);
// Rounded to two decimals, halves away from zero, as a two-decimal format shows it.
double Round2(double value);
// The SQL of "each value rounded to whole cents" for a money expression, the same
// on both engines (halves away from zero), as a whole number of cents.
QString CentsExpression(const QString& expr);

// The dates of a month: its first and last day, and the first of the next.
struct MonthBounds {
    QDate first;
    QDate last;
    QDate next;
};
MonthBounds BoundsOfMonth(int year, int month);

} // namespace temvora
