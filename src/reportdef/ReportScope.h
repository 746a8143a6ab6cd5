// The signed-in group's data scope over the lists and reports of definitions whose
// rows are assets or lines of assets: every definition marked in T_RptSet
// (Rs_DataScope) gets the group's department and category exclusions added to its
// condition, in every path that runs it (fill, refresh, print, export).
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QString>

namespace temvora {

// How the rows of a definition meet the data scope, as Rs_DataScope stores it.
enum class DataScopeKind {
    None = 0,         // rows that are not assets (codes, bill headers, consumables)
    RowColumns = 1,   // each row carries its asset's own fDepartId and fStyleId
    ThroughAsset = 2, // each row carries its asset's fAssetId and no department and
                      // category of the asset's own (a bill line, a depreciation row):
                      // the scope goes through the asset's own department and category
    Unknown = -1,     // the marker could not be read: no row passes a restricted group
};

// The kind of the definition of key. A failed read or a value the program does
// not know is Unknown, so the scope is never lost.
DataScopeKind DefinitionDataScope(Connection& conn, const QString& key);

// The scope terms of the signed-in group over the rows' own department and
// category columns, without the table qualifier, joined by " And " (no leading
// word); empty when the group is not restricted.
QString DataScopeTerms();
// ... for rows of that kind: empty for None and for an unrestricted group.
QString DataScopeTerms(DataScopeKind kind);

// The condition with the scope terms added: "" or " where <conditions>" becomes
// " where (<conditions>) And <scope>" (or " where <scope>"); any other tail of the
// caller's own gets " And <scope>" behind it.
BoundStatement WithDataScope(const BoundStatement& condition, const QString& scopeTerms);
// ... for the definition of key: unchanged when the definition is not marked.
BoundStatement WithDataScope(Connection& conn, const BoundStatement& condition, const QString& key);

} // namespace temvora
