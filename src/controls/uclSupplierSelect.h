// The picker of a supplier: tManufacturer rows typed "代理商" or untyped.
#pragma once

#include "controls/ManufacturerListPicker.h"

namespace temvora {

class uclSupplierSelect : public ManufacturerListPicker {
    Q_OBJECT

public:
    explicit uclSupplierSelect(QWidget* parent = nullptr);
};

} // namespace temvora
