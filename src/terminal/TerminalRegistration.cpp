/*
 * Enters the terminal and stock-check forms in the shared FormRegistry, each under its name with a
 * form kind and a factory. Nothing is constructed here: a factory builds its form, under the
 * parent it is given, when it is called. RegisterTerminal therefore has to run before a form is
 * asked for by name.
 */
#include "terminal/TerminalRegistration.h"

#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "terminal/TerminalLists.h"
#include "terminal/TerminalSettings.h"
#include "terminal/frm_Bus_CheckStockView.h"
#include "terminal/frm_Bus_StockCheckExecManual.h"
#include "terminal/frm_Rpt_StockCheckCollect.h"
#include "terminal/frm_Rpt_StockCheckDet.h"

namespace temvora {

void RegisterTerminal()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frmTerminalSet"), FormKind::Modal, [](QWidget* parent) { return new frmTerminalSet(parent); });
    forms.add(QStringLiteral("frm_Comm_User"), FormKind::Modal, [](QWidget* parent) { return new frm_Comm_User(parent); });
    // Anything other than "HT470" counts as "WinCE", including a model typed by hand in the
    // settings. The global is read when a form is created, so a changed setting applies to the
    // next form opened.
    const auto model = [] { return TerminalModel == QStringLiteral("HT470") ? QStringLiteral("HT470") : QStringLiteral("WinCE"); };
    // The helper is captured by value, because it is a local of this function and the factory is
    // called later.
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
    // The stock-check list, manual counting and the two reports.
    forms.add(QStringLiteral("frm_Bus_CheckStockView"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_CheckStockView(parent); });
    forms.add(QStringLiteral("frm_Bus_StockCheckExecManual"), FormKind::Modeless,
              [](QWidget* parent) { return new frm_Bus_StockCheckExecManual(parent); });
    forms.add(QStringLiteral("frm_Rpt_StockCheckCollect"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Rpt_StockCheckCollect(parent); });
    forms.add(QStringLiteral("frm_Rpt_StockCheckDet"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Rpt_StockCheckDet(parent); });
}

} // namespace temvora
