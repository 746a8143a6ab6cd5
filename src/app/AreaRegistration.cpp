// The registration calls of the areas built into the program: each area's forms
// go into the form registry and its start-up slots are filled before the start-up
// runs. An area that joins the program adds its call here.
#include "AreaRegistration.h"

#include "assets/AssetsRegistration.h"
#include "assets/batch/AssetBatchRegistration.h"
#include "assets/cards/AssetCardsRegistration.h"
#include "assets/forms/AssetFormsRegistration.h"
#include "basedata/BaseDataRegistration.h"
#include "bills/BillsRegistration.h"
#include "basedata/TreePickResult.h"
#include "consumables/ConsumablesRegistration.h"
#include "depreciation/DepreciationRegistration.h"
#include "import/ImportRegistration.h"
#include "consumables/StockBillsRegistration.h"
#include "consumables/BatchBillForms.h"
#include "consumables/reports/InOutReportsRegistration.h"
#include "consumables/reports/stock/StockReportsRegistration.h"
#include "import/LedgerRegistration.h"
#include "labels/LabelsRegistration.h"
#include "reportdef/ReportDefRegistration.h"
#include "search/SearchRegistration.h"
#include "search/TreePickerHook.h"
#include "security/SecurityRegistration.h"
#include "shell/mainwindow/mFrmMain.h"
#include "shell/startup/StartupForms.h"
#include "shell/startup/StartupHooks.h"
#include "terminal/TerminalRegistration.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/repair/RepairRegistration.h"

namespace temvora {

void RegisterAreas()
{
    RegisterStartupForms();
    Hooks().createMainWindow = [] { return static_cast<QWidget*>(new mFrmMain); };
    RegisterSecurity();
    RegisterTerminal();
    RegisterReportDefinitions();
    RegisterAssets();
    RegisterLabels();
    RegisterSearch();
    RegisterBaseData();
    RegisterAssetForms();
    RegisterConsumables();
    RegisterStockBills();
    RegisterBatchStockBills();
    RegisterInOutReports();
    RegisterStockReports();
    RegisterAssetBatchForms();
    RegisterAssetCardForms();
    RegisterTransactions();
    RegisterDepreciation();
    RegisterImports();
    RegisterRepairForms();
    RegisterBills();
    RegisterApplicationForms();
    RegisterLedgerImports();
    // The search framework opens the base data's tree pickers without linking them.
    SetTreePicker([](TreeKind kind, const QString& presetId, QWidget* parent) {
        return PickTreeNode(kind, presetId, parent);
    });
}

} // namespace temvora
