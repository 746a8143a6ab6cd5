// The picker of an asset's use (tUseOfAsset), in key order.
#pragma once

#include "controls/ComboPicker.h"

namespace temvora {

class uclUseOfAssetSelect : public ComboPicker {
    Q_OBJECT

public:
    explicit uclUseOfAssetSelect(QWidget* parent = nullptr);

protected:
    Source source() const override;
};

} // namespace temvora
