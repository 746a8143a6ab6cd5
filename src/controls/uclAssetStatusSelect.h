// The picker of an asset's status (tAssetStatus), in key order.
#pragma once

#include "controls/ComboPicker.h"

namespace temvora {

class uclAssetStatusSelect : public ComboPicker {
    Q_OBJECT

public:
    explicit uclAssetStatusSelect(QWidget* parent = nullptr);

protected:
    Source source() const override;
};

} // namespace temvora
