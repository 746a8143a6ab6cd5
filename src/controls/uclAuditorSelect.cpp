// The picker of a bill's auditor, chosen from the users (userid), in key order.
#include "controls/uclAuditorSelect.h"

namespace temvora {

uclAuditorSelect::uclAuditorSelect(QWidget* parent) : ComboPicker(QStringLiteral("cmbAuditorName"), QStringLiteral("cmbAuditorID"), parent)
{
    setObjectName(QStringLiteral("uclAuditorSelect"));
}

ComboPicker::Source uclAuditorSelect::source() const
{
    return {QStringLiteral("select userid, name from userid order by userid"), {}, QStringLiteral("Userid"),
            QStringLiteral("Name")};
}

} // namespace temvora
