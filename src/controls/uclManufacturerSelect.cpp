// The picker of an asset's manufacturer: tManufacturer rows typed "生产商" or untyped.
#include "controls/uclManufacturerSelect.h"

namespace temvora {

uclManufacturerSelect::uclManufacturerSelect(QWidget* parent)
    : ManufacturerListPicker(QStringLiteral("生产商"), QStringLiteral("cmbManufName"), QStringLiteral("cmbManufID"), parent)
{
    setObjectName(QStringLiteral("uclManufacturerSelect"));
}

} // namespace temvora
