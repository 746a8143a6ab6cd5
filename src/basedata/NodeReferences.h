// Whether any node of a subtree is still referenced by other data (assets,
// transfers, category defaults, labels), through the reference checks of the
// asset register.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

enum class NodeUse { Free, InUse, Unknown };

// InUse as soon as one id is referenced under the reference kind; Unknown (with
// *error) when the check could not be made, so nothing may be deleted.
NodeUse SubtreeReferenced(const QStringList& ids, int referenceKind, QString* error);

} // namespace temvora
