// The reference check of a subtree.
#include "basedata/NodeReferences.h"

#if __has_include("assets/ReferenceChecks.h")
#include "assets/ReferenceChecks.h"
#define TEMVORA_HAS_REFERENCE_CHECKS 1
#endif

namespace temvora {

// The build picks the body: where the header was found, error is never written and an empty ids
// gives Free; where it was not, each call gives Unknown, whatever ids holds.
NodeUse SubtreeReferenced(const QStringList& ids, int referenceKind, QString* error)
{
#ifdef TEMVORA_HAS_REFERENCE_CHECKS
    for (const QString& id : ids) {
        if (IsIdReferenced(id, referenceKind))
            return NodeUse::InUse;
    }
    return NodeUse::Free;
#else
    Q_UNUSED(ids);
    Q_UNUSED(referenceKind);
    if (error)
        *error = QStringLiteral("The reference checks of the asset register are not built in.");
    return NodeUse::Unknown;
#endif
}

} // namespace temvora
