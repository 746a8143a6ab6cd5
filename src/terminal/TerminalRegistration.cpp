#include "terminal/TerminalRegistration.h"

#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "terminal/TerminalLists.h"
#include "terminal/TerminalSettings.h"
#include "terminal/frm_Bus_StockCheck.h"
#include "terminal/frm_Bus_StockCheckExec.h"

namespace temvora {

void RegisterTerminal()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frmTerminalSet"), FormKind::Modal, [](QWidget* parent) { return new frmTerminalSet(parent); });
    forms.add(QStringLiteral("frm_Comm_User"), FormKind::Modal, [](QWidget* parent) { return new frm_Comm_User(parent); });
    const auto model = [] { return TerminalModel == QStringLiteral("HT470") ? QStringLiteral("HT470") : QStringLiteral("WinCE"); };
    forms.add(QStringLiteral("frm_Comm_LoadOutSite"), FormKind::Modal, [model](QWidget* parent) {
        auto* form = new frm_Comm_LoadOutSite(parent);
        form->strTerminal = model();
        return form;
    });
    forms.add(QStringLiteral("frm_Comm_LoadOutDepart"), FormKind::Modal, [model](QWidget* parent) {
        auto* form = new frm_Comm_LoadOutDepart(parent);
        form->strTerminal = model();
        return form;
    });
    forms.add(QStringLiteral("frm_Bus_StockCheck"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_StockCheck(parent); });
    forms.add(QStringLiteral("frm_Bus_StockCheckExec"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_StockCheckExec(parent); });
}

} // namespace temvora
