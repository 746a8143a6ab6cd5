// The signed-in group's data scope over the lists and reports of definitions whose
// rows are assets: every definition marked in T_RptSet (Rs_DataScope = 1) gets the
// group's department and category exclusions added to its condition, in every
// path that runs it (fill, refresh, print, export).
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QString>

namespace temvora {

// Whether the definition of key carries the asset's department and category
// columns. A failed read counts as marked, so the scope is never lost (the query
// then fails instead of showing assets outside the scope).
bool DefinitionHasDataScope(Connection& conn, const QString& key);

// The scope terms of the signed-in group, without the table qualifier, joined by
// " And " (no leading word); empty when the group is not restricted.
QString DataScopeTerms();

// The condition with the scope terms added: "" or " where <conditions>" becomes
// " where (<conditions>) And <scope>" (or " where <scope>"); any other tail of the
// caller's own gets " And <scope>" behind it.
BoundStatement WithDataScope(const BoundStatement& condition, const QString& scopeTerms);
// ... for the definition of key: unchanged when the definition is not marked.
BoundStatement WithDataScope(Connection& conn, const BoundStatement& condition, const QString& key);

} // namespace temvora
