// The main window's menu tree, toolbar and form actions.
#include "shell/mainwindow/MainMenu.h"

#include "core/Globals.h"
#include "core/SystemSettings.h"

namespace temvora {

// Holds the main window's commands as three constant tables and resolves a command's name to the
// form it opens. mFrmMain turns the first two tables into menu items and toolbar buttons, and the
// name on each row then serves as the key into the third. An ordinary click, like a refresh of the
// enabled states, passes that name to FindFormAction and the row found to ChosenForm, which reads
// the settings at that moment. mFrmMain then opens the form, or greys the item when FormRegistry
// does not contain it. Names must therefore agree between the tables and with the names mFrmMain
// compares literally.
const std::vector<MainMenuItem>& MainMenuTree()
{
    // Row order is the structure: buildMenus hangs each row on the latest submenu one level up, so
    // a parent must precede its children and no level may be skipped. A row becomes a submenu when
    // the next row is deeper. For example, mnuImportKD at level 3 is followed by mnuImportKD1 at
    // level 4, so it opens a submenu; mnuImportUFIDA, back at level 3, hangs on mnuImportData
    // again. The parents array there has five slots indexed by level, which makes 4 the deepest
    // level possible.
    static const std::vector<MainMenuItem> tree = {
        {1, "mnuSystemSetUp", "系统设置(&S)[10701]", ""},
        {2, "mnuSysSetUp", "系统设置(&S)", "System &Settings"},
        {2, "User", "导出用户(&D)", "Export Users to Terminal(&D)"},
        {2, "r", "-", ""},
        {2, "menuBackup", "数据备份(&B)", "Data &Backup"},
        {2, "menuRecover", "数据恢复(&R)", "Data &Restore"},
        {2, "d", "-", ""},
        {2, "mnuImportData", "数据导入(&I)", "Data &Import"},
        {3, "mnuImport", "使用模版导入(&G)", "Import by Template(&G)"},
        {3, "mnuImportKD", "导入金蝶数据(&K)", "Import &Kingdee Data"},
        {4, "mnuImportKD1", "旧格式(&O)", "&Old Format"},
        {4, "mnuImportKD2", "新格式(&N)", "&New Format"},
        {3, "mnuImportUFIDA", "导入用友数据(&U)", "Import &UFIDA Data"},
        {3, "mnuImportArmy", "导入部队数据(&A)", "Import &Army Data"},
        {2, "mnuExport", "数据导出(&E)", "Data &Export"},
        {2, "mnuAuth", "权限管理(&M)", "Rights &Management"},
        {2, "mnuUpdatePwd", "密码修改(&U)", "Change Password(&U)"},
        {2, "E", "-", ""},
        {2, "menuPrinterSet", "标签打印机设置(&L)", "&Label Printer Setting"},
        {2, "menuNormalPrinterSet", "普通打印机设置", "Normal Printer Setting", false},
        {2, "mnuTerminalSet", "采集器设置(&T)", "&Terminal Setting"},
        {2, "mnuLanguage", "语言[10706]", "", false},
        {3, "mnuChinese", "中文(Chinese)[10707]", ""},
        {3, "mnuEnglish", "英文(English)[10708]", ""},
        {2, "mnuBar10", "-", ""},
        {2, "mnuEnd", "系统退出(&X)", "E&xit"},

        {1, "mnuProcode", "基础资料(&B)[10710]", ""},
        {2, "mnuDepart", "部门(&D)", "&Departments"},
        {2, "mnuAssetType", "资产类型(&T)", "Asset &Types"},
        {2, "mnuAppend", "类型扩展(&A)", "Type Extension(&A)", false},
        {2, "mnuOrderType", "购置方式(&O)", "Purchase M&odes"},
        {2, "mnuSite", "存放地点(&S)", "Storage &Sites"},
        {2, "mnuQuitType", "报废方式(&Q)", "Disposal Methods(&Q)"},
        {2, "mnuKeeper", "保管员/使用人(&K)", "&Keepers and Users"},
        {2, "mnuPropertyRight", "产权单位(&P)", "&Property Owners"},
        {2, "mnuUseOfAsset", "资产用途(&U)", "Asset &Uses"},
        {2, "mnuAssetStatus", "资产当前状态(&Z)", "Asset States(&Z)"},
        {2, "mnuManufacturer", "供应商(&M)", "Suppliers(&M)"},

        {1, "mnuFluent", "业务操作(&O)[10718]", ""},
        {2, "mnuAssetsStock", "资产汇总(&C)", "Assets Summary(&C)"},
        {2, "mnuAssetsBrowse", "资产浏览(&S)", "Assets Browse(&S)"},
        {2, "mnuSplit00", "-", ""},
        {2, "mnuAssetsStockAdd", "资产新增(&A)", "Assets &Addition"},
        {2, "mnuAssetsStockBatchModify", "资产批量修改(&B)", "&Batch Modification"},
        {3, "mnuAssetsStockBatchUpdate", "批量修改资产(&B)", "&Batch Modify Assets"},
        {3, "mnuAssetsStockBatch", "修改批量新增的资产(&A)", "Modify Batch-&Added Assets"},
        {2, "mnuAssetsSplit", "资产拆分(&S)", "Assets &Split"},
        {3, "mnuAssetsSplitSingle", "单个资产拆分(&S)", "&Split a Single Asset"},
        {3, "mnuAssetsSplitMain", "主附资产拆分(&S)", "Split Main and Attached Assets(&S)"},
        {2, "mnuAssetsMerge", "资产合并(&M)", "Assets &Merge"},
        {2, "mnuSplit01", "-", ""},
        {2, "mnuAssetQuitView", "资产报废(&V)", "Disposal(&V)"},
        {2, "mnuAssetQuit", "报废新增(&Q)", "New Disposal(&Q)", false},
        {2, "mnuSplit02", "-", ""},
        {2, "mnuAssetMove", "资产转移(&M)", "Assets &Move"},
        {2, "mnuSplit03", "-", ""},
        {2, "mnuAssetLend", "资产借用(&L)", "Check Out(&L)"},
        {2, "mnuAssetReturn", "资产归还(&R)", "Check In(&R)"},
        {2, "mnuBar20", "-", ""},
        {2, "mnuRepair", "资产维修(&R)", "Maintenance(&R)"},
        {2, "mnuRepairView", "资产维修编辑(&E)", "Maintenance &Editing"},
        {2, "mnuRepairTotal", "维修费统计(&T)", "Maintenance Cos&ts"},
        {2, "mnuBar21", "-", ""},
        {2, "mnuOldReg", "资产折旧(&O)", "Depreciati&on"},
        {2, "mnuHandle", "折旧更改(&H)", "Depreciation C&hange", false},
        {2, "mnuBar30", "-", ""},
        {2, "mnuPrintLabel", "打印条码(&P)", "&Print Barcodes"},
        {2, "mnuBar31", "-", ""},
        {2, "mnuAssetsScan", "资产浏览扫描(&S)", "Assets Scan(&S)"},

        {1, "mnuPD", "资产盘点(&C)[10731]", ""},
        {2, "mnuPanDianReport", "盘点汇总(&C)", "Inventory Summary(&C)"},
        {2, "mnuBeginPanDian", "新建盘点(&P)", "New Inventory(&P)"},
        {2, "mnuBar35", "-", ""},
        {2, "mnuStockCheckCollect", "盘点汇总报表(&H)", "Inventory Summary Report(&H)"},
        {2, "mnuStockCheckDet", "盘点明细报表(&M)", "Inventory Detail Report(&M)"},

        {1, "mnuApply", "业务申请(&A)", "&Applications"},
        {2, "mnuAssetQuitApply", "报废申请(&Q)", "Disposal Application(&Q)"},
        {2, "mnuAssetMoveApply", "转移申请(&M)", "&Move Application"},
        {2, "mnuAssetLendApply", "借用申请(&L)", "Check Out Application(&L)"},
        {2, "mnuRepairApply", "维修申请(&R)", "Maintenance Application(&R)"},

        {1, "mnuReport", "系统报表(&R)[10737]", ""},
        {2, "mnuSearch", "综合查询(&S)", "General Query(&S)"},
        {2, "mnuBar40", "-", ""},
        {2, "mnuDepreciationRpt", "资产折旧计算表(&B)", "Depreciation Table(&B)"},
        {2, "mnuAssetDetailReport", "资产分类明细报表(&D)", "Category &Detail Report"},
        {2, "mnuAssetMonthReport", "资产分类变动表(&M)", "Category Change Report (&Monthly)"},
        {2, "mnuAssetYearReport", "资产分类变动年报表(&Y)", "Category Change Report (&Yearly)"},
        {2, "mnuAssetAddDecReport", "资产增减变动表(&A)", "&Additions and Reductions Report"},
        {2, "mnuBar50", "-", ""},
        {2, "mnuWillQuitRpt", "待报废固定资产明细表(&Q)", "Assets Due for Disposal(&Q)"},
        {2, "mnuWillQuitBrowse", "待报废固定资产浏览(&L)", "Browse Assets Due for Disposal(&L)"},
        {2, "mnuBar51", "-", ""},
        {2, "mnuWarranty", "即将过保资产查询(&W)", "&Warranty Reminder"},
        {3, "mnuWarrantyReminder", "即将过保资产列表(&R)", "Warranty Ending Soon(&R)"},
        {3, "mnuWarrantyCheck", "过保提醒已确认列表(&C)", "&Confirmed Reminders"},
        {2, "mnuBar52", "-", ""},
        {2, "mnuTools", "辅助功能(&T)", "&Tools"},
        {3, "mnuTools1", "辅助功能一", "Tool 1"},

        {1, "Expendable", "低值易耗品(&E)", "Consumabl&es"},
        {2, "mnuExpendableSet", "低值易耗品设置", "Consumables Setting"},
        {2, "mnuBar55", "-", ""},
        {2, "mnuExpendableStyle", "低值易耗品分类", "Consumables Categories"},
        {2, "mnuExpendable", "低值易耗品清单", "Consumables List"},
        {2, "mnuBar60", "-", ""},
        {2, "mnuExpendableRuku", "采购入库", "Goods In"},
        {2, "mnuExpendableChuku", "领用出库", "Goods Issue"},
        {2, "mnuExpendableBaofei", "库存报废", "Stock Disposal"},
        {2, "mnuExpendablePandian", "库存盘点", "Stock Count"},
        {2, "mnuBar70", "-", ""},
        {2, "mnuExpendableSeek", "库存明细查询", "Stock Details"},
        {2, "mnuBar71", "-", ""},
        {2, "mnuExpStockSummaryReport", "库存变动汇总统计表", "Stock Change Summary"},
        {2, "mnuExpStockDetailReport", "库存变动明细统计表", "Stock Change Details"},
        {2, "mnuExpRukuSummaryReport", "入库汇总统计表", "Goods-In Summary"},
        {2, "mnuExpRukuDetailReport", "入库明细统计表", "Goods-In Details"},
        {2, "mnuExpChukuSummaryReport", "出库汇总统计表", "Goods-Issue Summary"},
        {2, "mnuExpChukuDetailReport", "出库明细统计表", "Goods-Issue Details"},

        {1, "WindowsList", "窗体(&W)[10745]", ""},
        {2, "mnuCloseWindows", "关闭所有窗口(&C)", "&Close All Windows"},

        {1, "mnuHelp", "帮助(&H)", "&Help"},
        {2, "mnuCal", "计算器(&C)", "&Calculator"},
        {2, "mnuHelpDoc", "帮助文档(&W)", "Help Document(&W)"},
        {2, "about", "关于(&A)", "&About"},
    };
    // Names must be unique, separators included, because mFrmMain files its actions under them and
    // a repeated name would displace the earlier action. The shown flags are only a starting
    // state: buildMenus afterwards shows or hides r, menuBackup and menuRecover by IsAccess,
    // whatever their rows say.
    return tree;
}

// buildToolbar adds the buttons in this order, and mFrmMain reaches them either by key or by a
// position that starts at 1. The key also selects the icon in buttonIcon and the row in
// MainFormActions, so renaming one here means renaming it there too.
const std::vector<MainToolbarItem>& MainToolbarButtons()
{
    // Separators and hidden buttons count as positions: b_query is 1, bar0 is 2 and b_assetexit is
    // 5, although b_assetedit at 4 is not shown. Removing or inserting a row shifts every later
    // number, and setToolbarButtonEnabled would then act on a different button. Hide a button
    // through its last field instead of deleting the row.
    static const std::vector<MainToolbarItem> buttons = {
        {"b_query", "综合查询", "[10738]", false, true},
        {"bar0", "", "", true, true},
        {"b_assetadd", "资产新增", "[10720]", false, true},
        {"b_assetedit", "资产编辑", "", false, false},
        {"b_assetexit", "资产报废", "[10721]", false, true},
        {"b_assettransfer", "资产转移", "[10722]", false, true},
        {"b_assetdelete", "资产删除", "", false, false},
        {"b_assetlend", "资产外借", "[10723]", false, true},
        {"bar1", "", "", true, false},
        {"b_assetrepair", "资产报修", "[10726]", false, true},
        {"bar2", "", "", true, false},
        {"bar3", "", "", true, true},
        {"b_systemexit", "系统退出", "[10709]", false, true},
    };
    // A position outside 1 to 13 gives nullptr in toolbarButton, so the size of this table is also
    // the upper limit for callers that count.
    return buttons;
}

// The rows serve two purposes: the click handlers take the form and the way of opening from them,
// and updateItemState takes the form to decide whether the item can be enabled. A command without
// a row, such as mnuEnd or mnuCal, yields an empty form name there and is enabled as far as the
// caller asked for it.
const std::vector<MainFormAction>& MainFormActions()
{
    using K = OpenKind;
    using C = FormChoice;
    // menuClicked handles menuBackup, menuRecover, mnuAssetsBrowse, mnuWarrantyReminder,
    // mnuRepair, mnuRepairView and mnuAssetYearReport before it looks here, as toolbarClicked does
    // with b_assetrepair. For these the form and kind that open are written in mFrmMain.cpp, while
    // their rows here still decide whether the item is greyed, so change both places together. A
    // row of three fields takes the defaults, an empty other and Fixed; a row with another choice
    // has to name both forms, since either may be returned.
    static const std::vector<MainFormAction> actions = {
        // system
        {"mnuSysSetUp", K::DialogNewIfNotOpen, "frmSystemSet"},
        {"User", K::DialogShared, "frm_Comm_User"},
        {"menuBackup", K::DialogNew, "frmDBaseBackUp"},
        {"menuRecover", K::DialogNew, "frmDBaseRecover"},
        {"mnuImport", K::DialogShared, "frmImportData", "frmSdImportData", C::StandardScheme},
        {"mnuImportKD1", K::DialogNewIfNotOpen, "frmImportKD1"},
        {"mnuImportKD2", K::DialogNewIfNotOpen, "frmImportKD2"},
        {"mnuImportUFIDA", K::New, "frmImportUFIDA1"},
        {"mnuImportArmy", K::DialogNewIfNotOpen, "frmImportArmy"},
        {"mnuExport", K::DialogShared, "frmExportData"},
        {"mnuAuth", K::DialogShared, "frmSecurity"},
        {"mnuUpdatePwd", K::DialogShared, "frmChgPwd"},
        {"menuPrinterSet", K::DialogNew, "FrmPrintTypeSet"},
        {"menuNormalPrinterSet", K::DialogNew, "FrmNormalPrinterSet"},
        {"mnuTerminalSet", K::DialogNewIfNotOpen, "frmTerminalSet"},
        // base data
        {"mnuDepart", K::New, "frm_Bas_Department"},
        {"mnuAssetType", K::Shared, "frm_Bas_tStyle"},
        {"mnuOrderType", K::New, "frm_Bas_PurchaseMode"},
        {"mnuSite", K::New, "frm_Bas_StoreSite"},
        {"mnuQuitType", K::New, "frm_Bas_QuitMode"},
        {"mnuKeeper", K::SharedAlways, "frm_Bas_Keeper"},
        {"mnuPropertyRight", K::New, "frm_Bas_PropertyRight"},
        {"mnuUseOfAsset", K::New, "frm_Bas_UseOfAsset"},
        {"mnuAssetStatus", K::New, "frm_Bas_AssetStatus"},
        {"mnuManufacturer", K::New, "frm_Bas_Manufacturer"},
        // operations
        {"mnuAssetsStock", K::Shared, "frm_Bus_AssetsView"},
        {"mnuAssetsBrowse", K::Shared, "frm_Bus_AssetsBrowse"},
        {"mnuAssetsStockAdd", K::DialogNew, "frm_bus_AssetNewMode"},
        {"mnuAssetsStockBatchUpdate", K::New, "frm_Bus_AssetsStockBatchUpdate"},
        {"mnuAssetsStockBatch", K::Shared, "frm_Bus_AssetsStockBatch"},
        {"mnuAssetsSplitSingle", K::New, "frm_Bus_AssetsSplitSingle"},
        {"mnuAssetsSplitMain", K::New, "frm_Bus_AssetsSplitMain"},
        {"mnuAssetsMerge", K::New, "frm_Bus_AssetsMerge"},
        {"mnuAssetQuitView", K::New, "frm_Bus_AssetQuitView"},
        {"mnuAssetQuit", K::Shared, "frm_Bus_AssetQuit"},
        {"mnuAssetMove", K::Shared, "frm_Bas_RemoveView"},
        {"mnuAssetLend", K::New, "frm_Bas_Lendreport"},
        {"mnuAssetReturn", K::New, "frm_Bas_ReturnReport"},
        {"mnuRepair", K::New, "frm_Bas_Repair"},
        {"mnuRepairView", K::New, "frm_Bas_RepairQuery"},
        {"mnuRepairTotal", K::New, "frm_Bas_RepairTotal"},
        {"mnuOldReg", K::New, "frm_Bus_Balance"},
        {"mnuPrintLabel", K::SharedAlways, "frmPrint"},
        {"mnuAssetsScan", K::New, "frm_Bus_AssetsScan"},
        // stock check
        {"mnuPanDianReport", K::SharedAlways, "frm_Bus_CheckStockView"},
        {"mnuBeginPanDian", K::Shared, "frm_Bus_StockCheck"},
        {"mnuStockCheckCollect", K::New, "frm_Rpt_StockCheckCollect"},
        {"mnuStockCheckDet", K::New, "frm_Rpt_StockCheckDet"},
        // applications
        {"mnuAssetQuitApply", K::New, "frm_Bus_AssetQuitApply"},
        {"mnuAssetMoveApply", K::Shared, "frm_Bus_AssetMoveApply"},
        {"mnuAssetLendApply", K::New, "frm_Bus_AssetLendApply"},
        {"mnuRepairApply", K::Shared, "frm_Bus_AssetRepairApply"},
        // reports
        {"mnuSearch", K::New, "frm_Bus_ReportCenter", "frm_Bus_ReportCenterNew", C::AdvancedSearch},
        {"mnuDepreciationRpt", K::New, "frm_Rpt_Balance"},
        {"mnuAssetDetailReport", K::New, "frm_Rpt_AssetDetail"},
        {"mnuAssetMonthReport", K::Shared, "frm_Rpt_AssetDetailMonth"},
        {"mnuAssetYearReport", K::Shared, "frm_Rpt_AssetDetailYear"},
        {"mnuAssetAddDecReport", K::New, "frm_Rpt_AssetAddDecReport"},
        {"mnuWillQuitRpt", K::New, "frm_Rpt_WillQuit"},
        {"mnuWillQuitBrowse", K::New, "frm_Rpt_WillQuitBrowse"},
        {"mnuWarrantyReminder", K::New, "frm_Bus_WarrantyReminder"},
        {"mnuWarrantyCheck", K::New, "frm_Bus_WarrantyCheck"},
        // consumables
        {"mnuExpendableSet", K::DialogNewIfNotOpen, "frmExpendableSet"},
        {"mnuExpendableStyle", K::New, "frm_Exp_Style"},
        {"mnuExpendable", K::New, "frm_Exp_Expendable", "frm_Exp_ExpendableOrder", C::StockModel},
        {"mnuExpendableRuku", K::New, "frm_Exp_ExpendableRuku", "frm_Exp_ExpendableRukuOrder", C::StockModel},
        {"mnuExpendableChuku", K::New, "frm_Exp_ExpendableChuku", "frm_Exp_ExpendableChukuOrder", C::StockModel},
        {"mnuExpendableBaofei", K::New, "frm_Exp_ExpendableBaofei", "frm_Exp_ExpendableBaofeiOrder", C::StockModel},
        {"mnuExpendablePandian", K::New, "frm_Exp_ExpendablePanDian", "frm_Exp_ExpendablePanDianOrder",
         C::StockModel},
        {"mnuExpendableSeek", K::New, "frm_Exp_ExpendableSearch", "frm_Exp_ExpendableSearchOrder", C::StockModel},
        {"mnuExpStockSummaryReport", K::New, "frm_Exp_StockSummaryReport", "frm_Exp_StockSummaryReportOrder",
         C::StockModel},
        {"mnuExpStockDetailReport", K::New, "frm_Exp_StockDetailReport", "frm_Exp_StockDetailReportOrder",
         C::StockModel},
        {"mnuExpRukuSummaryReport", K::New, "frm_Exp_RukuSummaryReport", "frm_Exp_RukuSummaryReportOrder",
         C::StockModel},
        {"mnuExpRukuDetailReport", K::New, "frm_Exp_RukuDetailReport", "frm_Exp_RukuDetailReportOrder",
         C::StockModel},
        {"mnuExpChukuSummaryReport", K::New, "frm_Exp_ChukuSummaryReport", "frm_Exp_ChukuSummaryReportOrder",
         C::StockModel},
        {"mnuExpChukuDetailReport", K::New, "frm_Exp_ChukuDetailReport", "frm_Exp_ChukuDetailReportOrder",
         C::StockModel},
        // help
        {"about", K::DialogShared, "frmAbout"},
        // toolbar
        {"b_query", K::SharedAlways, "frm_Bus_ReportCenter"},
        {"b_assetadd", K::NewAlways, "frm_bus_AssetNewMode"},
        {"b_assetexit", K::NewRaised, "frm_Bus_AssetQuit"},
        {"b_assettransfer", K::SharedAlways, "frm_Bas_RemoveView"},
        {"b_assetlend", K::SharedAlways, "frm_Bas_Lendreport"},
        {"b_assetrepair", K::SharedAlways, "frm_Bas_Repair"},
    };
    // FindFormAction hands out addresses of rows in this vector. They stay valid because the table
    // is built once, on the first call, and is const from then on; a table that grew later could
    // move its rows and leave those pointers dangling.
    return actions;
}

// Searches the table from the top and returns the first row whose name matches exactly, upper and
// lower case included. Menu names and toolbar keys share this one search, so a name may stand in
// the table only once: a second row with the same name would never be reached.
const MainFormAction* FindFormAction(const QString& name)
{
    // The loop variable has to stay a reference, because its address is returned; the address of a
    // copy would be invalid as soon as the function ends.
    for (const MainFormAction& a : MainFormActions())
        if (name == QLatin1String(a.name))
            return &a;
    // This is an ordinary result, not an error: separators, submenu headings and commands such as
    // mnuCloseWindows end here on each refresh, so callers must test the pointer before using it.
    return nullptr;
}

// Nothing is cached, so a changed setting takes effect at the next click without rebuilding the
// menus. formOfItem calls this as well, which means an item's enabled state follows the form
// chosen when the states were last refreshed, for instance when a top-level menu was about to
// show.
QString ChosenForm(const MainFormAction& action)
{
    // The switch has no default branch, so compilers that check enum switches can warn when a new
    // FormChoice value is left without a case.
    switch (action.choice) {
    case FormChoice::Fixed:
        // The other field is ignored here, which is why most rows can leave it out.
        return QLatin1String(action.form);
    case FormChoice::AdvancedSearch:
        // Here 1 selects form, the reverse of the StockModel case below. For mnuSearch, 1 opens
        // frm_Bus_ReportCenter, while 0, 2 or any other number opens frm_Bus_ReportCenterNew.
        return QLatin1String(SystemSettings.AdvancedSearch == 1 ? action.form : action.other);
    case FormChoice::StockModel:
        // ExpendableMode is compared as text, not as a number: "1" turns mnuExpendable into
        // frm_Exp_ExpendableOrder, while an empty value or "01" keeps frm_Exp_Expendable. All the
        // StockModel rows read the same setting, so the consumables forms switch together.
        return QLatin1String(SystemSettings.ExpendableMode == QLatin1String("1") ? action.other : action.form);
    case FormChoice::StandardScheme:
        // The comparison is case-sensitive: "STANDARD" makes mnuImport open frmSdImportData, but
        // "Standard" or an empty value opens frmImportData.
        return QLatin1String(AssetStyleStandard == QLatin1String("STANDARD") ? action.other : action.form);
    }
    // Reached only if choice holds a value outside the enum. The null string counts as empty in
    // updateItemState, which then treats the item as one that opens no form.
    return {};
}

} // namespace temvora
