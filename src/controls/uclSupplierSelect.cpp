// The picker of a supplier: tManufacturer rows typed "代理商" or untyped.
#include "controls/uclSupplierSelect.h"

namespace temvora {

uclSupplierSelect::uclSupplierSelect(QWidget* parent)
    : ManufacturerListPicker(QStringLiteral("代理商"), QStringLiteral("cmbSupplierName"), QStringLiteral("cmbSupplierID"), parent)
{
    setObjectName(QStringLiteral("uclSupplierSelect"));
}

} // namespace temvora
