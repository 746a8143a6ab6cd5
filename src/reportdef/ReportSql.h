// The statement of a report definition: "select " + the select list of its shown
// and working columns + " From " + its source, with the state-code columns turned
// into texts, optional extra select items, the caller's condition and an optional
// limit of 100 rows. One SQL text serves both engines: identifiers are never
// quoted and literals keep their case. A plain class, tested without a window.
#pragma once

#include "core/Dialect.h"
#include "reportdef/RptSet.h"

#include <QString>

namespace temvora {

struct ReportSqlOptions {
    bool english = false;   // take Rsd_ExpressionEN instead of Rsd_ExpressionCN
    bool top100 = false;    // only the first 100 rows
    QString extraSelect;    // further select items (beginning with a comma); empty for none
};

class ReportSqlBuilder {
public:
    // The select list: for each shown or working column, its expression, " as " and
    // its class name, joined by ","; a line break (CR LF) after every 11th item.
    // Removes every other column from the collection.
    static QString BuildSelectColumns(cls_Sys_RptSetDet& columns, bool english);
    // "select " + BuildSelectColumns + " From " + the definition's Rs_rptSearchSql.
    static QString BuildReportSql(cls_Sys_RptSetPro& definition, bool english);
    // Replaces the items "fUseStatus  as dfUseStatus" and "fStatusFlag  as
    // dfStatusFlag" (two blanks before "as", any letter case) by expressions that
    // show the codes as texts: 1 正常, 2 维修, 3 报废; 2 借用 (else empty).
    static QString RewriteStatusColumns(const QString& statement);
    // The whole statement run by a grid fill: the built select with its status
    // rewrites, the extra select items before " From ", a blank and the condition,
    // then the row limit. Removes the unselected columns from the definition.
    static QString BuildStatement(cls_Sys_RptSetPro& definition, const QString& condition,
                                  const ReportSqlOptions& options, const Dialect& dialect);

    // The two replacement items, as the rewrite writes them.
    static QString useStatusItem();
    static QString statusFlagItem();
};

} // namespace temvora
