// The data scope of asset definitions.
#include "reportdef/ReportScope.h"

#include "security/Rights.h"

namespace temvora {

// Turns the signed-in group's restriction clauses into SQL terms and adds them to a report's
// condition. The definition's Rs_DataScope marker picks the form of the terms, and the last
// WithDataScope() overload chains the steps: read the kind, build the terms, merge them. The
// clauses come from the globals DepartRestrictSql and StyleRestrictSql, so results follow their
// current values.
DataScopeKind DefinitionDataScope(Connection& conn, const QString& key)
{
    Recordset rs = conn.query(QStringLiteral("SELECT Rs_DataScope FROM T_RptSet WHERE Rs_No = ?"), {key.trimmed()});
    if (!rs.isOpen())
        return DataScopeKind::Unknown;
    if (rs.eof())
        return DataScopeKind::None;
    switch (rs.integer(QStringLiteral("Rs_DataScope"))) {
    case 0: return DataScopeKind::None;
    case 1: return DataScopeKind::RowColumns;
    case 2: return DataScopeKind::ThroughAsset;
    default: return DataScopeKind::Unknown;
    }
}

QString DataScopeTerms()
{
    QStringList terms;
    for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
        if (!clause->trimmed().isEmpty())
            terms << RestrictClauseFor(*clause, QString()).trimmed();
    return terms.join(QStringLiteral(" And "));
}

QString DataScopeTerms(DataScopeKind kind)
{
    if (kind == DataScopeKind::None)
        return QString();
    const QString own = DataScopeTerms();
    // An unrestricted group leaves here whatever the kind, so the deny-all term below applies only
    // to groups that have a restriction.
    if (own.isEmpty())
        return own;
    switch (kind) {
    case DataScopeKind::RowColumns:
        return own;
    case DataScopeKind::ThroughAsset: {
        // The clauses as stored name tAssetsStock's own columns, so the subquery
        // reads them from the asset itself whatever the rows' source calls its own.
        QStringList terms;
        for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
            if (!clause->trimmed().isEmpty())
                terms << clause->trimmed();
        return QStringLiteral("fAssetId IN (SELECT tAssetsStock.fAssetId FROM tAssetsStock WHERE ")
             + terms.join(QStringLiteral(" And ")) + QStringLiteral(")");
    }
    default:
        // Unknown lands here: when the marker cannot be read, a restricted group gets the deny-all
        // term instead of an unscoped list.
        return RestrictDenyAll.trimmed();
    }
}

BoundStatement WithDataScope(const BoundStatement& condition, const QString& scopeTerms)
{
    if (scopeTerms.trimmed().isEmpty())
        return condition;
    if (condition.isEmpty())
        return BoundStatement(QStringLiteral(" where ") + scopeTerms);
    const QString trimmed = condition.text.trimmed();
    // The prefix is six characters long, hence mid(6): " where a=1 or b=2" becomes " where (a=1 or
    // b=2) And " plus the scope. The scope is plain text without marks, so the bound values still
    // match in number and order.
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
    return WithDataScope(condition, DataScopeTerms(DefinitionDataScope(conn, key)));
}

} // namespace temvora
