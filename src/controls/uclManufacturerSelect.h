// The picker of an asset's manufacturer: tManufacturer rows typed "生产商" or untyped.
#pragma once

#include "controls/ManufacturerListPicker.h"

namespace temvora {

class uclManufacturerSelect : public ManufacturerListPicker {
    Q_OBJECT

public:
    explicit uclManufacturerSelect(QWidget* parent = nullptr);
};

} // namespace temvora
