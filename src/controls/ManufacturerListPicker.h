// The pickers over tManufacturer: manufacturers and suppliers share the table and
// differ by fManufType. A row whose type is empty or missing is offered by both.
#pragma once

#include "controls/ComboPicker.h"

namespace temvora {

class ManufacturerListPicker : public ComboPicker {
    Q_OBJECT

protected:
    ManufacturerListPicker(const QString& manufType, const QString& nameListName, const QString& idListName,
                           QWidget* parent);
    Source source() const override;

private:
    QString manufType_;
};

} // namespace temvora
