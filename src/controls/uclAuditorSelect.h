// The picker of a bill's auditor, chosen from the users (userid), in key order.
#pragma once

#include "controls/ComboPicker.h"

namespace temvora {

class uclAuditorSelect : public ComboPicker {
    Q_OBJECT

public:
    explicit uclAuditorSelect(QWidget* parent = nullptr);

protected:
    Source source() const override;
};

} // namespace temvora
