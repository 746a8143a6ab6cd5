// The picker of an asset's status (tAssetStatus), in key order.
#include "controls/uclAssetStatusSelect.h"

namespace temvora {

uclAssetStatusSelect::uclAssetStatusSelect(QWidget* parent) : ComboPicker(QStringLiteral("cmbAssetStatusName"), QStringLiteral("cmbAssetStatusID"), parent)
{
    setObjectName(QStringLiteral("uclAssetStatusSelect"));
}

ComboPicker::Source uclAssetStatusSelect::source() const
{
    return {QStringLiteral("select fAssetStatusId, fAssetStatusName from tAssetStatus order by fAssetStatusId"), {},
            QStringLiteral("fAssetStatusId"), QStringLiteral("fAssetStatusName")};
}

} // namespace temvora
