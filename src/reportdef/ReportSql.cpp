// Statement building from report definitions.
#include "reportdef/ReportSql.h"

namespace temvora {

// Builds a report's SELECT from its definition: the selected columns with their aliases, then the
// definition's own FROM text. BuildStatement() adds status texts, extra columns, a condition and a
// row limit, while BuildReportSql() leaves these out. Both go through this method, which also
// removes the unselected columns from the collection it is given, so the definition passed in is
// changed.
QString ReportSqlBuilder::BuildSelectColumns(cls_Sys_RptSetDet& columns, bool english)
{
    QString result;
    int counter = 0;
    for (const RptSetDetPtr& c : columns) {
        if (!c->isSelected())
            continue;
        ++counter;
        if (!result.isEmpty())
            result += QLatin1Char(',');
        result += c->expression(english) + QStringLiteral(" as ") + c->dRsd_ClassName;
        // The break follows the 11th column of a run, and the next column's comma then opens the
        // new line.
        if (counter > 10) {
            result += QStringLiteral("\r\n");
            counter = 0;
        }
    }
    // Positions count from 1 and a removal shifts those behind it, so the loop runs backwards.
    // What remains matches the select list one to one.
    for (int i = columns.Count(); i >= 1; --i)
        if (!columns.Item(i)->isSelected())
            columns.Remove(i);
    return result;
}

QString ReportSqlBuilder::BuildReportSql(cls_Sys_RptSetPro& definition, bool english)
{
    return QStringLiteral("select ") + BuildSelectColumns(definition.dCls_Sys_RptSetDet(), english)
         + QStringLiteral(" From ") + definition.dRs_rptSearchSql;
}

QString ReportSqlBuilder::useStatusItem()
{
    // The codes are text on both engines, so they are compared as texts.
    return QStringLiteral("(case fUseStatus when '1' then '正常' when '2' then '维修' when '3' then '报废' end)"
                          " as dfusestatus");
}

QString ReportSqlBuilder::statusFlagItem()
{
    return QStringLiteral("(case fStatusFlag when '2' then '借用' end) as dfstatusflag");
}

QString ReportSqlBuilder::RewriteStatusColumns(const QString& statement)
{
    QString s = statement;
    // The two spaces arise when an expression ends in a space and " as " follows; with a single
    // space the column stays as it is.
    s.replace(QStringLiteral("fusestatus  as dfusestatus"), useStatusItem(), Qt::CaseInsensitive);
    s.replace(QStringLiteral("fstatusflag  as dfstatusflag"), statusFlagItem(), Qt::CaseInsensitive);
    return s;
}

QString ReportSqlBuilder::BuildStatement(cls_Sys_RptSetPro& definition, const QString& condition,
                                         const ReportSqlOptions& options, const Dialect& dialect)
{
    // Only the column list is rewritten, so the FROM text and the condition keep their wording.
    const QString list = RewriteStatusColumns(
        BuildSelectColumns(definition.dCls_Sys_RptSetDet(), options.english));
    // No comma is put before extraSelect, so it must bring its own.
    QString sql = QStringLiteral("select ") + list + options.extraSelect + QStringLiteral(" From ")
                + definition.dRs_rptSearchSql + QLatin1Char(' ') + condition;
    if (options.top100)
        sql += dialect.limit(100);
    return sql;
}

} // namespace temvora
