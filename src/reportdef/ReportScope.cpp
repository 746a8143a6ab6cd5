// The data scope of asset definitions.
#include "reportdef/ReportScope.h"

#include "security/Rights.h"

namespace temvora {

bool DefinitionHasDataScope(Connection& conn, const QString& key)
{
    Recordset rs = conn.query(QStringLiteral("SELECT Rs_DataScope FROM T_RptSet WHERE Rs_No = ?"), {key.trimmed()});
    if (!rs.isOpen())
        return true;
    return !rs.eof() && rs.integer(QStringLiteral("Rs_DataScope")) != 0;
}

QString DataScopeTerms()
{
    QStringList terms;
    for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
        if (!clause->trimmed().isEmpty())
            terms << RestrictClauseFor(*clause, QString()).trimmed();
    return terms.join(QStringLiteral(" And "));
}

BoundStatement WithDataScope(const BoundStatement& condition, const QString& scopeTerms)
{
    if (scopeTerms.trimmed().isEmpty())
        return condition;
    if (condition.isEmpty())
        return BoundStatement(QStringLiteral(" where ") + scopeTerms);
    const QString trimmed = condition.text.trimmed();
    if (trimmed.startsWith(QStringLiteral("where "), Qt::CaseInsensitive)) {
        // The caller's conditions stay one term, so an "or" among them cannot
        // reach past the scope.
        BoundStatement out(QStringLiteral(" where (") + trimmed.mid(6) + QStringLiteral(") And ") + scopeTerms,
                           condition.values);
        return out;
    }
    BoundStatement out = condition;
    out.append(QStringLiteral(" And ") + scopeTerms);
    return out;
}

BoundStatement WithDataScope(Connection& conn, const BoundStatement& condition, const QString& key)
{
    if (!DefinitionHasDataScope(conn, key))
        return condition;
    return WithDataScope(condition, DataScopeTerms());
}

} // namespace temvora
