// Manufacturer and supplier lists.
#include "controls/ManufacturerListPicker.h"

namespace temvora {

// Gives the base picker the rows of tManufacturer for one type, which is fixed at construction.
ManufacturerListPicker::ManufacturerListPicker(const QString& manufType, const QString& nameListName,
                                               const QString& idListName, QWidget* parent)
    : ComboPicker(nameListName, idListName, parent), manufType_(manufType)
{
}

ComboPicker::Source ManufacturerListPicker::source() const
{
    // The null test stands apart because in SQL a null never equals '', so rows without a type
    // would otherwise drop out.
    return {QStringLiteral("select fManufId, fManufName from tManufacturer"
                           " where fManufType = ? or fManufType = '' or fManufType is null"
                           " order by fManufId"),
            {manufType_}, QStringLiteral("fManufId"), QStringLiteral("fManufName")};
}

} // namespace temvora
