// The picker of an asset's use (tUseOfAsset), in key order.
#include "controls/uclUseOfAssetSelect.h"

namespace temvora {

uclUseOfAssetSelect::uclUseOfAssetSelect(QWidget* parent) : ComboPicker(QStringLiteral("cmbUseOfAssetName"), QStringLiteral("cmbUseOfAssetID"), parent)
{
    setObjectName(QStringLiteral("uclUseOfAssetSelect"));
}

ComboPicker::Source uclUseOfAssetSelect::source() const
{
    return {QStringLiteral("select fUseOfAssetId, fUseOfAssetName from tUseOfAsset order by fUseOfAssetId"), {},
            QStringLiteral("fUseOfAssetId"), QStringLiteral("fUseOfAssetName")};
}

} // namespace temvora
